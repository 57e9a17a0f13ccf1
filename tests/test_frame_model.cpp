// The frame model: what the book knows of each border style's frame, and how
// a window follows the window manager's reports, driven with a clock of the
// test's own. Window managers as measured under Xvfb: openbox frames a
// sizeable window 1,20,1,5 (left, top, right, bottom) and a tool window
// 1,20,1,1 and answers estimates at once; metacity answers a tool window's
// estimate with a normal window's frame; kwin frames every window 0,41,0,0
// and never answers an estimate.
#include <QTest>
#include <algorithm>
#include <map>

#include "platform/windowing/frame_model.h"

namespace {

using namespace std::chrono_literals;

const TMargins kGuessTool{1, 20, 1, 1}, kGuessSizeable{1, 20, 1, 5};
const TMargins kKwin{0, 41, 0, 0};

TMargins Guess(TFormBorderStyle s) {
    return s == bsNone                             ? TMargins{}
           : s == bsSizeable || s == bsSizeToolWin ? kGuessSizeable
                                                   : kGuessTool;
}

TDesktopFrames Desktop() {
    TDesktopFrames d;
    d.Reset(Guess);
    return d;
}

const TClockTime t0{};

TRect Rect(int l, int t, int w, int h) {
    return {l, t, l + w, t + h};
}

TRect Centre(const TRect& r) {
    const int l = std::max(0, (1024 - r.Width()) / 2), t = std::max(0, (768 - r.Height()) / 2);
    return Rect(l, t, r.Width(), r.Height());
}

// A shown window as the window manager reports it: the frame it gives, at
// the place the book asked for.
TWmView Framed(const TMargins& m, const TRect& frame, bool maximised = false) {
    return {maximised, false, m, frame};
}

// A window manager as seen from the X server, playing what mutter, muffin
// and kwin were measured doing: each restack carried out at once, the
// stacking list published only when told to (after the next request may
// already have been sent).
struct LaggingStacker {
    using W = TStackingIntent::Window;
    std::vector<W> real, published;
    std::map<W, int> layer;  // the book's windows on the screen
    TStackingIntent::Layers Layers() const {
        return [this](W w) -> std::optional<int> {
            const auto it = layer.find(w);
            return it == layer.end() ? std::nullopt : std::optional(it->second);
        };
    }
    void Restack(W w, W sibling) {
        std::erase(real, w);
        auto it = std::find(real.begin(), real.end(), sibling);
        real.insert(it == real.end() ? real.end() : it + 1, w);
    }
    void Publish() { published = real; }
    bool Above(W a, W b) const {
        return std::find(real.begin(), real.end(), a) > std::find(real.begin(), real.end(), b);
    }
    // The book's raise: the sibling from its own order, brought up to date
    // with the list as published now.
    void Raise(TStackingIntent& intent, W w, TClockTime now) {
        intent.Published(published, Layers(), now);
        const W sibling = intent.SiblingFor(w, Layers());
        if (!sibling) return;
        Restack(w, sibling);
        intent.Asked(w, sibling, now);
    }
};

// The book's windows: the cover below the stay-on-top ones; another
// program's window among them.
enum : TStackingIntent::Window { kMain = 1, kPage, kPalette, kContents, kOther };

}  // namespace

Q_DECLARE_METATYPE(TMargins)
Q_DECLARE_METATYPE(TWmWindow)

class TestFrameModel : public QObject {
    Q_OBJECT

