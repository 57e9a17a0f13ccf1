// A long, seeded random session over the real windows: menu shortcuts,
// palette choices, contents buttons, the open-book button and pointer moves
// over the dedication and about windows, with the book's invariants checked
// after every step and the resident memory compared at the start and end.
//
//   BOOK_SOAK_STEPS=N   steps (default 1000; scripts/bench runs 10000)
//   BOOK_SOAK_SEED=S    the sequence (default 1); a failure names its step
//   BOOK_SOAK_TRACE=1   the resident memory whenever it changes, with the step
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeySequence>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

#include "book/page_catalogue.h"
#include "reading/about_window.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"
#include "shell/dedication_window.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/test_main.h"
#include "support/ui.h"

namespace {

long ResidentKb() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

struct Shortcut {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* opens;  // the page window it opens, or null
};
// F10 plays the title song, which the session's folder does not hold.
const Shortcut kShortcuts[] = {
    {Qt::Key_F1, Qt::NoModifier, nullptr},      {Qt::Key_F2, Qt::NoModifier, nullptr},
    {Qt::Key_F3, Qt::NoModifier, nullptr},      {Qt::Key_F10, Qt::NoModifier, nullptr},
    {Qt::Key_F1, Qt::ControlModifier, "Form1"}, {Qt::Key_F2, Qt::ControlModifier, "Form2"},
    {Qt::Key_F3, Qt::ControlModifier, "Form3"}, {Qt::Key_F4, Qt::ControlModifier, "Form4"},
    {Qt::Key_A, Qt::ControlModifier, "Form6"},  {Qt::Key_B, Qt::ControlModifier, "Form6"},
    {Qt::Key_C, Qt::ControlModifier, "Form6"},  {Qt::Key_D, Qt::ControlModifier, "Form6"},
    {Qt::Key_X, Qt::ControlModifier, nullptr},
};
// The contents window's buttons 2 to 8 and the page window each opens.
const char* const kButtonOpens[] = {"Form1", "Form2", "Form3", "Form4", "Form6", "Form6", "Form6"};

}  // namespace

