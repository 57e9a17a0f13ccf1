// The about, help and dedication windows: what closes them and what not.
#include <set>
#include <sstream>

#include "reading/about_window.h"
#include "reading/page_windows.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/test_main.h"
#include "support/ui.h"

class TestSmallWindows : public QObject {
    Q_OBJECT

    void ShowDedication() {
        book.main->Show();
        book.part1->Show();
        book.dedication->Show();
        QVERIFY(Activate(book.dedication));
        // Away from every strip, over the picture.
        MoveTo(book.dedication->Image1, book.dedication->Image1->Width() / 2,
               book.dedication->Image1->Height() / 2);
        QVERIFY(book.dedication->Visible());
    }

  private slots:
    void init() { CreateBook(); }
    void cleanup() { DestroyBook(); }

    // The help page lists every menu with its Alt key and every command
    // with its shortcut, as the menu has them, and nothing the menu lacks.
    void helpPageListsTheMenusShortcuts() {
        const String help = book.help->Image1->Picture().Text();
        QVERIFY(!help.empty());
        const auto squeezed = [](String s) {
            std::erase(s, ' ');
            return s;
        };
        // Written out here rather than taken from the platform's own
        // formatting: Ctrl is 0x4000, F1..F12 are 0x70..0x7B, letters their
        // capitals.
        const auto keyName = [](int shortCut) {
            const int key = shortCut & 0xFF;
            const String name = key >= 0x70 && key <= 0x7B ? "F" + std::to_string(key - 0x6F)
                                                           : String(1, char(key));
            return (shortCut & 0x4000 ? "Ctrl+" : "") + name;
        };
        std::set<String> fromMenu;
        for (TMenuItem* bar : book.main->MainMenu1->Items()->Items()) {
            const String caption = bar->Caption();
            const auto amp = caption.find('&');
            QVERIFY2(amp != String::npos, caption.c_str());
            fromMenu.insert(squeezed(caption.substr(amp + 2)) + " (Alt+" + caption[amp + 1] + ")");
            for (TMenuItem* item : bar->Items())
                if (item->ShortCut())
                    fromMenu.insert(squeezed(item->Caption()) + ":" + keyName(item->ShortCut()));
        }
        std::set<String> fromHelp;
        std::istringstream lines(help);
        for (String line; std::getline(lines, line);) {
            if (line.ends_with(")") && line.find(" (Alt+") != String::npos) {
                const auto open = line.find(" (Alt+");
                fromHelp.insert(squeezed(line.substr(0, open)) + line.substr(open));
            } else if (const auto colon = line.rfind(": "); colon != String::npos) {
                fromHelp.insert(squeezed(line.substr(0, colon)) + ":" + line.substr(colon + 2));
            }
        }
        String differs;
        for (const String& h : fromHelp)
            if (!fromMenu.contains(h)) differs += "help only: " + h + "\n";
        for (const String& m : fromMenu)
            if (!fromHelp.contains(m)) differs += "menu only: " + m + "\n";
        QVERIFY2(differs.empty(), differs.c_str());
        QCOMPARE(fromMenu.size(), std::size_t(4 + 16));
    }

    void aboutClosesOnlyAtItsEdge() {
        book.about->Show();
        MoveTo(book.about->Panel1, 200, 80);  // over the bevel and the lines
        MoveTo(book.about->Panel1, 30, 40);
        MoveTo(book.about->Panel5, 10, 10);
        QVERIFY(book.about->Visible());
        MoveTo(book.about->Panel1, 0, 60);
        QVERIFY(!book.about->Visible());
        // With the hidden letter spread over it, the edge still closes it.
        book.about->Panel2->SetAlign(alClient);
        book.about->Panel2->BringToFront();
        book.about->Show();
        MoveTo(book.about->Panel1, 100, 60);
        QVERIFY(book.about->Visible());
        MoveTo(book.about->Panel1, book.about->Panel1->Width() - 1, 60);
        QVERIFY(!book.about->Visible());
    }

    void aboutLayout() {
        QCOMPARE(book.about->Panel1->Caption(),
                 String("    누구나 자유롭게 보고 사용할 수 있습니다"));
        QCOMPARE(book.about->Panel2->Caption(), String(116, '-'));
        QCOMPARE(book.about->Panel3->Caption(), String(170, '-'));
        QCOMPARE(book.about->Panel5->Caption(), String("별무리 정원     *      버슬 시집"));
        // The imprint lies between the message frame and the lower rule.
        QVERIFY(book.about->Panel4->Top() >=
                book.about->Bevel2->Top() + book.about->Bevel2->Height());
        QVERIFY(book.about->Panel4->Top() + book.about->Panel4->Height() <=
                book.about->Panel3->Top());
    }