  private slots:
    // Per style: guessed, then the window manager's estimate, then seen.
    // Seeing one tool style corrects the other, which the window manager
    // frames as the same kind of window.
    void styleKnowledge_data() {
        QTest::addColumn<bool>("estimates");             // answers estimates at all
        QTest::addColumn<TMargins>("sizeToolEstimate");  // its estimate for each tool style
        QTest::addColumn<TMargins>("toolEstimate");
        QTest::addColumn<TMargins>("sizeToolSeen");  // the page window, framed
        QTest::addColumn<TMargins>("toolExpected");  // the palette, before it is shown

        // openbox: estimates right, both tool styles framed alike.
        QTest::newRow("estimates at once") << true << TMargins{1, 20, 1, 1} << TMargins{1, 20, 1, 1}
                                           << TMargins{1, 20, 1, 1} << TMargins{1, 20, 1, 1};
        // metacity: a normal window's frame for a utility window; the real
        // one has a smaller caption, and so has the palette's.
        QTest::newRow("normal frame for tools")
            << true << TMargins{0, 35, 0, 0} << TMargins{0, 35, 0, 0} << TMargins{0, 24, 0, 0}
            << TMargins{0, 24, 0, 0};
        // kwin: no estimate ever; the palette docked 2 px short on the guess.
        QTest::newRow("never estimates") << false << TMargins{} << TMargins{} << kKwin << kKwin;
    }
    void styleKnowledge() {
        QFETCH(bool, estimates);
        QFETCH(TMargins, sizeToolEstimate);
        QFETCH(TMargins, toolEstimate);
        QFETCH(TMargins, sizeToolSeen);
        QFETCH(TMargins, toolExpected);
        TDesktopFrames d = Desktop();
        QCOMPARE(d.Of(bsToolWindow).knowledge, TFrameKnowledge::Guessed);
        QCOMPARE(d.Of(bsToolWindow).margins, kGuessTool);
        QCOMPARE(d.Of(bsNone).knowledge, TFrameKnowledge::Known);
        if (estimates) {
            d.Estimated(bsSizeToolWin, sizeToolEstimate);
            d.Estimated(bsToolWindow, toolEstimate);
            QCOMPARE(d.Of(bsToolWindow).knowledge, TFrameKnowledge::Estimated);
            QCOMPARE(d.Of(bsToolWindow).margins, toolEstimate);
        }
        QVERIFY(d.Seen(bsSizeToolWin, sizeToolSeen) || sizeToolSeen == sizeToolEstimate);
        QCOMPARE(d.Of(bsSizeToolWin).knowledge, TFrameKnowledge::Known);
        QCOMPARE(d.Of(bsSizeToolWin).margins, sizeToolSeen);
        QCOMPARE(d.Of(bsToolWindow).margins, toolExpected);
        // Still only what the other tool style was thought to be.
        QVERIFY(d.Of(bsToolWindow).knowledge != TFrameKnowledge::Known);
        // A late estimate changes nothing known.
        QVERIFY(!d.Estimated(bsSizeToolWin, {9, 9, 9, 9}));
        QCOMPARE(d.Of(bsSizeToolWin).margins, sizeToolSeen);
    }

    // A hidden window follows its style's frame, keeping its client area
    // (the layout's) or its outer size where the book set it.
    void aHiddenWindowTakesItsStylesFrame() {
        TDesktopFrames d = Desktop();
        TFormFrame palette(d, bsToolWindow);
        palette.Loaded();
        const TRect placed = Rect(910, 10, 104 + 2, 373 + 21);
        d.Seen(bsToolWindow, kKwin);
        TFrameStep step = palette.StyleChanged(placed, 104, 373, false, Centre);
        QVERIFY(step.frame);
        QCOMPARE(*step.frame, Rect(910, 10, 104, 373 + 41));
        QVERIFY(!step.push);
        QCOMPARE(palette.Margins(), kKwin);

        TFormFrame docked(d, bsToolWindow);
        docked.Loaded();
        docked.BookSized(false, true);  // docked to a page window's height
        d.Seen(bsToolWindow, {5, 29, 5, 5});
        step = docked.StyleChanged(Rect(0, 0, 104, 400), 104, 359, false, Centre);
        QCOMPARE(*step.frame, Rect(0, 0, 104 + 10, 400));
    }

