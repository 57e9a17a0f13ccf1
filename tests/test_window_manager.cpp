// Windows placed through a window manager of the test's own that plays what
// real ones were measured doing: estimates answered at once (openbox,
// xfwm4, icewm), a tool window's estimate answered with a normal window's
// frame (metacity), no estimate ever (kwin, fluxbox), a place of its own
// for every window. The frames expected are the book's arithmetic: a
// window's outer frame is its client area and the frame the window manager
// gives it.
#include <QTest>
#include <QWidget>
#include <map>
#include <set>

#include "support/test_form.h"
#include "support/test_main.h"

namespace {

using namespace std::chrono_literals;

class TFakeWindowManager : public QObject, public TWindowManager {
  public:
    struct Behaviour {
        TMargins frame;      // a normal window's frame
        TMargins toolFrame;  // a tool window's
        bool estimates = true;
        bool toolsEstimatedAsNormal = false;
        QPoint moves;  // where it puts a window shown, from where it was asked
    };
    explicit TFakeWindowManager(Behaviour b) : b_(b) { qApp->installEventFilter(this); }

    TMargins GuessFrame(TFormBorderStyle s) const override {
        return s == bsNone                             ? TMargins{}
               : s == bsSizeable || s == bsSizeToolWin ? TMargins{1, 20, 1, 5}
                                                       : TMargins{1, 20, 1, 1};
    }
    std::optional<TMargins> Frame(QWidget* w) override {
        if (!w->isVisible()) return std::nullopt;
        return FrameOf(w);
    }
    std::optional<TWmState> State(QWidget* w) override {
        return TWmState{bool(w->windowState() & Qt::WindowMaximized),
                        bool(w->windowState() & Qt::WindowMinimized)};
    }
    void RequestFrameEstimate(QWidget* w) override { asked.insert(w); }
    std::optional<TMargins> TakeFrameEstimate(QWidget* w) override {
        ++estimatesRead;
        if (!b_.estimates || !asked.count(w)) return std::nullopt;
        return hints[w].tool && !b_.toolsEstimatedAsNormal ? b_.toolFrame : b_.frame;
    }
    bool Mapped(QWidget* w) override { return w->isVisible(); }
    bool AwaitShown(QWidget* w, std::chrono::milliseconds) override {
        // Framed and placed as it is mapped.
        if (!placed.count(w) && w->isVisible()) {
            placed.insert(w);
            if (!b_.moves.isNull()) w->move(w->pos() + b_.moves);
            Report(w, TWmReport::Frame);
        }
        return Mapped(w);
    }
    void Activate(QWidget* w) override { w->activateWindow(); }
    void Raise(QWidget* w) override { w->raise(); }
    void Unminimise(QWidget* w) override {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    }
    void ApplyHints(QWidget* w, const TWmHints& h) override { hints[w] = h; }
    void Flush() override {}
    // A window manager slow to take in a withdrawal (icewm): a window mapped
    // again before it has is lost, withdrawn while the book shows it.
    void AwaitWithdrawn(QWidget* w, std::chrono::milliseconds) override { withdrawing.erase(w); }
    void Mapping(QWidget* w) override {
        if (withdrawing.erase(w)) lost.insert(w);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            withdrawing.insert(static_cast<QWidget*>(o));
        return false;
    }

    TMargins FrameOf(QWidget* w) { return hints[w].tool ? b_.toolFrame : b_.frame; }

    std::map<QWidget*, TWmHints> hints;
    std::set<QWidget*> asked, placed, withdrawing, lost;
    int estimatesRead = 0;

  private:
    Behaviour b_;
};

TFakeWindowManager* Install(TFakeWindowManager::Behaviour b) {
    auto fake = std::make_unique<TFakeWindowManager>(b);
    TFakeWindowManager* raw = fake.get();
    SetWindowManager(std::move(fake));
    ResetDesktopFrames();
    return raw;
}

// A window of the style with the client area of a palette.
TTestForm* Window(const char* borderStyle, int clientWidth = 104, int clientHeight = 373) {
    auto* f = new TTestForm(Application);
    LoadFormFromText(
        *f,
        String("object F: TTestForm\n  Left = 40\n  Top = 30\n  ClientWidth = ") +
            std::to_string(clientWidth) + "\n  ClientHeight = " + std::to_string(clientHeight) +
            "\n  BorderStyle = " + borderStyle + "\n  PixelsPerInch = 96\n  TextHeight = 13\nend\n",
        "window.layout");
    return f;
}

}  // namespace

