// Reading the book: palettes, the contents window with its hidden letter,
// and the fifteen opening commands.
#include "app/registry.h"
#include "reading/contents_window.h"
#include "reading/opening.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"
#include "shell/about_window.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/test_main.h"
#include "support/ui.h"

namespace {

// Each palette's entries from its top row down, and the slot each shows,
// written out here rather than read from the catalogue the handlers use.
struct PaletteRows {
    const char* palette;
    const char* window;
    int entries[14];
    int shows[14];
};
constexpr PaletteRows kPalettes[] = {
    {"Form8",
     "Form1",
     {14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
     {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"Form10",
     "Form2",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
     {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"Form11",
     "Form3",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
     {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"Form12",
     "Form4",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
     {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    // Rows 10 and 11 hold RadioButton11 and RadioButton10, in that order.
    {"Form13",
     "Form6",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12, 13, 14},
     {12, 13, 11, 8, 9, 6, 7, 4, 3, 2, 5, 10, 15, 16}},
};

TForm* Palette(int section) {
    return Application->FindForm(kPalettes[section].palette);
}
// Rows are 24 pixels apart from 15; part 1's from row 8 on one lower.
int RowTop(const char* palette, int row) {
    return 15 + 24 * (row - 1) + (String(palette) == "Form8" && row >= 8);
}
std::vector<int> Slots(std::string_view window) {
    return CaptureBookState().windows.at(std::string(window)).visibleSlots;
}
// The checked entry of a palette, 0 for none.
int Checked(TForm* palette) {
    for (int n = 1; n <= 14; ++n)
        if (PaletteEntry(*palette, n)->Checked()) return n;
    return 0;
}

}  // namespace

class TestReading : public QObject {
    Q_OBJECT

    void OpenBook() {
        Form5->Show();
        Form5->BitBtn2->Click();  // no title song here: returns at once
    }

  private slots:
    void init() { CreateBook(); }
    void cleanup() { DestroyBook(); }

    void paletteEntries() {
        QCOMPARE(PaletteEntry(*Form8, 14)->Caption(), String("서          시"));
        QCOMPARE(PaletteEntry(*Form8, 14)->Top(), 15);
        QCOMPARE(PaletteEntry(*Form8, 7)->Top(), 184);  // part 1's lower rows sit a pixel lower
        QCOMPARE(PaletteEntry(*Form10, 7)->Top(), 159);
        QCOMPARE(PaletteEntry(*Form13, 11)->Caption(), String("낙     서 7"));
        QCOMPARE(PaletteEntry(*Form13, 11)->Top(), 231);
        QCOMPARE(PaletteEntry(*Form13, 10)->Top(), 255);
        QCOMPARE(PaletteEntry(*Form12, 2)->Color(), clWhite);
        QCOMPARE(PaletteEntry(*Form10, 5)->Font().Height, -11);  // the window's font
        QCOMPARE(PaletteEntry(*Form10, 6)->Font().Color, clNavy);
        for (int s = 0; s < 5; ++s)
            for (int n = 1; n <= 14; ++n) QVERIFY(!PaletteEntry(*Palette(s), n)->Checked());
        QVERIFY(!dynamic_cast<TControl*>(Form8->FindComponent("Panel3"))->Enabled());
    }

    // Every row of every palette, clicked where it lies: its page alone, the
    // window and the contents window shown.
    void choosingAnEntryShowsItsPage_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("slot");
        for (const PaletteRows& p : kPalettes)
            for (int row = 1; row <= 14; ++row)
                QTest::addRow("%s row %d", p.palette, row)
                    << QString(p.palette) << QString(p.window) << row << p.entries[row - 1]
                    << p.shows[row - 1];
    }
    void choosingAnEntryShowsItsPage() {
        QFETCH(QString, palette);
        QFETCH(QString, window);
        QFETCH(int, row);
        QFETCH(int, entry);
        QFETCH(int, slot);
        TForm* p = Application->FindForm(palette.toStdString());
        p->Show();
        TRadioButton* e = PaletteEntry(*p, entry);
        const int top = RowTop(qPrintable(palette), row);
        QCOMPARE(e->Top(), top);
        ClickOn(p, e->Left() + 12, top + e->Height() / 2);
        QVERIFY(e->Checked());
        QCOMPARE(Slots(window.toStdString()), std::vector<int>{slot});
        QVERIFY(Application->FindForm(window.toStdString())->Visible());
        QVERIFY(Form7->Visible());
        QCOMPARE(QApplication::activeWindow(), Form7->Window());
        // The palette stays; nothing else opens.
        QCOMPARE(CaptureBookState().Visible().size(), std::size_t(3));
    }

    // Reopening a section keeps the check; clicking it again shows nothing new.
    void theCheckedEntryIsInert() {
        Form10->Show();
        ClickOn(PaletteEntry(*Form10, 5), 10, 10);
        QCOMPARE(Slots("Form2"), std::vector<int>{6});
        Form7->Button3->Click();  // part 2 from the contents window: its cover
        QCOMPARE(Slots("Form2"), std::vector<int>{1});
        QCOMPARE(Checked(Form10), 5);
        ClickOn(PaletteEntry(*Form10, 5), 10, 10);
        QCOMPARE(Slots("Form2"), std::vector<int>{1});
        ClickOn(PaletteEntry(*Form10, 6), 10, 10);
        QCOMPARE(Slots("Form2"), std::vector<int>{7});
    }

    void palettesAreIndependentAndKeepTheirChecks() {
        Form8->Show();
        Form11->Show();
        ClickOn(PaletteEntry(*Form8, 3), 10, 10);
        ClickOn(PaletteEntry(*Form11, 9), 10, 10);
        QCOMPARE(Checked(Form8), 3);
        QCOMPARE(Checked(Form11), 9);
        Form8->Close();
        Form8->Show();
        QCOMPARE(Checked(Form8), 3);
    }

    // The arrow keys move the check down the column and turn the page.
    void arrowKeysTurnPages() {
        Form12->Show();
        ClickOn(PaletteEntry(*Form12, 4), 10, 10);
        QVERIFY(Activate(Form12));
        QTRY_VERIFY(PaletteEntry(*Form12, 4)->Handle()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(Checked(Form12), 5);
        QCOMPARE(Slots("Form4"), std::vector<int>{7});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(Checked(Form12), 3);
        QCOMPARE(Slots("Form4"), std::vector<int>{5});
    }

    void aClosedPageWindowComesBackWhereItWas() {
        Form11->Show();
        ClickOn(PaletteEntry(*Form11, 2), 10, 10);
        Form3->SetLeft(11);
        Form3->Close();
        Form7->Close();
        ClickOn(PaletteEntry(*Form11, 3), 10, 10);
        QVERIFY(Form3->Visible() && Form7->Visible());
        QCOMPARE(Form3->Left(), 11);
        // Never docked: the contents window at its stored place.
        QCOMPARE(Form7->Left(), 244);
    }

    void contentsWindowLayoutAndTabCycle() {
        QCOMPARE(Stack(Form7), (std::vector<std::string>{"Button1", "Panel1", "Button2"}));
        QVERIFY(!Form7->Button1->Enabled());
        Form7->Show();
        QVERIFY(Activate(Form7));
        Form7->Button2->Handle()->setFocus();
        std::vector<std::string> cycle;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            cycle.push_back(ControlOf(QApplication::focusWidget())->Name());
        }
        QCOMPARE(cycle, (std::vector<std::string>{"Button3", "Button4", "Button5", "Button6",
                                                  "Button7", "Button8", "Button2"}));
        // Panel3 and the bevel do nothing; Panel2 unlocks the letter.
        ClickOn(Form7->Panel3, 10, 3);
        ClickOn(Form7->Bevel1, 5, 100);
        QVERIFY(!Form7->Button1->Enabled());
        ClickOn(Form7->Panel2, 50, 3);
        QVERIFY(Form7->Button1->Enabled());
        QCOMPARE(Stack(Form7).front(), std::string("Button1"));  // still under the panel
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form7->Button1->Handle());
    }

    void theHiddenLetter_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void theHiddenLetter() {
        QFETCH(int, key);
        Form7->Show();
        QVERIFY(Activate(Form7));
        Form7->Panel2Click(nullptr);
        Form7->Button1->Handle()->setFocus();
        QTest::keyClick(Form7->Button1->Handle(), Qt::Key(key));
        QTRY_VERIFY(Form14->Visible());
        QCOMPARE(Form14->Panel2->Align(), alClient);
        QCOMPARE(Stack(Form14->Panel1).back(), std::string("Panel2"));
        QCOMPARE(Form14->Panel2->BoundsRect(),
                 (TRect{1, 1, Form14->Panel1->Width() - 1, Form14->Panel1->Height() - 1}));
        // It stays: the goodbye shows the dashes too.
        Form5->N14Click(nullptr);
        QVERIFY(Form14->Visible());
        QCOMPARE(Stack(Form14->Panel1).back(), std::string("Panel2"));
    }

    // Each opening command, from a book opened at part 1 with a page chosen
    // in part 3 and the help window up.
    void openingCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("centred");
        const QStringList menu = {"Form5", "Form7"};
        QTest::newRow("N11") << "N11" << QStringList{"Form1", "Form5", "Form7", "Form8"} << "Form1"
                             << 1 << true;
        QTest::newRow("N21") << "N21" << QStringList{"Form10", "Form2", "Form5", "Form7"} << "Form2"
                             << 1 << true;
        QTest::newRow("N31") << "N31" << QStringList{"Form11", "Form3", "Form5", "Form7"} << "Form3"
                             << 1 << true;
        QTest::newRow("N41") << "N41" << QStringList{"Form12", "Form4", "Form5", "Form7"} << "Form4"
                             << 1 << true;
        QTest::newRow("n7") << "n7" << QStringList{"Form5", "Form6", "Form7"} << "Form6" << 14
                            << false;
        QTest::newRow("n8") << "n8" << QStringList{"Form13", "Form5", "Form6", "Form7"} << "Form6"
                            << 10 << false;
        QTest::newRow("n9") << "n9" << QStringList{"Form13", "Form5", "Form6", "Form7"} << "Form6"
                            << 10 << false;
        QTest::newRow("n10") << "n10" << QStringList{"Form13", "Form5", "Form6", "Form7"} << "Form6"
                             << 16 << false;
        QTest::newRow("Button2") << "Button2" << QStringList{"Form1", "Form5", "Form7", "Form8"}
                                 << "Form1" << 1 << true;
        QTest::newRow("Button3") << "Button3" << QStringList{"Form10", "Form2", "Form5", "Form7"}
                                 << "Form2" << 1 << true;
        QTest::newRow("Button4") << "Button4" << QStringList{"Form11", "Form3", "Form5", "Form7"}
                                 << "Form3" << 1 << true;
        QTest::newRow("Button5") << "Button5" << QStringList{"Form12", "Form4", "Form5", "Form7"}
                                 << "Form4" << 1 << true;
        QTest::newRow("Button6") << "Button6" << QStringList{"Form5", "Form6", "Form7"} << "Form6"
                                 << 14 << false;
        QTest::newRow("Button7") << "Button7" << QStringList{"Form13", "Form5", "Form6", "Form7"}
                                 << "Form6" << 10 << false;
        QTest::newRow("Button8") << "Button8" << QStringList{"Form5", "Form6", "Form7"} << "Form6"
                                 << 16 << false;
    }
    void openingCommands() {
        QFETCH(QString, command);
        QFETCH(QStringList, visible);
        QFETCH(QString, window);
        QFETCH(int, slot);
        QFETCH(bool, centred);
        OpenBook();
        Form11->Show();
        ClickOn(PaletteEntry(*Form11, 4), 10, 10);
        form16->Show();
        auto run = [&] {
            const std::string c = command.toStdString();
            if (c.starts_with("Button")) {
                dynamic_cast<TButton*>(Form7->FindComponent(c))->Click();
            } else {
                // Menu commands come after the covering step.
                auto* item = dynamic_cast<TMenuItem*>(Form5->FindComponent(c));
                item->ClickPath();
            }
        };
        run();
        BookState b = CaptureBookState();
        std::vector<std::string> want;
        for (const QString& v : visible) want.push_back(v.toStdString());
        QCOMPARE(b.Visible(), want);
        const std::vector<int> shown =
            window == "Form4" ? std::vector<int>{1, 2} : std::vector<int>{slot};  // two emblems
        QCOMPARE(b.windows.at(window.toStdString()).visibleSlots, shown);
        TForm* w = Application->FindForm(window.toStdString());
        if (centred) {
            QCOMPARE(w->Left(), (1024 - w->Width()) / 2);
            QCOMPARE(w->Top(), (768 - w->Height()) / 2);
        }
        QCOMPARE(Checked(Form11), 4);  // checks untouched
        QCOMPARE(Form1->Panel1->Color(), window == "Form1" ? clBlack : clSilver);
        // Twice is once (part 1 from the menu aside, which docks before centring).
        run();
        const BookState again = CaptureBookState();
        if (command != "N11") QCOMPARE(again.Text(), b.Text());
    }

    void menuPartCommandsDockBothWindows() {
        OpenBook();
        Form5->N31->ClickPath();
        QCOMPARE(Form7->Left(), Form5->Left());
        QCOMPARE(Form7->Top(), Form3->Top());
        QCOMPARE(Form7->Height(), Form3->Height());
        QCOMPARE(Form11->Left(), Form5->Width() - Form11->Width() - 5);
        QCOMPARE(Form11->Top(), Form3->Top());
        QCOMPARE(Form11->Height(), Form3->Height());
    }

    // Part 1 from the menu docks the contents window before the page
    // window is centred: never shown, that is part 1's stored top.
    void part1FromTheMenuDocksBeforeCentring() {
        Form5->Show();
        Form5->N11->ClickPath();
        QCOMPARE(Form7->Top(), 186);
        QCOMPARE(Form1->Top(), (768 - Form1->Height()) / 2);
        QCOMPARE(Form8->Top(), Form1->Top());
    }

    void lettersCommandsDockByTheirReference() {
        Form5->Show();
        Form7->SetTop(50);
        Form7->SetHeight(300);
        Form7->Close();
        Form5->n8->ClickPath();  // by the hidden contents window's last place
        QCOMPARE(Form13->Top(), 50);
        QCOMPARE(Form13->Height(), 300);
        QVERIFY(!Form7->Visible());
        Form1->SetTop(77);
        Form5->n10->ClickPath();  // by part 1's last place, hidden as it is
        QCOMPARE(Form13->Top(), 77);
        QCOMPARE(Form7->Top(), 77);
        QCOMPARE(Form7->Left(), Form5->Left() + 1);
        QVERIFY(Form7->Visible());
    }

    void prefaceCommandsLeaveTheLettersPaletteAlone() {
        Form5->Show();
        Form5->n7->ClickPath();
        QVERIFY(!Form13->Visible());
        Form13->Show();
        Form7->Button6->Click();
        QVERIFY(Form13->Visible());
        Form7->Button8->Click();
        QVERIFY(Form13->Visible());
    }
};

BOOK_TEST_MAIN(TestReading)
#include "test_reading.moc"