    // A window shown on a guess moves to the known frame, centred again if it
    // was centred at this showing; the window manager is then to place it
    // there. One placed on a known frame is the window manager's.
    void aWindowShownOnAGuessMovesOnceTheFrameIsKnown() {
        TDesktopFrames d = Desktop();
        TFormFrame page(d, bsSizeToolWin);
        page.Loaded();
        page.Showing(true);
        const TRect guessed = Centre(Rect(0, 0, 418 + 2, 383 + 25));
        page.Shown(guessed, true, t0);
        QCOMPARE(page.Placement(), TPlacement::Awaiting);
        d.Seen(bsSizeToolWin, kKwin);
        const TFrameStep step = page.StyleChanged(guessed, 418, 383, true, Centre);
        QVERIFY(step.push);
        const TRect known = Centre(Rect(0, 0, 418, 383 + 41));
        QCOMPARE(*step.frame, known);
        // The window manager carries out the new place: done at once.
        page.Settle(Framed(kKwin, known), known, t0 + 30ms);
        QCOMPARE(page.Placement(), TPlacement::OnKnown);
        // Learnt again elsewhere: this window's frame is the window manager's.
        d.Seen(bsSizeToolWin, {3, 3, 3, 3});
        QVERIFY(!page.StyleChanged(known, 418, 383, true, Centre).frame);
    }

    // While the book waits for the window manager to carry out what it
    // asked, other reports are not taken; past the deadline what the window
    // manager did stands. A restore is asked once more first.
    void awaitingARequest() {
        TDesktopFrames d = Desktop();
        d.Seen(bsSizeable, kGuessSizeable);
        TFormFrame main(d, bsSizeable);
        main.Loaded();
        const TRect normal = Rect(187, 133, 650, 507);
        main.Shown(normal, true, t0);
        QCOMPARE(main.Settle(Framed(kGuessSizeable, normal), normal, t0 + 5ms).frame, normal);
        QCOMPARE(main.Placement(), TPlacement::OnKnown);

        const TRect area = Rect(0, 0, 1024, 768);
        TFrameStep step = main.AskMaximised(normal, area, true, t0 + 1s);
        QVERIFY(step.maximise);
        QCOMPARE(*step.frame, area);
        // Read back at once: the caption without the borders.
        QCOMPARE(main.Margins(), (TMargins{0, 20, 0, 0}));
        QCOMPARE(main.State(), wsMaximized);
        QCOMPARE(main.Placement(), TPlacement::Awaiting);
        // A window manager's step in between (one way maximised, old frame).
        step = main.Settle(Framed(kGuessSizeable, normal), area, t0 + 1s + 20ms);
        QVERIFY(!step.frame);
        QCOMPARE(*step.wake, t0 + 2s);
        QCOMPARE(main.State(), wsMaximized);
        // Done: its maximised frame is remembered for the style.
        const TMargins maxFrame{0, 19, 0, 0};
        step = main.Settle(Framed(maxFrame, area, true), area, t0 + 1s + 40ms);
        QCOMPARE(main.Placement(), TPlacement::OnKnown);
        QCOMPARE(*d.Of(bsSizeable).maximised, maxFrame);

        // Restored, but the window manager puts back a frame of its own.
        step = main.AskNormal(true, t0 + 3s);
        QVERIFY(step.restore && step.push);
        QCOMPARE(*step.frame, normal);
        const TRect elsewhere = Rect(100, 100, 650, 507);
        QVERIFY(!main.Settle(Framed(kGuessSizeable, elsewhere), normal, t0 + 3s + 50ms).frame);
        step = main.Settle(Framed(kGuessSizeable, elsewhere), normal, t0 + 4s + 1ms);
        QVERIFY(step.push);  // asked once more
        QVERIFY(!step.frame);
        step = main.Settle(Framed(kGuessSizeable, elsewhere), normal, t0 + 5s + 2ms);
        QCOMPARE(*step.frame, elsewhere);  // then it stands
        QCOMPARE(main.Placement(), TPlacement::OnKnown);
    }