Q_DECLARE_METATYPE(TMargins)

class TestWindowManager : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        Application->DestroyComponents();
        SetWindowManager(nullptr);
        ResetDesktopFrames();
    }

    // The page window (a sizeable tool window) shows first; the palette
    // (a tool window) is then docked to it, and must be docked on its real
    // frame before it has ever been shown.
    void aPaletteIsPlacedOnItsRealFrame_data() {
        QTest::addColumn<TMargins>("normal");
        QTest::addColumn<TMargins>("tool");
        QTest::addColumn<bool>("estimates");
        QTest::addColumn<bool>("toolsAsNormal");
        QTest::newRow("estimates at once")
            << TMargins{1, 20, 1, 5} << TMargins{1, 20, 1, 1} << true << false;
        QTest::newRow("tools estimated as normal windows")
            << TMargins{0, 35, 0, 0} << TMargins{0, 24, 0, 0} << true << true;
        QTest::newRow("never estimates")
            << TMargins{0, 41, 0, 0} << TMargins{0, 41, 0, 0} << false << false;
    }
    void aPaletteIsPlacedOnItsRealFrame() {
        QFETCH(TMargins, normal);
        QFETCH(TMargins, tool);
        QFETCH(bool, estimates);
        QFETCH(bool, toolsAsNormal);
        TFakeWindowManager* wm = Install({normal, tool, estimates, toolsAsNormal, {}});
        TTestForm* page = Window("bsSizeToolWin", 418, 383);
        TTestForm* palette = Window("bsToolWindow");
        page->Show();
        QCOMPARE(page->Width(), 418 + tool.Left + tool.Right);
        QCOMPARE(page->Height(), 383 + tool.Top + tool.Bottom);
        QCOMPARE(palette->Width(), 104 + tool.Left + tool.Right);
        QCOMPARE(palette->Height(), 373 + tool.Top + tool.Bottom);
        QCOMPARE(page->FrameMargins(), tool);
        // The estimates are read as they are, never waited for.
        QVERIFY(wm->estimatesRead > 0);
    }

    // A window manager that puts a window elsewhere than asked as it maps
    // it (metacity does, with a window hidden and shown again at once):
    // the book waits for it to carry out the request until its patience
    // ends, then asks once more, and the window is where the book put it.
    void aWindowPutElsewhereIsPlacedAgain() {
        Install({{1, 20, 1, 5}, {1, 20, 1, 1}, true, false, {7, 3}});
        TTestForm* w = Window("bsToolWindow");
        w->Show();
        QCOMPARE(w->Left(), 40);
        QCOMPARE(w->Frame().Placement(), TPlacement::Awaiting);
        QCOMPARE(WindowOf(*w)->x(), 40 + 1 + 7);
        QTRY_COMPARE_WITH_TIMEOUT(WindowOf(*w)->x(), 40 + 1, 3000);
        QCOMPARE(WindowOf(*w)->y(), 30 + 20);
        QTRY_COMPARE(w->Frame().Placement(), TPlacement::OnKnown);
        QCOMPARE(w->Left(), 40);
        QCOMPARE(w->Top(), 30);
    }

    // Closed and shown again in one handler (close-the-book shows the about
    // window it has just closed): the window waits until the window manager
    // has taken in the withdrawal, and stays the window manager's.
    void aWindowShownAgainAtOnceWaitsForItsWithdrawal() {
        TFakeWindowManager* wm = Install({{1, 20, 1, 5}, {1, 20, 1, 1}, true, false, {}});
        TTestForm* w = Window("bsToolWindow");
        w->Show();
        QCOMPARE(wm->withdrawing.size(), std::size_t(0));
        w->Close();
        QVERIFY(wm->withdrawing.count(WindowOf(*w)));
        w->Show();
        QVERIFY(!wm->lost.count(WindowOf(*w)));
        QVERIFY(WindowOf(*w)->isVisible());
    }
};

BOOK_TEST_MAIN(TestWindowManager)
#include "test_window_manager.moc"