    // Picture, top band and dedication line leave it open.
    void dedicationIgnoresThePictureAndBands() {
        ShowDedication();
        MoveTo(book.dedication->Image1, 150, 120);
        MoveTo(book.dedication->Panel2, 150, 10);
        MoveTo(book.dedication->Panel1, 100, 10);
        ClickOn(book.dedication->Image1, 160, 130);
        QVERIFY(book.dedication->Visible());
        QCOMPARE(book.part1->Panel1->Color(), clSilver);
    }

    void dedicationStripsCloseAndDarkenPart1_data() {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<bool>("press");
        QTest::newRow("left strip, inner half") << "Panel3" << false;
        QTest::newRow("left strip, outer half") << "Panel4" << false;
        QTest::newRow("right strip, inner half") << "Panel5" << false;
        QTest::newRow("right strip, outer half") << "Panel6" << false;
        QTest::newRow("press on the outer left half") << "Panel4" << true;
    }
    void dedicationStripsCloseAndDarkenPart1() {
        QFETCH(QString, strip);
        QFETCH(bool, press);
        ShowDedication();
        auto* c = dynamic_cast<TControl*>(book.dedication->FindComponent(strip.toStdString()));
        // A point of the strip's own face, not covered by its child.
        const int x = strip == "Panel3" ? c->Width() - 4 : strip == "Panel5" ? 4 : c->Width() / 2;
        if (press)
            PressOn(c, x, 120);  // the pointer is already there: no move first
        else
            MoveTo(c, x, 120);
        QVERIFY(!book.dedication->Visible());
        QCOMPARE(book.part1->Panel1->Color(), clBlack);
    }

    void pressOnOtherStripsDoesNothing() {
        ShowDedication();
        QTest::mousePress(
            WindowOf(*book.dedication)->windowHandle(), Qt::LeftButton, {},
            WindowPoint(book.dedication->Image1, book.dedication->Image1->Width() / 2, 100));
        QTest::mouseRelease(
            WindowOf(*book.dedication)->windowHandle(), Qt::LeftButton, {},
            WindowPoint(book.dedication->Image1, book.dedication->Image1->Width() / 2, 100));
        QVERIFY(book.dedication->Visible());
    }