    // Minimised by the reader: reports of a window off the screen change
    // nothing, and the book's own maximise or restore brings it back, also
    // when the window was already in that state.
    void aMinimisedWindowComesBackWhenTheBookAsks_data() {
        QTest::addColumn<bool>("maximisedBefore");
        QTest::addColumn<bool>("askMaximised");
        QTest::newRow("maximised, minimised, maximised again") << true << true;
        QTest::newRow("normal, minimised, maximised") << false << true;
        QTest::newRow("normal, minimised, normal again") << false << false;
    }
    void aMinimisedWindowComesBackWhenTheBookAsks() {
        QFETCH(bool, maximisedBefore);
        QFETCH(bool, askMaximised);
        TDesktopFrames d = Desktop();
        TFormFrame main(d, bsSizeable);
        main.Loaded();
        const TRect normal = Rect(187, 133, 650, 507), area = Rect(0, 0, 1024, 768);
        main.Shown(normal, true, t0);
        main.Settle(Framed(kGuessSizeable, normal), normal, t0);
        TRect frame = normal;
        if (maximisedBefore) {
            frame = *main.AskMaximised(normal, area, true, t0).frame;
            main.Settle(Framed({0, 19, 0, 0}, area, true), frame, t0 + 10ms);
        }
        TWmView off = Framed(kGuessSizeable, Rect(0, 0, 10, 10), maximisedBefore);
        off.minimised = true;
        QVERIFY(!main.Settle(off, frame, t0 + 2s).frame);
        QVERIFY(main.Minimised());
        const TFrameStep step = askMaximised ? main.AskMaximised(frame, area, true, t0 + 3s)
                                             : main.AskNormal(true, t0 + 3s);
        QVERIFY(step.unminimise);
        QCOMPARE(main.State(), askMaximised ? wsMaximized : wsNormal);
    }

    // Minimised a moment before the book asks, its reports not yet read:
    // the window manager's word, taken at once, brings it back all the same.
    void aMinimiseNotYetSettledCounts() {
        TDesktopFrames d = Desktop();
        TFormFrame main(d, bsSizeable);
        main.Loaded();
        const TRect area = Rect(0, 0, 1024, 768);
        main.Shown(area, true, t0);
        main.AskMaximised(area, area, true, t0);
        main.Settle(Framed({0, 19, 0, 0}, area, true), area, t0 + 10ms);
        QVERIFY(!main.AskMaximised(area, area, true, t0 + 1s).unminimise);
        main.SeenMinimised();
        QVERIFY(main.AskMaximised(area, area, true, t0 + 1s).unminimise);
        // A hidden window is not taken for minimised.
        TFormFrame hidden(d, bsSizeable);
        hidden.SeenMinimised();
        QVERIFY(!hidden.Minimised());
    }

    void hidingForgetsTheRequest() {
        TDesktopFrames d = Desktop();
        TFormFrame w(d, bsToolWindow);
        w.Showing(true);
        w.Shown(Rect(0, 0, 10, 10), true, t0);
        w.Hidden();
        QCOMPARE(w.Placement(), TPlacement::Hidden);
        QVERIFY(!w.CentredAtShowing());
        // Reports of a hidden window are not taken.
        QVERIFY(!w.Settle(Framed(kKwin, Rect(5, 5, 10, 10)), Rect(0, 0, 10, 10), t0 + 5s).frame);
        // Shown where nothing reports: placed, nothing awaited.
        QVERIFY(!w.Shown(Rect(0, 0, 10, 10), false, t0).wake);
        QCOMPARE(w.Placement(), TPlacement::OnGuess);
    }

