// The about, help and dedication windows: what closes them and what not.
#include "app/registry.h"
#include "reading/page_windows.h"
#include "shell/about_window.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/test_main.h"
#include "support/ui.h"

class TestSmallWindows : public QObject {
    Q_OBJECT

    void ShowDedication() {
        Form5->Show();
        Form1->Show();
        FORM15->Show();
        QVERIFY(Activate(FORM15));
        // Away from every strip, over the picture.
        MoveTo(FORM15->Image1, FORM15->Image1->Width() / 2, FORM15->Image1->Height() / 2);
        QVERIFY(FORM15->Visible());
    }

  private slots:
    void init() { CreateBook(); }
    void cleanup() { DestroyBook(); }

    void aboutClosesOnlyAtItsEdge() {
        Form14->Show();
        MoveTo(Form14->Panel1, 200, 80);  // over the bevel and the lines
        MoveTo(Form14->Panel1, 30, 40);
        MoveTo(Form14->Panel5, 10, 10);
        QVERIFY(Form14->Visible());
        MoveTo(Form14->Panel1, 0, 60);
        QVERIFY(!Form14->Visible());
        // With the hidden letter spread over it, the edge still closes it.
        Form14->Panel2->SetAlign(alClient);
        Form14->Panel2->BringToFront();
        Form14->Show();
        MoveTo(Form14->Panel1, 100, 60);
        QVERIFY(Form14->Visible());
        MoveTo(Form14->Panel1, Form14->Panel1->Width() - 1, 60);
        QVERIFY(!Form14->Visible());
    }

    void aboutLayout() {
        QCOMPARE(Form14->Panel1->Caption(), String("    누구나 자유롭게 보고 사용할 수 있습니다"));
        QCOMPARE(Form14->Panel2->Caption(), String(116, '-'));
        QCOMPARE(Form14->Panel3->Caption(), String(170, '-'));
        QCOMPARE(Form14->Panel5->Caption(), String("별무리 정원     *      버슬 시집"));
        // The imprint lies between the message frame and the lower rule.
        QVERIFY(Form14->Panel4->Top() >= Form14->Bevel2->Top() + Form14->Bevel2->Height());
        QVERIFY(Form14->Panel4->Top() + Form14->Panel4->Height() <= Form14->Panel3->Top());
    }

    // Picture, top band and dedication line leave it open.
    void dedicationIgnoresThePictureAndBands() {
        ShowDedication();
        MoveTo(FORM15->Image1, 150, 120);
        MoveTo(FORM15->Panel2, 150, 10);
        MoveTo(FORM15->Panel1, 100, 10);
        ClickOn(FORM15->Image1, 160, 130);
        QVERIFY(FORM15->Visible());
        QCOMPARE(Form1->Panel1->Color(), clSilver);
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
        auto* c = dynamic_cast<TControl*>(FORM15->FindComponent(strip.toStdString()));
        // A point of the strip's own face, not covered by its child.
        const int x = strip == "Panel3" ? c->Width() - 4 : strip == "Panel5" ? 4 : c->Width() / 2;
        if (press)
            PressOn(c, x, 120);  // the pointer is already there: no move first
        else
            MoveTo(c, x, 120);
        QVERIFY(!FORM15->Visible());
        QCOMPARE(Form1->Panel1->Color(), clBlack);
    }

    void pressOnOtherStripsDoesNothing() {
        ShowDedication();
        QTest::mousePress(FORM15->Window()->windowHandle(), Qt::LeftButton, {},
                          WindowPoint(FORM15->Image1, FORM15->Image1->Width() / 2, 100));
        QTest::mouseRelease(FORM15->Window()->windowHandle(), Qt::LeftButton, {},
                            WindowPoint(FORM15->Image1, FORM15->Image1->Width() / 2, 100));
        QVERIFY(FORM15->Visible());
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
        QTest::keyClick(FORM15->Window(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(!FORM15->Visible(), closes);
        QCOMPARE(Form1->Panel1->Color(), clSilver);
    }

    // A menu shortcut runs its command instead.
    void dedicationLetsShortcutsThrough() {
        ShowDedication();
        QTest::keyClick(FORM15->Window(), Qt::Key_F2);
        QVERIFY(Form14->Visible());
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
        auto* c = dynamic_cast<TControl*>(FORM15->FindComponent(strip.toStdString()));
        QVERIFY(c);
        const int x = strip == "Panel3" ? c->Width() - 4 : strip == "Panel5" ? 4 : c->Width() / 2;
        QWindow* dedication = FORM15->Window()->windowHandle();
        const QPoint at = WindowPoint(c, x, 120);
        // The pointer comes to rest there over part 1 beneath, so the press
        // is the first the strip hears of it (a press elsewhere would bring
        // a move first).
        QWidget* below = Form1->Window();
        const QPoint global = FORM15->Window()->mapToGlobal(at);
        QVERIFY(below->geometry().contains(global));
        QTest::mouseMove(below->windowHandle(), below->mapFromGlobal(global));
        QVERIFY(FORM15->Visible());
        QTest::mousePress(dedication, Qt::LeftButton, {}, at);
        QCOMPARE(!FORM15->Visible(), closes);
        QCOMPARE(Form1->Panel1->Color(), closes ? clBlack : clSilver);
        QTest::mouseRelease(dedication, Qt::LeftButton, {}, at);
        QCOMPARE(!FORM15->Visible(), closes);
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
        QTest::keyClick(FORM15->Window(), Qt::Key(key));
        QVERIFY(Application->FindForm(opens.toStdString())->Visible());
        QVERIFY(FORM15->Visible());
        QCOMPARE(Form1->Panel1->Color(), clSilver);
    }

    void dedicationCloseBoxKeepsTheBackdrop() {
        ShowDedication();
        FORM15->Window()->close();
        QVERIFY(!FORM15->Visible());
        QCOMPARE(Form1->Panel1->Color(), clSilver);
    }

    void dedicationLayout() {
        QVERIFY(!FORM15->Image3->Visible());
        for (TTimer* t : {FORM15->Timer1, FORM15->Timer2, FORM15->Timer3, FORM15->Timer4})
            QVERIFY(!t->Enabled());
        QCOMPARE(FORM15->Panel1->Caption(), String("들꽃마루모든걸음위에드립니다"));
        // The frame bevel is the last picture-like control: it lies above the picture.
        QCOMPARE(FORM15->GraphicControls().back(), static_cast<TControl*>(FORM15->Bevel3));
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
        FORM15->Show();
        QCOMPARE(FORM15->ClientWidth(), 233);
        const QImage shot = FORM15->Handle()->grab().toImage();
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
        form16->Show();
        const QImage shot = form16->Handle()->grab().toImage();
        QCOMPARE(shot.pixel(0, 0), qRgb(128, 128, 128));
        QCOMPARE(shot.pixel(shot.width() - 1, shot.height() - 1), qRgb(255, 255, 255));
        QCOMPARE(form16->Image1->Picture().Width(), 425);
        QVERIFY(form16->Image1->Center());
    }

    // Each is centred when first shown and stays where it was left.
    void centredOnceThenWhereLeft() {
        for (TForm* f : {static_cast<TForm*>(Form14), static_cast<TForm*>(FORM15),
                         static_cast<TForm*>(form16)}) {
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
