// The cover: its animation, the menu and its shortcuts, the title song, and
// the open-book and close-the-book commands.
#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>

#include "reading/about_window.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/test_main.h"
#include "support/ui.h"
#include "support/wave.h"

namespace {
// These captions tell apart the last command run, since both are read from the same place, Panel1
// of the about window: kFreeUse after the book is opened, kGoodbye after it is closed. The spaces
// and dots are part of the comparison.
const char* const kGoodbye = "   끝내시려면 *꽂아두기*를 누르세요.안녕히..Good Days";
const char* const kFreeUse = "누구나 자유롭게 보고 사용할 수 있습니다";
}  // namespace

// Tests run on a book built afresh by init, with the current directory moved to an empty temporary
// one. The song is therefore absent unless a test calls Song, and commands that play it return
// quickly. Tests that call handlers directly skip Start; those that send keys or pointer moves, or
// click, begin with it.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString home;

    // The title song the book finds in the current directory.
    void Song(double seconds) { QVERIFY(WriteFile(dir.filePath("rovtak.wav"), ToneWav(seconds))); }
    // Keys and pointer moves are sent to real windows, so the main window has to be shown and
    // active first.
    void Start() {
        book.main->Show();
        QVERIFY(Activate(book.main));
    }
    // True while the main window hides what lies behind it. Stack lists children from the bottom
    // up, so back() is the topmost. Panel9 is already topmost on a fresh book, as coverLayout
    // checks, so the order alone proves nothing; the alignment and the window state must hold too.
    bool Covered() {
        return book.main->WindowState() == wsMaximized && book.main->Panel9->Align() == alClient &&
               Stack(book.main).back() == "Panel9";
    }

  private slots:
    void initTestCase() {
        // Read before setCurrent, which would otherwise lose the directory to return to.
        home = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
    }
    // Leaves the temporary directory while it still exists; QTemporaryDir deletes it later, when
    // the test object is destroyed.
    void cleanupTestCase() { QDir::setCurrent(home); }
    // Qt Test calls this before each test function and before each data row, so no row sees
    // windows or panels changed by another.
    void init() { CreateBook(); }
    void cleanup() {
        // A song left here would make later tests wait for it and would defeat
        // aMissingSongDoesNotStopTheCommand. When no song was written, remove merely returns
        // false.
        QFile::remove(dir.filePath("rovtak.wav"));
        DestroyBook();
    }

    void coverLayout() {
        QCOMPARE(book.main->ListBox1->ItemIndex(), 0);
        QCOMPARE(book.main->ListBox1->Items(), std::vector<String>{"rovtak.wav"});
        // The grey strip lies on the frame's left edge, as tall as the frame.
        QCOMPARE(book.main->Panel9->Left(), book.main->Panel8->Left());
        QCOMPARE(book.main->Panel9->Top(), book.main->Panel8->Top());
        QCOMPARE(book.main->Panel9->Height(), book.main->Panel8->Height());
        // The gap to Image2 is 468 - 332 = 136 pixels, which fixes how many ticks
        // slidingPictureAndCurtains needs.
        QCOMPARE(book.main->Image1->Left(), 332);
        QCOMPARE(book.main->Image2->Left(), 468);
        QCOMPARE(Stack(book.main), (std::vector<std::string>{"Panel1", "Panel9"}));
        // The starting order for the curtain tests: Panel2 at index 2 means the curtains are still
        // up. Once they drop, Panel5 is at index 0 and Panel2 at index 1.
        QCOMPARE(Stack(book.main->Panel1),
                 (std::vector<std::string>{"BitBtn1", "BitBtn2", "Panel2", "Panel5", "Panel8",
                                           "ListBox1"}));
        QCOMPARE(Stack(book.main->Panel2), (std::vector<std::string>{"Panel3", "Panel4"}));
        QCOMPARE(book.main->Panel8->Color(), clBlack);
        QCOMPARE(book.main->PrintScale(), poProportional);
    }

    void theMenuHoldsEveryItem() {
        struct Item {
            TMenuItem* item;
            const char* caption;
            int shortCut;
        };
        // A shortcut is a key code plus 16384 for Ctrl. F1 is 112, so Ctrl+F1 is 16384 + 112 =
        // 16496; A is 65, so Ctrl+A is 16449. Zero means no shortcut, as on the four drop-down
        // headings.
        const Item items[] = {
            {book.main->n6, "    &Q   차     례   ", 0},
            {book.main->N11, " 1부  사랑의 기술", 16496},
            {book.main->N21, " 2부  절망 학습", 16497},
            {book.main->N31, " 3부  멸망을 향한", 16498},
            {book.main->N41, " 4부  그리움을 넘으면..", 16499},
            {book.main->n7, " 자             서", 16449},
            {book.main->n8, " 낙             서", 16450},
            {book.main->n9, " 편             지", 16451},
            {book.main->n10, " 후             기", 16452},
            {book.main->N14, " 덮    어       두   기", 16472},
            {book.main->n2, "    &P  인     쇄    ", 0},
            {book.main->n3, " 인쇄 설정", 16467},
            {book.main->n4, " 인쇄 하기", 16464},
            {book.main->n1, " 작게 인쇄 하기", 16474},
            {book.main->n5, "    &M  연     주    ", 0},
            {book.main->n15, " 타이틀 곡 다시 듣기", 121},
            {book.main->n16, " 다른 곡 연주", 114},
            {book.main->h2, "     &H  도     움     말          ", 0},
            {book.main->n17, " 도움말 보기", 112},
            {book.main->n18, " 이 시집은....", 113},
        };
        for (const Item& i : items) {
            // Compared as QString so that a mismatch prints readable Korean. The padding spaces
            // count, and so does the & that marks the Alt letter.
            QCOMPARE(QString::fromStdString(i.item->Caption()), QString::fromUtf8(i.caption));
            QCOMPARE(i.item->ShortCut(), i.shortCut);
            QVERIFY(i.item->Enabled());
        }
        QCOMPARE(book.main->MainMenu1->Items()->Items().size(), std::size_t(4));
        // Nine entries of the table belong here, from N11 to N14, and the two separators make
        // eleven.
        QCOMPARE(book.main->n6->Items().size(), std::size_t(11));  // with two separators
        QCOMPARE(ShortCutToText(16496), String("Ctrl+F1"));
    }

    // The picture slides one pixel a tick and rests one pixel right of its
    // twin; at 96 dpi the curtains can drop at the first tick.
    void slidingPictureAndCurtains() {
        // Handlers are called directly, with no sender, so the test does not depend on real time.
        book.main->Timer2Timer(nullptr);
        QCOMPARE(book.main->Panel8->Color(), clTeal);
        QCOMPARE(Stack(book.main->Panel1).front(), std::string("Panel5"));
        QCOMPARE(Stack(book.main->Panel1)[1], std::string("Panel2"));
        // From 332 the picture reaches 469, one past its twin at 468, after 137 ticks. The
        // remaining 163 show that it stays there.
        for (int i = 0; i < 300; ++i) book.main->Timer1->Tick();
        QCOMPARE(book.main->Image1->Left(), book.main->Image2->Left() + 1);
    }

    // At the design size C first holds after the 28th step, at 437.
    void curtainsWaitForConditionAtDesignSize() {
        // Replaces the created positions, 332 and 468, with those of the design size, so the
        // outcome does not depend on the screen's dpi.
        book.main->Image1->SetLeft(409);
        book.main->Image2->SetLeft(576);
        for (int step = 1; step <= 28; ++step) {
            book.main->Timer1Timer(nullptr);
            // Runs after the slide so that it judges the position just reached; the other way
            // round, the drop would come one step later.
            book.main->Timer2Timer(nullptr);
            const bool teal = book.main->Panel8->Color() == clTeal;
            // Fails on an early drop as well as a late one: the colour must not be teal in steps 1
            // to 27 and must be teal at 28.
            QCOMPARE(teal, step == 28);
            QCOMPARE(book.main->Image1->Left(), 409 + step);
            if (!teal) {
                // Only the order inside Panel2 changes.
                QCOMPARE(Stack(book.main->Panel1)[2], std::string("Panel2"));
                // A fresh cover has Panel4 on top here, so the change to Panel3 is already made at
                // the first step, long before the curtains drop.
                QCOMPARE(Stack(book.main->Panel2).back(), std::string("Panel3"));
            }
        }
    }

    // The stripe's own face, right of Panel7, drops the curtains at once.
    void pointerOnTheTealStripeDropsTheCurtains() {
        Start();
        MoveTo(book.main->Panel7, 0, 100);  // Panel7's face is not the stripe's
        QCOMPARE(Stack(book.main->Panel1)[2], std::string("Panel2"));
        // Two pixels in from the right edge, on the part of Panel6 that Panel7 leaves free.
        MoveTo(book.main->Panel6, book.main->Panel6->Width() - 2, 100);
        QCOMPARE(Stack(book.main->Panel1).front(), std::string("Panel5"));
        QCOMPARE(Stack(book.main->Panel1)[1], std::string("Panel2"));
        // The pointer changes the stacking but not the colour; that is left to the next run of
        // Timer2Timer.
        QCOMPARE(book.main->Panel8->Color(), clBlack);
        book.main->Timer2Timer(nullptr);
        QCOMPARE(book.main->Panel8->Color(), clTeal);
    }

    // The song plays to its end before anything changes; then the book
    // opens at part 1's cover with its windows docked.
    void openBookPlaysTheSongThenOpensPart1() {
        Song(1.0);
        Start();
        const TRect before = book.main->BoundsRect();
        // Click returns after the song has ended, so its duration shows the wait. The lower bound
        // allows a little timing error on one second, the upper one slow starting of the sound.
        const double took = SecondsOf([] { book.main->BitBtn2->Click(); });
        QVERIFY2(took >= 0.9 && took < 3.0, qPrintable(QString::number(took)));
        QVERIFY(before != book.main->BoundsRect());
        QVERIFY(Covered());
        QCOMPARE(book.main->Panel9->Color(), clGray);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is the last pixel inside, while TRect's right edge is one beyond it. For
        // an area 1920 wide starting at 0, that is 1919 against 1920; the bottom edge works alike.
        QCOMPARE(book.main->BoundsRect(),
                 (TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}));
        const BookState b = CaptureBookState();
        QCOMPARE(b.Visible(),
                 (std::vector<std::string>{"FORM15", "Form1", "Form5", "Form7", "Form8"}));
        QCOMPARE(b.windows.at("Form1").visibleSlots, std::vector<int>{1});
        QCOMPARE(b.windows.at("Form1").panelColor, std::string("clSilver"));
        // Centred in a fixed width of 1024, whatever the screen's size: a window 600 wide would
        // stand at 212.
        QCOMPARE(book.part1->Left(), (1024 - book.part1->Width()) / 2);
        // Docked to the main window's right edge with a margin of 5 pixels. The contents window
        // takes the left edge, and both take their top and height from part 1.
        QCOMPARE(book.palette1->Left(), book.main->Width() - (book.palette1->Width() + 5));
        QCOMPARE(book.palette1->Top(), book.part1->Top());
        QCOMPARE(book.palette1->Height(), book.part1->Height());
        QCOMPARE(book.contents->Left(), book.main->Left());
        QCOMPARE(book.contents->Top(), book.part1->Top());
        QCOMPARE(book.contents->Height(), book.part1->Height());
        // The text is already set although the about window stays hidden, so showing it later
        // needs no further step.
        QCOMPARE(book.about->Panel1->Caption(), String(kFreeUse));
        QVERIFY(!book.about->Visible());
        QCOMPARE(QApplication::activeWindow(), WindowOf(*book.dedication));

        // Again, after the reader moved part 1: back at the centre.
        book.part1->SetLeft(3);
        // Turns the page from slot 1 to slot 7, so that the second opening has to restore both the
        // position and the cover. The song file is still there and plays again.
        book.part1->Image[1]->SetVisible(false);
        book.part1->Image[7]->SetVisible(true);
        book.main->BitBtn2->Click();
        QCOMPARE(book.part1->Left(), (1024 - book.part1->Width()) / 2);
        QCOMPARE(CaptureBookState().windows.at("Form1").visibleSlots, std::vector<int>{1});
        QVERIFY(book.dedication->Visible());
    }

    void aMissingSongDoesNotStopTheCommand() {
        Start();
        const double took = SecondsOf([] { book.main->BitBtn2->Click(); });
        // Well below the length of any song used here: the command neither waits nor gives up
        // before showing its windows.
        QVERIFY(took < 0.5);
        QVERIFY(book.part1->Visible() && book.dedication->Visible());
    }

    // Ctrl+X: the covering step, then the close-the-book command.
    void closeTheBook() {
        Start();
        book.main->BitBtn2->Click();
        // Sent from a palette, to show that the command does not need the main window to be
        // active.
        QVERIFY(Activate(book.palette1));
        QTest::keyClick(WindowOf(*book.palette1), Qt::Key_X, Qt::ControlModifier);
        const BookState b = CaptureBookState();
        // Of the five windows that opening showed, Form5 alone remains, and Form14, the one F2
        // opens, joins it.
        QCOMPARE(b.Visible(), (std::vector<std::string>{"Form14", "Form5"}));
        QCOMPARE(book.about->Panel1->Caption(), String(kGoodbye));
        QCOMPARE(book.main->WindowState(), wsNormal);
        QCOMPARE(book.main->Panel9->Color(), clNavy);
        QCOMPARE(book.main->Panel9->Align(), alClient);
        // Panel9 keeps filling the window but goes to the bottom, so the cover shows again.
        // Covered() is false now, both by this order and by the normal window state.
        QCOMPARE(Stack(book.main).front(), std::string("Panel9"));
        // Covering again is navy now.
        QVERIFY(Activate(book.main));
        // The key shows a page and covers the window in one go. Opening the book gave a grey
        // Panel9; after closing, the navy stays.
        QTest::keyClick(WindowOf(*book.main), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(Covered());
        QCOMPARE(book.main->Panel9->Color(), clNavy);
        QVERIFY(book.letters->Visible());
    }

    // A menu taken off its window takes its shortcuts along; put back, they
    // work again.
    void shortcutsLeaveWithTheMenu() {
        Start();
        QVERIFY(Activate(book.main));
        QTest::keyClick(WindowOf(*book.main), Qt::Key_F1);
        QVERIFY(book.help->Visible());
        // Closed so that the later checks cannot pass or fail on a window left from this first key
        // press.
        book.help->Close();
        // Detaches the menu without destroying it; the same object is attached again below.
        book.main->SetMenu(nullptr);
        QVERIFY(Activate(book.main));
        QTest::keyClick(WindowOf(*book.main), Qt::Key_F1);
        QTest::keyClick(WindowOf(*book.main), Qt::Key_F2);
        QVERIFY(!book.help->Visible());
        QVERIFY(!book.about->Visible());
        book.main->SetMenu(book.main->MainMenu1);
        QVERIFY(Activate(book.main));
        QTest::keyClick(WindowOf(*book.main), Qt::Key_F1);
        QVERIFY(book.help->Visible());
    }

    // Opening the contents menu covers the window even if nothing is chosen.
    void openingTheContentsMenuCovers() {
        Start();
        QTest::keyClick(WindowOf(*book.main), Qt::Key_Q, Qt::AltModifier);
        // The drop-down appears through the event loop, so its arrival is polled for.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(Covered());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        // The first Escape closes the drop-down, this one takes the focus off the menu bar. The
        // covering is not undone by cancelling.
        QTest::keyClick(WindowOf(*book.main), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(Covered());
    }

    // Alt with a letter in another window opens the main window's drop-down.
    void altLetterFromAnotherWindow() {
        Start();
        book.part2->Show();
        QVERIFY(Activate(book.part2));
        QTest::keyClick(WindowOf(*book.part2), Qt::Key_Q, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(Covered());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // Shortcuts act from a page window or a palette.
    void shortcutsFromOtherWindows_data() {
        // Key and modifiers travel as plain ints and are turned back into Qt types at the key
        // click. The name in "shows" is looked up with FindForm, and "covers" is what Covered()
        // must return afterwards.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("covers");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("F1 help") << int(Qt::Key_F1) << 0 << "form16" << false;
        QTest::newRow("F2 about") << int(Qt::Key_F2) << 0 << "Form14" << false;
        QTest::newRow("F3 player") << int(Qt::Key_F3) << 0 << "BtnRightDlg" << false;
        QTest::newRow("Ctrl+F1 part 1") << int(Qt::Key_F1) << ctrl << "Form1" << true;
        QTest::newRow("Ctrl+F2 part 2") << int(Qt::Key_F2) << ctrl << "Form2" << true;
        QTest::newRow("Ctrl+F3 part 3") << int(Qt::Key_F3) << ctrl << "Form3" << true;
        QTest::newRow("Ctrl+F4 part 4") << int(Qt::Key_F4) << ctrl << "Form4" << true;
        // The next four rows name the same window, so they prove that the key opened it and
        // covered the cover, not which text it shows.
        QTest::newRow("Ctrl+A preface") << int(Qt::Key_A) << ctrl << "Form6" << true;
        QTest::newRow("Ctrl+B scribbles") << int(Qt::Key_B) << ctrl << "Form6" << true;
        QTest::newRow("Ctrl+C letters") << int(Qt::Key_C) << ctrl << "Form6" << true;
        QTest::newRow("Ctrl+D afterword") << int(Qt::Key_D) << ctrl << "Form6" << true;
        QTest::newRow("Ctrl+X close the book") << int(Qt::Key_X) << ctrl << "Form14" << false;
    }
    void shortcutsFromOtherWindows() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, shows);
        QFETCH(bool, covers);
        Start();
        // A page window and a palette stand for the two kinds of sender. The casts give the list
        // one common type.
        for (TForm* from : {static_cast<TForm*>(book.part2), static_cast<TForm*>(book.palette2)}) {
            from->Show();
            QVERIFY(Activate(from));
            QTest::keyClick(WindowOf(*from), Qt::Key(key), Qt::KeyboardModifiers(mods));
            QVERIFY2(Application->FindForm(shows.toStdString())->Visible(), qPrintable(shows));
            QCOMPARE(Covered(), covers);
            // Back to the open cover for the next window.
            book.main->N14Click(nullptr);
            // N14Click runs the close-the-book command, which brings up the about window. Left
            // open, it would let the F2 row pass on the second round without the key having
            // worked.
            book.about->Close();
        }
    }

    void f10PlaysTheTitleSong() {
        Song(1.0);
        Start();
        book.part3->Show();
        QVERIFY(Activate(book.part3));
        // The key click itself lasts as long as the song, because the shortcut's handler plays it
        // to the end before returning.
        const double took = SecondsOf([] { QTest::keyClick(WindowOf(*book.part3), Qt::Key_F10); });
        QVERIFY2(took >= 0.9 && took < 3.0, qPrintable(QString::number(took)));
        QVERIFY(!Covered());
        // F10 is also the usual key for entering a menu bar, so this checks that the shortcut took
        // it instead.
        QVERIFY(!QApplication::activePopupWidget());
    }

    void quitting_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("close box") << 1;
    }
    // The button and the window's close box must end in the same state: the application marked as
    // terminated.
    void quitting() {
        QFETCH(int, how);
        Start();
        book.part2->Show();
        if (how == 0)
            book.main->BitBtn1->Click();
        else
            WindowOf(*book.main)->close();
        QVERIFY(Application->Terminated());
        QVERIFY(book.part2->Visible());  // every other window as it was
    }
};

// The class is declared in a source file, so the moc output has to be included here, after its
// full definition.
BOOK_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