    // Two raises in one handler (a palette choice shows the page window, then
    // brings the contents window in front of it) against a list published
    // late: the second is named above the first, not above what the stale
    // list says is uppermost.
    void raisesInOneHandlerKeepTheBooksOrder() {
        LaggingStacker wm;
        wm.layer = {{kMain, 0}, {kPage, 1}, {kPalette, 1}, {kContents, 1}};
        wm.real = {kMain, kOther, kPage, kContents, kPalette};
        wm.Publish();
        TStackingIntent intent;
        wm.Raise(intent, kPage, t0);
        wm.Raise(intent, kContents, t0 + 1ms);
        QVERIFY(wm.Above(kContents, kPage));
        QVERIFY(wm.Above(kPage, kPalette));
        // The window manager catches up, and a later handler goes on from
        // there; then the letters palette is chosen from twice more.
        wm.Publish();
        wm.Raise(intent, kPage, t0 + 50ms);
        wm.Raise(intent, kContents, t0 + 51ms);
        wm.Raise(intent, kPage, t0 + 52ms);
        wm.Raise(intent, kContents, t0 + 53ms);
        QVERIFY(wm.Above(kContents, kPage));
        QCOMPARE(intent.Order(),
                 (std::vector<TStackingIntent::Window>{kMain, kPalette, kPage, kContents}));
    }

    // Once the list shows what the book asked, it is the order: the reader's
    // own restack (a click on the palette) counts. A request the window
    // manager never carries out is given up after a while.
    void thePublishedOrderCountsOnceUpToDate() {
        LaggingStacker wm;
        wm.layer = {{kMain, 0}, {kPage, 1}, {kPalette, 1}, {kContents, 1}};
        wm.real = {kMain, kPalette, kPage, kContents};
        wm.Publish();
        TStackingIntent intent;
        wm.Raise(intent, kPage, t0);
        QVERIFY(!intent.Settled());
        wm.Publish();
        wm.Restack(kPalette, kPage);  // the reader clicks the palette
        wm.Publish();
        wm.Raise(intent, kContents, t0 + 10ms);
        QVERIFY(wm.Above(kContents, kPalette));

        // Refused: the list never changes; the book believes its request
        // until its patience ends, then the window manager's order stands.
        TStackingIntent stubborn;
        const std::vector<TStackingIntent::Window> fixed{kMain, kPage, kContents, kPalette};
        stubborn.Published(fixed, wm.Layers(), t0);
        stubborn.Asked(kPage, kPalette, t0);
        stubborn.Published(fixed, wm.Layers(), t0 + 10ms);
        QCOMPARE(stubborn.SiblingFor(kContents, wm.Layers()), kPage);
        stubborn.Published(fixed, wm.Layers(), t0 + TStackingIntent::kPatience);
        QVERIFY(stubborn.Settled());
        QCOMPARE(stubborn.SiblingFor(kContents, wm.Layers()), kPalette);
    }

    // The cover is raised among its own layer only, never named above a
    // stay-on-top window; a window hidden leaves the order, one just mapped
    // joins it where the list shows it even while the book waits.
    void layersAndWindowsComingAndGoing() {
        LaggingStacker wm;
        wm.layer = {{kMain, 0}, {kPage, 1}, {kPalette, 1}};
        TStackingIntent intent;
        intent.Published({kOther, kMain, kPage, kPalette}, wm.Layers(), t0);
        QCOMPARE(intent.SiblingFor(kMain, wm.Layers()), TStackingIntent::Window(0));
        intent.Asked(kPage, kPalette, t0);
        wm.layer[kContents] = 1;
        intent.Published({kMain, kPage, kPalette, kContents}, wm.Layers(), t0 + 1ms);
        QCOMPARE(intent.Order(),
                 (std::vector<TStackingIntent::Window>{kMain, kPalette, kPage, kContents}));
        wm.layer.erase(kPage);
        intent.Published({kMain, kPage, kPalette, kContents}, wm.Layers(), t0 + 2ms);
        QCOMPARE(intent.SiblingFor(kPalette, wm.Layers()), kContents);
    }