    void dedicationKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("arrow") << int(Qt::Key_Down) << 0 << true;
        QTest::newRow("letter") << int(Qt::Key_K) << 0 << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << false;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
    }
    void dedicationKeys() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, closes);
        ShowDedication();
        QTest::keyClick(WindowOf(*book.dedication), Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(!book.dedication->Visible(), closes);
        QCOMPARE(book.part1->Panel1->Color(), clSilver);
    }

    // A menu shortcut runs its command instead.
    void dedicationLetsShortcutsThrough() {
        ShowDedication();
        QTest::keyClick(WindowOf(*book.dedication), Qt::Key_F2);
        QVERIFY(book.about->Visible());
    }

    // A press where the pointer already rests: of the four strips only the
    // outer left half answers a press; the others wait for a move.
    void dedicationStripPresses_data() {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<bool>("closes");
        QTest::newRow("left strip, inner half") << "Panel3" << false;
        QTest::newRow("left strip, outer half") << "Panel4" << true;
        QTest::newRow("right strip, inner half") << "Panel5" << false;
        QTest::newRow("right strip, outer half") << "Panel6" << false;
    }
    void dedicationStripPresses() {
        QFETCH(QString, strip);
        QFETCH(bool, closes);
        ShowDedication();
        auto* c = dynamic_cast<TControl*>(book.dedication->FindComponent(strip.toStdString()));
        QVERIFY(c);
        const int x = strip == "Panel3" ? c->Width() - 4 : strip == "Panel5" ? 4 : c->Width() / 2;
        QWindow* dedication = WindowOf(*book.dedication)->windowHandle();
        const QPoint at = WindowPoint(c, x, 120);
        // The pointer comes to rest there over part 1 beneath, so the press
        // is the first the strip hears of it (a press elsewhere would bring
        // a move first).
        QWidget* below = WindowOf(*book.part1);
        const QPoint global = WindowOf(*book.dedication)->mapToGlobal(at);
        QVERIFY(below->geometry().contains(global));
        QTest::mouseMove(below->windowHandle(), below->mapFromGlobal(global));
        QVERIFY(book.dedication->Visible());
        QTest::mousePress(dedication, Qt::LeftButton, {}, at);
        QCOMPARE(!book.dedication->Visible(), closes);
        QCOMPARE(book.part1->Panel1->Color(), closes ? clBlack : clSilver);
        QTest::mouseRelease(dedication, Qt::LeftButton, {}, at);
        QCOMPARE(!book.dedication->Visible(), closes);
    }

    // The menu shortcuts that open no section run their command and leave
    // the dedication up.
    void dedicationStaysUpOnShortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opens");
        QTest::newRow("F1, help") << int(Qt::Key_F1) << "form16";
        QTest::newRow("F2, about") << int(Qt::Key_F2) << "Form14";
    }
    void dedicationStaysUpOnShortcuts() {
        QFETCH(int, key);
        QFETCH(QString, opens);
        ShowDedication();
        QTest::keyClick(WindowOf(*book.dedication), Qt::Key(key));
        QVERIFY(Application->FindForm(opens.toStdString())->Visible());
        QVERIFY(book.dedication->Visible());
        QCOMPARE(book.part1->Panel1->Color(), clSilver);
    }

    void dedicationCloseBoxKeepsTheBackdrop() {
        ShowDedication();
        WindowOf(*book.dedication)->close();
        QVERIFY(!book.dedication->Visible());
        QCOMPARE(book.part1->Panel1->Color(), clSilver);
    }

    void dedicationLayout() {
        QVERIFY(!book.dedication->Image3->Visible());
        for (TTimer* t : {book.dedication->Timer1, book.dedication->Timer2, book.dedication->Timer3,
                          book.dedication->Timer4})
            QVERIFY(!t->Enabled());
        QCOMPARE(book.dedication->Panel1->Caption(), String("들꽃마루모든걸음위에드립니다"));
        // The frame bevel is the last picture-like control: it lies above the picture.
        QCOMPARE(book.dedication->GraphicControls().back(),
                 static_cast<TControl*>(book.dedication->Bevel3));
    }

    // What of the two pictures shows between the strips, the top band and the
    // dedication line at 96 dpi (the layout's 160-dpi bounds times 13/20) is
    // a whole composition: a ring along the edges of each shown part is bare
    // ground, so nothing is cut there, and there is something to read inside.
    void dedicationShowsWhole_data() {
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QRect>("covered");
        QTest::addColumn<int>("ring");
        QTest::addColumn<double>("minInkWidth");
        // Image1 from the left strip's right edge (21) to the right strip
        // (213), from the top band's bottom (21) to the dedication line (162);
        // Image2 sits in its lower right corner.
        QTest::newRow("dedication picture")
            << QRect(QPoint(21, 21), QPoint(212, 161)) << QRect(QPoint(163, 145), QPoint(208, 161))
            << 4 << 0.6;
        // Image2 at (163, 145), 46 wide, down to the dedication line.
        QTest::newRow("small picture")
            << QRect(QPoint(163, 145), QPoint(208, 161)) << QRect() << 2 << 0.5;
    }
    void dedicationShowsWhole() {
        QFETCH(QRect, shown);
        QFETCH(QRect, covered);
        QFETCH(int, ring);
        QFETCH(double, minInkWidth);
        book.dedication->Show();
        QCOMPARE(book.dedication->ClientWidth(), 233);
        const QImage shot = WidgetOf(*book.dedication)->grab().toImage();
        const QRgb ground = shot.pixel(shown.topLeft() + QPoint(ring, ring));
        QRect ink;
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            for (int x = shown.left(); x <= shown.right(); ++x) {
                if (covered.contains(x, y) || shot.pixel(x, y) == ground) continue;
                const QRect inner = shown.adjusted(ring, ring, -ring, -ring);
                if (!inner.contains(x, y))
                    QFAIL(qPrintable(QStringLiteral("ink at the shown edge, %1,%2").arg(x).arg(y)));
                ink |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(ink.width() >= minInkWidth * shown.width(), "too little to read");
    }

    // Five bevels on one rectangle: the last, a lowered box, is what shows.
    void helpWindowFrame() {
        book.help->Show();
        const QImage shot = WidgetOf(*book.help)->grab().toImage();
        QCOMPARE(shot.pixel(0, 0), qRgb(128, 128, 128));
        QCOMPARE(shot.pixel(shot.width() - 1, shot.height() - 1), qRgb(255, 255, 255));
        QCOMPARE(book.help->Image1->Picture().Width(), 425);
        QVERIFY(book.help->Image1->Center());
    }

    // Each is centred when first shown and stays where it was left.
    void centredOnceThenWhereLeft() {
        for (TForm* f : {static_cast<TForm*>(book.about), static_cast<TForm*>(book.dedication),
                         static_cast<TForm*>(book.help)}) {
            f->Show();
            QCOMPARE(f->Left(), (1024 - f->Width()) / 2);
            f->SetLeft(7);
            f->Close();
            f->Show();
            QCOMPARE(f->Left(), 7);
        }
    }
};

BOOK_TEST_MAIN(TestSmallWindows)
#include "test_small_windows.moc"
