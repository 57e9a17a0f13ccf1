// Start-up: the splash, the sixteen windows in their order, and a window
// that cannot be loaded.
#include <QResource>
#include <QTest>
#include <QTimer>

#include "app/startup.h"
#include "platform/layout/layout.h"
#include "platform/widgets/stdctrls.h"
#include "shell/main_window.h"
#include "shell/splash.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/test_main.h"

namespace {
// The order is checked exactly, and names are compared as spelled, so "FORM15" and "form16" keep
// their case. Form1 stands eighth, after the main window Form5 and six others, and the test of a
// window that cannot be loaded relies on that place.
const char* const kOrder[] = {"Form5",       "Form7",  "Form8",  "Form10", "Form11", "Form12",
                              "Form13",      "Form1",  "Form2",  "Form3",  "Form4",  "Form6",
                              "BtnRightDlg", "Form14", "FORM15", "form16"};
}

// The tests share the global Application and book. Each one builds the windows itself, by
// CreateBookWindows, CreateBook or RunBook, and leaves the tearing down to cleanup.
class TestStartup : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after every test and every data row, failed ones too. A layout override
    // left in place would spoil the next start-up, and the exception handler holds a reference to
    // a local list of the test that set it.
    void cleanup() {
        ClearLayoutOverrides();
        Application->OnShowException = nullptr;
        DestroyBook();
    }

    // Each entry is filled as its window is created, none before, while the
    // splash stays on screen; the splash is gone afterwards.
    void windowsAreCreatedInOrder() {
        std::vector<String> created;
        CreateBookWindows(*Application, book, [&](const char* entry, Tsplashscreen& splash) {
            created.push_back(entry);
            // A failed check in here returns from the callback only: the failure is recorded, but
            // the creation of the windows goes on.
            QVERIFY(splash.Visible());
            const auto entries = BookEntries();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const bool filled = entries[i].second != nullptr;
                // The entry was pushed before this loop, so at the third call created.size() is 3:
                // entries 0 to 2 must be filled and those from 3 on still null.
                QCOMPARE(filled, i < created.size());
            }
        });
        QCOMPARE(created, std::vector<String>(std::begin(kOrder), std::end(kOrder)));
        QVERIFY(!Application->FindComponent("splashscreen"));
        QCOMPARE(Application->MainForm(), static_cast<TForm*>(book.main));
        for (const auto& [name, form] : BookEntries()) {
            QVERIFY2(form, name.c_str());
            QCOMPARE(QString::fromStdString(form->Name()), QString::fromStdString(name));
            QVERIFY2(!form->Visible(), name.c_str());
        }
    }

    void theSplashIsCentredWithoutFrameAndOnTop() {
        Tsplashscreen* seen = nullptr;
        TRect frame;
        CreateBookWindows(*Application, book, [&](const char*, Tsplashscreen& splashscreen) {
            // The splash is examined at the first window only. Its bounds are copied out because
            // it is gone by the time they are compared; afterwards the pointer serves only to show
            // that the callback ran.
            if (seen) return;
            seen = &splashscreen;
            frame = splashscreen.BoundsRect();
            QVERIFY(WindowOf(splashscreen)->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(WindowOf(splashscreen)->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(splashscreen.Panel9->Caption(), String("별 무 리  정 원"));
            // Drawn at 120 dpi: 400 x 213 becomes 325 x 173 here.
            QCOMPARE(splashscreen.ClientWidth(), 325);
            // Both sides shrink by 13/16: 400 gives exactly 325, and 213 gives 173.06, cut to 173.
            QCOMPARE(splashscreen.ClientHeight(), 173);
            // The imprint band lies under the top band and does not touch it.
            QVERIFY(splashscreen.Panel10->Top() >
                    splashscreen.Panel11->Top() + splashscreen.Panel11->Height());
        });
        QVERIFY(seen);
        // On a screen of 1024 x 768 this is left 349, top 297 (595 / 2 rounded down), right 674
        // and bottom 470. Without a frame the bounds are just the client area.
        QCOMPARE(frame, (TRect{(1024 - 325) / 2, (768 - 173) / 2, (1024 - 325) / 2 + 325,
                               (768 - 173) / 2 + 173}));
    }

    // Window settings at 96 dpi: each window scaled from its own resolution.
    void windowSettings_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        // Border style and position travel as plain ints, so their enums need not be made known to
        // Qt's meta-type system.
        QTest::addColumn<int>("border");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("position");
        // The entry name is also the row's tag, so a failure names its window and a single window
        // can be run alone.
        auto row = [](const char* e, const char* c, QSize s, TFormBorderStyle b, bool top,
                      TPosition p) {
            QTest::newRow(e) << QString(e) << QString::fromUtf8(c) << s << int(b) << top << int(p);
        };
        // Captions are compared to the character, so the spaces in front and between the syllables
        // count.
        row("Form5", "  별무리 정원 - 버슬 시집", {527, 375}, bsSizeable, false, poScreenCenter);
        row("Form7", "   차      례", {104, 373}, bsToolWindow, true, poDesigned);
        // The one palette with poDefaultSizeOnly; the other five of this size are poDesigned.
        row("Form8", "      1  부", {104, 373}, bsToolWindow, true, poDefaultSizeOnly);
        row("Form10", "   2 부", {104, 373}, bsToolWindow, true, poDesigned);
        row("Form11", "      3  부", {104, 373}, bsToolWindow, true, poDesigned);
        row("Form12", "      4  부", {104, 373}, bsToolWindow, true, poDesigned);
        row("Form13", "   편지/낙서", {104, 373}, bsToolWindow, true, poDesigned);
        row("Form1", ".", {418, 383}, bsSizeToolWin, true, poScreenCenter);
        row("Form2", "..", {418, 383}, bsSizeToolWin, true, poScreenCenter);
        row("Form3", "...", {418, 383}, bsSizeToolWin, true, poScreenCenter);
        row("Form4", "....", {418, 383}, bsSizeToolWin, true, poScreenCenter);
        row("Form6", ".....", {418, 383}, bsSizeToolWin, true, poScreenCenter);
        row("BtnRightDlg", "    연   주   하   기", {403, 165}, bsToolWindow, true, poScreenCenter);
        row("Form14", "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@", {383, 147},
            bsToolWindow, true, poScreenCenter);
        row("FORM15", "......", {233, 183}, bsToolWindow, true, poScreenCenter);
        row("form16", ".......", {420, 393}, bsToolWindow, true, poScreenCenter);
    }
    void windowSettings() {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        QFETCH(int, border);
        QFETCH(bool, onTop);
        QFETCH(int, position);
        CreateBook();
        TForm* form = nullptr;
        // A name that matches no entry leaves form null, which the check after the loop catches
        // before it is used.
        for (const auto& [name, f] : BookEntries())
            if (name == entry.toStdString()) form = f;
        QVERIFY(form);
        QCOMPARE(QString::fromStdString(form->Caption()), caption);
        QCOMPARE(WindowOf(*form)->windowTitle(), caption);
        QCOMPARE(QSize(form->ClientWidth(), form->ClientHeight()), client);
        QCOMPARE(int(form->BorderStyle()), border);
        QCOMPARE(form->FormStyle() == fsStayOnTop, onTop);
        // The setting is checked twice, in the form's own style and in the flag the Qt window
        // really carries.
        QCOMPARE(bool(WindowOf(*form)->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
        QCOMPARE(int(form->Position()), position);
        QVERIFY(!form->Visible());
    }

    // Every picture comes out as the embedded file it names. The 8-bit ones
    // (all but the icons) are used where they lie in the program, not copied.
    void everyPictureIsTheFileItNames() {
        CreateBook();
        int pictures = 0;
        for (const auto& [name, form] : BookEntries()) {
            for (TComponent* c : form->Components()) {
                auto* image = dynamic_cast<TImage*>(c);
                if (!image || image->Picture().Empty()) continue;
                const QString file =
                    ":/pictures/" + QString::fromStdString(image->Picture().FileName());
                QImage expected;
                QVERIFY2(expected.load(file, "BMP"), qPrintable(file));
                // This compares size and pixels, so a copy would pass as well; the address check
                // below tells a copy from the original.
                QCOMPARE(ImageOf(image->Picture()), expected);
                const QResource embedded(file);
                const uchar* data = embedded.data();
                // A BMP header keeps the offset of its pixels in bytes 10 to 13, lowest byte
                // first: 36 04 00 00 in hex is 1078. Byte 28 holds the low byte of the bits per
                // pixel.
                const quint32 pixels = data[10] | data[11] << 8 | data[12] << 16 | data[13] << 24;
                // constBits is needed here, since bits() could detach the image and return the
                // address of a fresh copy.
                if (data[28] == 8) QCOMPARE(ImageOf(image->Picture()).constBits(), data + pixels);
                ++pictures;
            }
        }
        // Without a minimum the test would pass even if the loop found no pictures at all.
        QVERIFY2(pictures > 80, qPrintable(QString::number(pictures)));
    }

    // The eighth window cannot be loaded: the splash still goes, the rest
    // is not created, and the main window never shows.
    void aWindowThatCannotBeLoadedEndsStartUp() {
        // The override must be in place before RunBook reads the layout. The unknown property
        // stands on the third line of this text, hence the ":3:" in the message expected below.
        SetLayoutOverride("TForm1",
                          "object Form1: TForm1\n  Caption = '.'\n  Colour = clRed\nend\n");
        std::vector<String> boxes;
        Application->OnShowException = [&](const String& m) { boxes.push_back(m); };
        const int status = RunBook(*Application, book);
        QCOMPARE(status, 1);
        QVERIFY(!Application->FindComponent("splashscreen"));
        // Windows created before the failure stay in the book, and the pointers of later ones stay
        // null.
        QVERIFY(book.main && book.lettersPalette);
        QVERIFY(!book.main->Visible());
        QVERIFY(!book.part1 && !book.part2 && !book.help);
        QVERIFY(!Application->Terminated());
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes[0]),
                 QString("TForm1.layout:3: Form1.Colour: unknown property"));
        // No window of the book is on screen.
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!w->isVisible());
    }

    // The message loop shows the main window, centred, and nothing else.
    void runShowsOnlyTheMainWindow() {
        BookState during;
        // RunBook returns only when its message loop ends, so the state is captured from inside
        // the loop by a timer set beforehand. Closing the main window then ends the loop; without
        // that the test would hang.
        QTimer::singleShot(0, [&] {
            during = CaptureBookState();
            book.main->Close();
        });
        QCOMPARE(RunBook(*Application, book), 0);
        QCOMPARE(during.Visible(), std::vector<std::string>{"Form5"});
        const WindowState& main = during.windows.at("Form5");
        // The size comes from the captured state, so the check holds whatever frame the window
        // has; an odd remainder rounds down.
        QCOMPARE(main.left, (1024 - main.width) / 2);
        QCOMPARE(main.top, (768 - main.height) / 2);
        QVERIFY(Application->Terminated());
    }
};

BOOK_TEST_MAIN(TestStartup)
#include "test_startup.moc"
