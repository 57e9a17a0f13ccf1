// Reading the book: palettes, the contents window with its hidden letter,
// and the fifteen opening commands.
#include <QColor>
#include <cmath>

#include "reading/about_window.h"
#include "reading/contents_window.h"
#include "reading/opening.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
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
        book.main->Show();
        book.main->BitBtn2->Click();  // no title song here: returns at once
    }

  private slots:
    void init() { CreateBook(); }
    void cleanup() { DestroyBook(); }

    void paletteEntries() {
        QCOMPARE(PaletteEntry(*book.palette1, 14)->Caption(), String("서          시"));
        QCOMPARE(PaletteEntry(*book.palette1, 14)->Top(), 15);
        QCOMPARE(PaletteEntry(*book.palette1, 7)->Top(),
                 184);  // part 1's lower rows sit a pixel lower
        QCOMPARE(PaletteEntry(*book.palette2, 7)->Top(), 159);
        QCOMPARE(PaletteEntry(*book.lettersPalette, 11)->Caption(), String("낙     서 7"));
        QCOMPARE(PaletteEntry(*book.lettersPalette, 11)->Top(), 231);
        QCOMPARE(PaletteEntry(*book.lettersPalette, 10)->Top(), 255);
        QCOMPARE(PaletteEntry(*book.palette4, 2)->Color(), clWhite);
        QCOMPARE(PaletteEntry(*book.palette2, 5)->Font().Height, -11);  // the window's font
        QCOMPARE(PaletteEntry(*book.palette2, 6)->Font().Color, clNavy);
        for (int s = 0; s < 5; ++s)
            for (int n = 1; n <= 14; ++n) QVERIFY(!PaletteEntry(*Palette(s), n)->Checked());
        QVERIFY(!dynamic_cast<TControl*>(book.palette1->FindComponent("Panel3"))->Enabled());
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
        QVERIFY(book.contents->Visible());
        QCOMPARE(QApplication::activeWindow(), WindowOf(*book.contents));
        // The palette stays; nothing else opens.
        QCOMPARE(CaptureBookState().Visible().size(), std::size_t(3));
    }

    // Reopening a section keeps the check; clicking it again shows nothing new.
    void theCheckedEntryIsInert() {
        book.palette2->Show();
        ClickOn(PaletteEntry(*book.palette2, 5), 10, 10);
        QCOMPARE(Slots("Form2"), std::vector<int>{6});
        book.contents->Button3->Click();  // part 2 from the contents window: its cover
        QCOMPARE(Slots("Form2"), std::vector<int>{1});
        QCOMPARE(Checked(book.palette2), 5);
        ClickOn(PaletteEntry(*book.palette2, 5), 10, 10);
        QCOMPARE(Slots("Form2"), std::vector<int>{1});
        ClickOn(PaletteEntry(*book.palette2, 6), 10, 10);
        QCOMPARE(Slots("Form2"), std::vector<int>{7});
    }

    void palettesAreIndependentAndKeepTheirChecks() {
        book.palette1->Show();
        book.palette3->Show();
        ClickOn(PaletteEntry(*book.palette1, 3), 10, 10);
        ClickOn(PaletteEntry(*book.palette3, 9), 10, 10);
        QCOMPARE(Checked(book.palette1), 3);
        QCOMPARE(Checked(book.palette3), 9);
        book.palette1->Close();
        book.palette1->Show();
        QCOMPARE(Checked(book.palette1), 3);
    }

    // The arrow keys move the check down the column and turn the page.
    void arrowKeysTurnPages() {
        book.palette4->Show();
        ClickOn(PaletteEntry(*book.palette4, 4), 10, 10);
        QVERIFY(Activate(book.palette4));
        QTRY_VERIFY(WidgetOf(*PaletteEntry(*book.palette4, 4))->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(Checked(book.palette4), 5);
        QCOMPARE(Slots("Form4"), std::vector<int>{7});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(Checked(book.palette4), 3);
        QCOMPARE(Slots("Form4"), std::vector<int>{5});
    }

    // Every arrow key moves to the neighbouring row and shows its page, with
    // or without a checked entry: Left and Up back, Right and Down on, round
    // from the last row to the first and back, as the classic platform's
    // radio groups wrap; Home and End to the first and the last row. Rows go
    // by their place: part 1's top row is last in its tab order, the
    // letters' rows 10 and 11 are in the tab order the other way round.
    void arrowKeysMoveToTheNeighbouringRow_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("part 1, Down from the first row") << 0 << 1 << int(Qt::Key_Down) << 2;
        QTest::newRow("part 1, Right") << 0 << 5 << int(Qt::Key_Right) << 6;
        QTest::newRow("part 1, Up") << 0 << 5 << int(Qt::Key_Up) << 4;
        QTest::newRow("part 1, Left") << 0 << 5 << int(Qt::Key_Left) << 4;
        QTest::newRow("part 1, Down from the last row") << 0 << 14 << int(Qt::Key_Down) << 1;
        QTest::newRow("part 1, Up from the first row") << 0 << 1 << int(Qt::Key_Up) << 14;
        QTest::newRow("part 1, Home") << 0 << 9 << int(Qt::Key_Home) << 1;
        QTest::newRow("part 1, End") << 0 << 3 << int(Qt::Key_End) << 14;
        QTest::newRow("part 3, Right from the last row") << 2 << 14 << int(Qt::Key_Right) << 1;
        QTest::newRow("letters, row 9 to 10") << 4 << 9 << int(Qt::Key_Down) << 10;
        QTest::newRow("letters, row 10 to 11") << 4 << 10 << int(Qt::Key_Down) << 11;
        QTest::newRow("letters, row 11 to 12") << 4 << 11 << int(Qt::Key_Down) << 12;
        QTest::newRow("letters, row 11 back to 10") << 4 << 11 << int(Qt::Key_Up) << 10;
    }
    void arrowKeysMoveToTheNeighbouringRow() {
        QFETCH(int, section);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        const PaletteRows& rows = kPalettes[section];
        TForm* palette = Palette(section);
        // As a section is read: its page window and the contents window open
        // beside the palette.
        Application->FindForm(rows.window)->Show();
        book.contents->Show();
        palette->Show();
        QVERIFY(Activate(palette));
        TRadioButton* start = PaletteEntry(*palette, rows.entries[from - 1]);
        start->SetFocus();  // the keyboard on it, nothing checked
        QTRY_VERIFY(start->Focused());
        QCOMPARE(Checked(palette), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(Checked(palette), rows.entries[to - 1]);
        QVERIFY(PaletteEntry(*palette, rows.entries[to - 1])->Focused());
        QCOMPARE(Slots(rows.window), std::vector<int>{rows.shows[to - 1]});
    }

    // The whole coloured row takes the pointer, not only the mark and the
    // caption: part 2's "직설법", clicked three pixels from its right end.
    void aRowTakesTheClickAcrossItsWidth() {
        book.palette2->Show();
        TRadioButton* e = PaletteEntry(*book.palette2, 9);
        QCOMPARE(e->Caption(), String("직설법"));
        QCOMPARE(e->Width(), 85);
        ClickOn(e, 85 - 3, 12);
        QVERIFY(e->Checked());
        QCOMPARE(Slots("Form2"), std::vector<int>{10});
    }

    // The focus mark stands out from the row it lies on by at least 3:1
    // (WCAG's contrast for a focus indicator), on every colour of row.
    void theFocusMarkStandsOutFromItsRow_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QColor>("ground");
        QTest::newRow("part 1, grey row") << 0 << 1 << QColor(128, 128, 128);
        QTest::newRow("part 1, silver row") << 0 << 2 << QColor(192, 192, 192);
        QTest::newRow("part 4, white row") << 3 << 2 << QColor(255, 255, 255);
        QTest::newRow("part 2, silver row in the window's font") << 1 << 9 << QColor(192, 192, 192);
    }
    void theFocusMarkStandsOutFromItsRow() {
        QFETCH(int, section);
        QFETCH(int, entry);
        QFETCH(QColor, ground);
        TForm* palette = Palette(section);
        palette->Show();
        QVERIFY(Activate(palette));
        TRadioButton* e = PaletteEntry(*palette, entry);
        TRadioButton* other = PaletteEntry(*palette, entry == 1 ? 2 : 1);
        other->SetFocus();
        QTRY_VERIFY(other->Focused());
        const QImage plain = WidgetOf(*e)->grab().toImage();
        e->SetFocus();
        QTRY_VERIFY(e->Focused());
        const QImage marked = WidgetOf(*e)->grab().toImage();
        QCOMPARE(plain.pixelColor(plain.width() - 2, 1), ground);
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) {
                v /= 255;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        auto contrast = [&](const QColor& a, const QColor& b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        int mark = 0;
        double weakest = 21;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x)
                if (marked.pixel(x, y) != plain.pixel(x, y) && plain.pixelColor(x, y) == ground) {
                    ++mark;
                    weakest = std::min(weakest, contrast(marked.pixelColor(x, y), ground));
                }
        QVERIFY2(mark >= 40, qPrintable(QString::number(mark)));
        QVERIFY2(weakest >= 3.0, qPrintable(QString::number(weakest)));
    }

    void aClosedPageWindowComesBackWhereItWas() {
        book.palette3->Show();
        ClickOn(PaletteEntry(*book.palette3, 2), 10, 10);
        book.part3->SetLeft(11);
        book.part3->Close();
        book.contents->Close();
        ClickOn(PaletteEntry(*book.palette3, 3), 10, 10);
        QVERIFY(book.part3->Visible() && book.contents->Visible());
        QCOMPARE(book.part3->Left(), 11);
        // Never docked: the contents window at its stored place.
        QCOMPARE(book.contents->Left(), 244);
    }

    void contentsWindowLayoutAndTabCycle() {
        QCOMPARE(Stack(book.contents), (std::vector<std::string>{"Button1", "Panel1", "Button2"}));
        QVERIFY(!book.contents->Button1->Enabled());
        book.contents->Show();
        QVERIFY(Activate(book.contents));
        WidgetOf(*book.contents->Button2)->setFocus();
        std::vector<std::string> cycle;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            cycle.push_back(ControlOf(QApplication::focusWidget())->Name());
        }
        QCOMPARE(cycle, (std::vector<std::string>{"Button3", "Button4", "Button5", "Button6",
                                                  "Button7", "Button8", "Button2"}));
        // Panel3 and the bevel do nothing; Panel2 unlocks the letter.
        ClickOn(book.contents->Panel3, 10, 3);
        ClickOn(book.contents->Bevel1, 5, 100);
        QVERIFY(!book.contents->Button1->Enabled());
        ClickOn(book.contents->Panel2, 50, 3);
        QVERIFY(book.contents->Button1->Enabled());
        QCOMPARE(Stack(book.contents).front(), std::string("Button1"));  // still under the panel
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), WidgetOf(*book.contents->Button1));
    }

    void theHiddenLetter_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void theHiddenLetter() {
        QFETCH(int, key);
        book.contents->Show();
        QVERIFY(Activate(book.contents));
        book.contents->Panel2Click(nullptr);
        WidgetOf(*book.contents->Button1)->setFocus();
        QTest::keyClick(WidgetOf(*book.contents->Button1), Qt::Key(key));
        QTRY_VERIFY(book.about->Visible());
        QCOMPARE(book.about->Panel2->Align(), alClient);
        QCOMPARE(Stack(book.about->Panel1).back(), std::string("Panel2"));
        QCOMPARE(book.about->Panel2->BoundsRect(),
                 (TRect{1, 1, book.about->Panel1->Width() - 1, book.about->Panel1->Height() - 1}));
        // It stays: the goodbye shows the dashes too.
        book.main->N14Click(nullptr);
        QVERIFY(book.about->Visible());
        QCOMPARE(Stack(book.about->Panel1).back(), std::string("Panel2"));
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
        book.palette3->Show();
        ClickOn(PaletteEntry(*book.palette3, 4), 10, 10);
        book.help->Show();
        auto run = [&] {
            const std::string c = command.toStdString();
            if (c.starts_with("Button")) {
                dynamic_cast<TButton*>(book.contents->FindComponent(c))->Click();
            } else {
                // Menu commands come after the covering step.
                auto* item = dynamic_cast<TMenuItem*>(book.main->FindComponent(c));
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
        QCOMPARE(Checked(book.palette3), 4);  // checks untouched
        QCOMPARE(book.part1->Panel1->Color(), window == "Form1" ? clBlack : clSilver);
        // Twice is once (part 1 from the menu aside, which docks before centring).
        run();
        const BookState again = CaptureBookState();
        if (command != "N11") QCOMPARE(again.Text(), b.Text());
    }

    void menuPartCommandsDockBothWindows() {
        OpenBook();
        book.main->N31->ClickPath();
        QCOMPARE(book.contents->Left(), book.main->Left());
        QCOMPARE(book.contents->Top(), book.part3->Top());
        QCOMPARE(book.contents->Height(), book.part3->Height());
        QCOMPARE(book.palette3->Left(), book.main->Width() - book.palette3->Width() - 5);
        QCOMPARE(book.palette3->Top(), book.part3->Top());
        QCOMPARE(book.palette3->Height(), book.part3->Height());
    }

    // Part 1 from the menu docks the contents window before the page
    // window is centred: never shown, that is part 1's stored top.
    void part1FromTheMenuDocksBeforeCentring() {
        book.main->Show();
        book.main->N11->ClickPath();
        QCOMPARE(book.contents->Top(), 186);
        QCOMPARE(book.part1->Top(), (768 - book.part1->Height()) / 2);
        QCOMPARE(book.palette1->Top(), book.part1->Top());
    }

    void lettersCommandsDockByTheirReference() {
        book.main->Show();
        book.contents->SetTop(50);
        book.contents->SetHeight(300);
        book.contents->Close();
        book.main->n8->ClickPath();  // by the hidden contents window's last place
        QCOMPARE(book.lettersPalette->Top(), 50);
        QCOMPARE(book.lettersPalette->Height(), 300);
        QVERIFY(!book.contents->Visible());
        book.part1->SetTop(77);
        book.main->n10->ClickPath();  // by part 1's last place, hidden as it is
        QCOMPARE(book.lettersPalette->Top(), 77);
        QCOMPARE(book.contents->Top(), 77);
        QCOMPARE(book.contents->Left(), book.main->Left() + 1);
        QVERIFY(book.contents->Visible());
    }

    void prefaceCommandsLeaveTheLettersPaletteAlone() {
        book.main->Show();
        book.main->n7->ClickPath();
        QVERIFY(!book.lettersPalette->Visible());
        book.lettersPalette->Show();
        book.contents->Button6->Click();
        QVERIFY(book.lettersPalette->Visible());
        book.contents->Button8->Click();
        QVERIFY(book.lettersPalette->Visible());
    }

    // While the cover is covered, the main window holds only buttons nobody
    // can see: whenever it gets the keyboard back (a window closed above it,
    // its menu put away) the keyboard goes on to the shown palette, at its
    // checked entry or else the first in its tab order. Once the book is
    // closed the cover keeps it.
    void theCoveredCoverPassesTheKeyboardOn_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("focused");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing chosen") << 0 << 1 << false;
        QTest::newRow("an entry chosen") << 6 << 6 << false;
        QTest::newRow("the book closed") << 0 << 0 << true;
    }
    void theCoveredCoverPassesTheKeyboardOn() {
        QFETCH(int, chosen);
        QFETCH(int, focused);
        QFETCH(bool, closed);
        OpenBook();
        book.dedication->Close();
        if (chosen) ClickOn(PaletteEntry(*book.palette1, chosen), 10, 10);
        if (closed) book.main->N14->ClickPath();
        book.help->Show();
        QVERIFY(Activate(book.help));
        book.help->Close();
        // The window manager gives the keyboard to the main window.
        WindowOf(*book.main)->activateWindow();
        if (!focused) {
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() != nullptr; }));
            QTest::qWait(50);
            QCOMPARE(QApplication::activeWindow(), WindowOf(*book.main));
            return;
        }
        QTRY_COMPARE(QApplication::activeWindow(), WindowOf(*book.palette1));
        QTRY_VERIFY(PaletteEntry(*book.palette1, focused)->Focused());
    }

    // A section shown without its palette leaves the keyboard with the
    // contents window, not with the page window, which has nothing it can
    // reach; with the palette shown, the palette keeps it.
    void aSectionWithoutItsPaletteLeavesTheKeyboardWithTheContents_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("paletteShown");
        QTest::newRow("n7") << "n7" << false;
        QTest::newRow("Button6") << "Button6" << false;
        QTest::newRow("Button8") << "Button8" << false;
        QTest::newRow("Button6, palette shown") << "Button6" << true;
    }
    void aSectionWithoutItsPaletteLeavesTheKeyboardWithTheContents() {
        QFETCH(QString, command);
        QFETCH(bool, paletteShown);
        OpenBook();
        book.dedication->Close();
        if (paletteShown) book.main->n9->ClickPath();
        TForm* keeper = paletteShown ? book.lettersPalette.AsForm() : book.contents.AsForm();
        QVERIFY(Activate(paletteShown ? keeper : book.contents.AsForm()));
        const std::string c = command.toStdString();
        if (c.starts_with("Button"))
            dynamic_cast<TButton*>(book.contents->FindComponent(c))->Click();
        else
            dynamic_cast<TMenuItem*>(book.main->FindComponent(c))->ClickPath();
        QVERIFY(book.letters->Visible());
        QTRY_COMPARE(QApplication::activeWindow(), WindowOf(*keeper));
        // And stays there.
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), WindowOf(*keeper));
    }

    // F6 takes the keyboard from a palette (or a page window) to the contents
    // window, and from there back to the palette; the dedication still
    // closes on it like on any key.
    void theContentsKey() {
        OpenBook();
        QVERIFY(Activate(book.dedication));
        QTest::keyClick(WindowOf(*book.dedication), Qt::Key_F6);
        QVERIFY(!book.dedication->Visible());
        QVERIFY(Activate(book.palette1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::activeWindow(), WindowOf(*book.contents));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::activeWindow(), WindowOf(*book.palette1));
    }
};

BOOK_TEST_MAIN(TestReading)
#include "test_reading.moc"