    // Minimised is WM_STATE's iconic state or EWMH's hidden one, whatever the
    // map state; and how such a window is asked back depends on whether the
    // window manager keeps it mapped. A window manager plays each row: a
    // map request reaches only one that unmapped the window, an activation
    // from a pager brings it back on every one.
    void minimisedWindowsComeBack_data() {
        QTest::addColumn<TWmWindow>("window");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("keepsMapped");
        const auto I = TIcccmState::Iconic, N = TIcccmState::Normal;
        QTest::newRow("unmapped when minimised (openbox)")
            << TWmWindow{false, I, true} << true << false;
        QTest::newRow("iconic only, unmapped (icewm)")
            << TWmWindow{false, I, false} << true << false;
        QTest::newRow("kept mapped (mutter, muffin)") << TWmWindow{true, I, true} << true << true;
        QTest::newRow("hidden, kept mapped") << TWmWindow{true, N, true} << true << true;
        QTest::newRow("on the screen") << TWmWindow{true, N, false} << false << false;
    }
    void minimisedWindowsComeBack() {
        QFETCH(TWmWindow, window);
        QFETCH(bool, minimised);
        QFETCH(bool, keepsMapped);
        QCOMPARE(Minimised(window), minimised);
        QCOMPARE(OnScreen(window), !minimised);
        if (!minimised) return;
        TWmWindow wm = window;
        // The window manager: a map request changes only an unmapped window.
        if (HowToBringBack(window) == TBringBack::Map) {
            if (!wm.mapped) wm = {true, TIcccmState::Normal, false};
        } else {
            wm = {true, TIcccmState::Normal, false};
        }
        QVERIFY(OnScreen(wm));
        QCOMPARE(HowToBringBack(window) == TBringBack::ActivateAsPager, keepsMapped);
    }

    // A window hidden and shown at once: until the window manager has taken
    // in the withdrawal (WM_STATE gone or withdrawn) it must not be mapped
    // again. One that takes its time (icewm) plays it: a map before then
    // loses the window.
    void aSlowWithdrawal() {
        struct SlowWithdrawer {
            TWmWindow w{true, TIcccmState::Normal, false};
            int turnsLeft = 0;
            bool lost = false;
            void Unmap() {
                w.mapped = false;
                turnsLeft = 3;
            }
            void Turn() {
                if (turnsLeft > 0 && --turnsLeft == 0) w.state = TIcccmState::None;
            }
            void Map() {
                lost = StillWithdrawing(w);
                w.mapped = true;
                if (!lost) w.state = TIcccmState::Normal;
            }
        } wm;
        QVERIFY(!StillWithdrawing(wm.w));
        wm.Unmap();
        int waited = 0;
        while (StillWithdrawing(wm.w) && waited < 10) {
            wm.Turn();
            ++waited;
        }
        QCOMPARE(waited, 3);
        wm.Map();
        QVERIFY(!wm.lost);
        QVERIFY(OnScreen(wm.w));
        // Never withdrawn by the window manager: a window not yet managed
        // (first shown) waits for nothing.
        QVERIFY(!StillWithdrawing({false, TIcccmState::None, false}));
        QVERIFY(!StillWithdrawing({false, TIcccmState::Withdrawn, false}));
    }

    // A window manager that once let a bound pass without framing a tool
    // window is not waited for again for tool windows, still for others.
    void patienceIsLostPerKindOfWindow() {
        TWmPatience p;
        QVERIFY(p.Awaits(true, TAwaited::Frame));
        p.Missed(true, TAwaited::Frame);
        QVERIFY(!p.Awaits(true, TAwaited::Frame));
        QVERIFY(p.Awaits(false, TAwaited::Frame));
        QVERIFY(p.Awaits(true, TAwaited::Mapping));
    }
};

QTEST_APPLESS_MAIN(TestFrameModel)
#include "test_frame_model.moc"