class TestSoak : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString home_;
    std::mt19937 random_;
    int step_ = 0;
    std::string last_;  // the step's command, for failure messages

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    TForm* Palette(int s) { return PaletteOf(book, catalogue::Section(s)); }
    TForm* PageWindow(int s) { return PageWindowOf(book, catalogue::Section(s)); }
    std::vector<TForm*> VisibleBookWindows() {
        std::vector<TForm*> out;
        for (const auto& [name, form] : BookEntries())
            if (form && form->Visible()) out.push_back(form);
        return out;
    }

    // One command of the reader's; returns the page window it must leave as
    // the only one showing, if any.
    const char* Command() {
        switch (Pick(6)) {
            case 0: {  // a shortcut, from whichever book window is active
                const Shortcut& s = kShortcuts[Pick(std::size(kShortcuts))];
                std::vector<TForm*> windows = VisibleBookWindows();
                TForm* from = windows.empty() ? static_cast<TForm*>(book.main)
                                              : windows[Pick(int(windows.size()))];
                from->Show();
                Activate(from);
                last_ = "shortcut " + QKeySequence(s.key | s.mods).toString().toStdString() +
                        " in " + from->Name();
                QTest::keyClick(WindowOf(*from), s.key, s.mods);
                return s.opens;
            }
            case 1: {  // an entry of a palette, shown first if it is not
                const int s = Pick(5);
                std::vector<int> entries;
                for (const auto& p : catalogue::kSections[s].pages)
                    if (p.entry) entries.push_back(p.entry);
                TForm* palette = Palette(s);
                if (!palette->Visible()) palette->Show();
                const int n = entries[Pick(int(entries.size()))];
                TRadioButton* entry = PaletteEntry(*palette, n);
                last_ = "entry " + std::to_string(n) + " of " + palette->Name();
                // The checked entry is inert.
                if (!entry->Checked()) chosen_ = s;
                ClickOn(entry, 10, entry->Height() / 2);
                return nullptr;
            }
            case 2: {  // a section button of the contents window
                if (!book.contents->Visible()) book.contents->Show();
                const int b = Pick(7);
                auto* button = dynamic_cast<TButton*>(
                    book.contents->FindComponent("Button" + std::to_string(b + 2)));
                last_ = button->Name() + " of the contents window";
                ClickOn(button, button->Width() / 2, button->Height() / 2);
                return kButtonOpens[b];
            }
            case 3:  // the open-book button; no title song here
                last_ = "open the book";
                if (!book.main->Visible()) book.main->Show();
                book.main->BitBtn2->Click();
                return nullptr;  // part 1 comes on top of whatever is open
            case 4:
            case 5: {  // the pointer over the dedication or the about window
                TForm* f = Pick(2) ? static_cast<TForm*>(book.dedication)
                                   : static_cast<TForm*>(book.about);
                if (!f->Visible()) f->Show();
                const int x = Pick(f->ClientWidth()), y = Pick(f->ClientHeight());
                last_ = "pointer at " + std::to_string(x) + "," + std::to_string(y) + " of " +
                        f->Name();
                MoveTo(f, x, y);
                return nullptr;
            }
        }
        return nullptr;
    }

    // The book's invariants; empty when they hold.
    std::string Broken(const char* opens) {
        const BookState b = CaptureBookState();
        for (int s = 0; s < 5; ++s) {
            int checked = 0;
            for (int n = 1; n <= 14; ++n)
                if (auto* e = PaletteEntry(*Palette(s), n); e && e->Checked()) ++checked;
            if (checked > 1)
                return Palette(s)->Name() + " has " + std::to_string(checked) + " checks";
        }
        if (chosen_ >= 0) {
            const auto& w = b.windows.at(PageWindow(chosen_)->Name());
            if (!w.visible || w.visibleSlots.size() != 1)
                return "after a choice: " + PageWindow(chosen_)->Name() + " " + w.Line();
        }
        if (opens) {
            for (int s = 0; s < 5; ++s) {
                const std::string name = PageWindow(s)->Name();
                if (b.windows.at(name).visible != (name == opens))
                    return "after opening " + std::string(opens) + ": " + name + " " +
                           b.windows.at(name).Line();
            }
        }
        if (last_.starts_with("shortcut Ctrl+X") &&
            b.Visible() != std::vector<std::string>{"Form14", "Form5"})
            return "the closed book shows more than the main and about windows";
        return {};
    }

    int chosen_ = -1;

    // Every page, window and command once, so that what the toolkit keeps
    // for them (pictures converted for the screen, menus, fonts) is there
    // before memory is first measured.
    void WarmUp() {
        for (int s = 0; s < 5; ++s) {
            Palette(s)->Show();
            for (const auto& p : catalogue::kSections[s].pages)
                if (p.entry) ClickOn(PaletteEntry(*Palette(s), p.entry), 10, 10);
        }
        for (const Shortcut& s : kShortcuts) {
            book.main->Show();
            Activate(book.main);
            QTest::keyClick(WindowOf(*book.main), s.key, s.mods);
        }
        book.contents->Show();
        for (int b = 2; b <= 8; ++b) {
            auto* button =
                dynamic_cast<TButton*>(book.contents->FindComponent("Button" + std::to_string(b)));
            ClickOn(button, 5, 5);
        }
        book.main->BitBtn2->Click();
        for (TForm* f : {static_cast<TForm*>(book.dedication), static_cast<TForm*>(book.about)}) {
            f->Show();
            for (int y = 0; y < f->ClientHeight(); y += 20)
                for (int x = 0; x < f->ClientWidth(); x += 20) MoveTo(f, x, y);
        }
        QCoreApplication::processEvents();
    }

  private slots:
    void initTestCase() {
        home_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(home_); }
    void cleanup() { DestroyBook(); }

    void randomSession() {
        const int steps = qEnvironmentVariableIsSet("BOOK_SOAK_STEPS")
                              ? qEnvironmentVariableIntValue("BOOK_SOAK_STEPS")
                              : 1000;
        const unsigned seed = qEnvironmentVariableIsSet("BOOK_SOAK_SEED")
                                  ? unsigned(qEnvironmentVariableIntValue("BOOK_SOAK_SEED"))
                                  : 1u;
        random_.seed(seed);
        CreateBook();
        book.main->Show();
        QVERIFY(Activate(book.main));
        WarmUp();
        const long before = ResidentKb();
        // The allocator grows its heap a few times early on, then stays.
        const int settle = std::min(steps / 2, 1000);
        long settled = before, seen = before;
        const bool trace = qEnvironmentVariableIsSet("BOOK_SOAK_TRACE");
        QElapsedTimer clock;
        clock.start();
        auto run = [&](int from, int to) {
            for (step_ = from; step_ <= to; ++step_) {
                chosen_ = -1;
                const char* opens = Command();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const std::string broken = Broken(opens);
                if (step_ == settle) settled = ResidentKb();
                if (trace && ResidentKb() != seen) {
                    seen = ResidentKb();
                    std::fprintf(stderr, "step %d: %ld kB after %s\n", step_, seen, last_.c_str());
                }
                QVERIFY2(broken.empty(), qPrintable(QString("step %1 (seed %2, %3): %4")
                                                        .arg(step_)
                                                        .arg(seed)
                                                        .arg(QString::fromStdString(last_))
                                                        .arg(QString::fromStdString(broken))));
            }
        };
        run(1, steps);
        if (QTest::currentTestFailed()) return;
        long after = ResidentKb();
        // Past QtTest's limit on messages, which the offscreen platform's
        // warnings reach in a long run.
        std::fprintf(stderr,
                     "soak: %d steps (seed %u) in %.1f s; RSS %ld kB at the start, %ld kB at step "
                     "%d, %ld kB at the end\n",
                     steps, seed, clock.elapsed() / 1000.0, before, settled, settle, after);
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer keeps freed memory in quarantine: no measure here.
        return;
#endif
        QVERIFY2(after - before < 8 * 1024, qPrintable(QString::number(after - before)));
        // Over 9 000 steps the resident size wanders by a few megabytes either
        // way (-1.3 and +2.3 MB in two runs of the same sequence); a leak of
        // half a kilobyte a step would still show.
        const long allowed = steps - settle > 5000 ? 4 * 1024 : 1024;
        if (after - settled >= allowed) {
            // Now and then a first use late in the run (a sound output
            // opened, a font face) grows the heap once. A leak grows again
            // over as many steps more; that does not.
            std::fprintf(stderr, "soak: %ld kB more after step %d; %d steps more\n",
                         after - settled, settle, steps - settle);
            settled = after;
            run(steps + 1, 2 * steps - settle);
            if (QTest::currentTestFailed()) return;
            after = ResidentKb();
            // Held to half the bound: the first window's noise is spent.
            QVERIFY2(after - settled < allowed / 2, qPrintable(QString::number(after - settled)));
            return;
        }
        QVERIFY2(after - settled < allowed, qPrintable(QString::number(after - settled)));
    }
};

BOOK_TEST_MAIN(TestSoak)
#include "test_soak.moc"
