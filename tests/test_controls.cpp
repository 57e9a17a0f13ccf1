// The component layer: the pointer rule, stacking, alignment, picture
// placement and design-resolution scaling.
#define QTEST_QPA_MOUSE_HANDLING
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "platform/layout/layout.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/stdctrls.h"
#include "support/pictures.h"
#include "support/test_form.h"
#include "support/test_main.h"

namespace {

// Looks the component up by name in the loaded form and casts it to the wanted type. The result is
// null when the name is missing or the component is of another type, and most callers use it
// unchecked, so the name and type must match the layout text.
template <class T>
T* Find(TForm* f, const char* name) {
    return dynamic_cast<T*>(f->FindComponent(name));
}

// Renders the form afresh on each call, so a colour read after a change of order shows the new
// state. The coordinates are the form's own.
QRgb PixelAt(TForm* f, int x, int y) {
    return WidgetOf(*f)->grab().toImage().pixel(x, y);
}

}  // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each row works
// on a new form with an empty event list. The tests load a layout text into that form, then
// compare bounds, rendered pixels or the entries its handlers left in form->events.
class TestControls : public QObject {
    Q_OBJECT
    TTestForm* form = nullptr;

    // A widget has a window handle only once its native window exists, so tests that use the
    // pointer call form->Show() first.
    QWindow* Window() { return WindowOf(*form)->windowHandle(); }
    // The move goes to the whole window at form coordinates, not to a chosen control, so the code
    // under test has to find the receiver itself.
    void MoveTo(int x, int y) { QTest::mouseMove(Window(), QPoint(x, y)); }

  private slots:
    void init() { form = new TTestForm(Application); }
    void cleanup() {
        delete form;
        form = nullptr;
    }

    // An auto-sized label measures its caption in the font the layout leaves
    // it with (the name after the height, the style last), and again when
    // its caption changes, also while its window is hidden.
    void anAutoSizedLabelMeasuresItsFinalFont() {
        // Load takes only what stands inside the form's object, unlike LoadFormFromText, which is
        // given the whole object. The font properties come one by one, so a size measured after
        // the height alone would be wrong once the name and the bold style arrive.
        form->Load(
            "  object L: TLabel\n    Caption = 'abc 가나'\n    Font.Height = -20\n"
            "    Font.Name = 'DejaVu Serif'\n    Font.Style = [fsBold]\n  end\n");
        auto* label = dynamic_cast<TLabel*>(form->FindComponent("L"));
        QVERIFY(label);
        // The reference font is built by hand: a Height of -20 means 20 pixels. The hinting
        // preference belongs to it too, since hinting can change the advances and the widths are
        // compared exactly.
        QFont font("DejaVu Serif");
        font.setPixelSize(20);
        font.setBold(true);
        font.setHintingPreference(QFont::PreferFullHinting);
        const QFontMetrics metrics(font);
        QCOMPARE(label->Width(), metrics.horizontalAdvance("abc 가나"));
        QCOMPARE(label->Height(), metrics.height());
        // Nothing has been shown yet, so this new width cannot come from a paint or show event.
        label->SetCaption("a longer caption");
        QCOMPARE(label->Width(), metrics.horizontalAdvance("a longer caption"));

        label->SetCaption("shown later");
        // The red ground makes the label's extent readable in the picture. The layout gives no
        // Left or Top, and the checks below count from the form's corner at 0,0.
        label->SetColor(clRed);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(WindowOf(*form)));
        const QImage shot = WidgetOf(*form)->grab().toImage();
        const int width = metrics.horizontalAdvance("shown later");
        // The label covers x from 0 to width - 1, so the pixel at width - 1 must be red and the
        // one at width + 1 must not; the height is checked the same way.
        QCOMPARE(shot.pixel(width - 1, 1), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(width - 1, metrics.height() - 1), qRgb(255, 0, 0));
        QVERIFY(shot.pixel(width + 1, 1) != qRgb(255, 0, 0));
        QVERIFY(shot.pixel(1, metrics.height() + 1) != qRgb(255, 0, 0));
        QCOMPARE(label->Width(), width);
    }

    // A panel gets pointer events only where no child lies; a bevel without
    // handlers swallows them; nothing goes on to a parent.
    void pointerRule_data() {
        // "at" is in form coordinates, "expected" in those of the control that gets the event. The
        // panel starts at 10,10, so 12,60 on the form is 2,50 in P. The bevel B covers 15 to 104
        // in both directions, which leaves 108 below it but still inside the panel. An empty
        // string means that no handler runs.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("expected");
        QTest::newRow("panel edge left of the bevel") << QPoint(12, 60) << "P move 2,50";
        QTest::newRow("panel edge below the bevel") << QPoint(60, 108) << "P move 50,98";
        QTest::newRow("over the bevel") << QPoint(60, 60) << "";
        QTest::newRow("over a child panel without handler") << QPoint(130, 40) << "";
        QTest::newRow("picture with handler") << QPoint(25, 25) << "I move 5,5";
        QTest::newRow("invisible bevel lets through") << QPoint(150, 95) << "P move 140,85";
        QTest::newRow("form face outside the panel") << QPoint(250, 150) << "";
    }
    void pointerRule() {
        QFETCH(QPoint, at);
        QFETCH(QString, expected);
        form->Load(
            "  object P: TPanel\n    Left = 10\n    Top = 10\n    Width = 180\n    Height = 100\n"
            "    OnMouseMove = Moved\n"
            "    object B: TBevel\n      Left = 5\n      Top = 5\n      Width = 90\n      Height = "
            "90\n    end\n"
            "    object I: TImage\n      Left = 10\n      Top = 10\n      Width = 20\n      Height "
            "= 20\n"
            "      OnMouseMove = Moved\n    end\n"
            "    object H: TBevel\n      Left = 130\n      Top = 80\n      Width = 40\n      "
            "Height = 10\n"
            "      Visible = False\n    end\n"
            "    object C: TPanel\n      Left = 110\n      Top = 10\n      Width = 40\n      "
            "Height = 50\n    end\n"
            "  end\n");
        form->Show();
        // This point is outside the panel, which ends at 189,109, so the move that follows really
        // enters the control under test. What the first move caused is cleared before the second.
        MoveTo(295, 195);  // a neutral start
        form->events.clear();
        MoveTo(at.x(), at.y());
        const String got = form->events.empty() ? "" : form->events.back();
        QCOMPARE(QString::fromStdString(got), expected);
        // A second entry would mean that another control, such as the parent, had heard of the
        // same move; looking at the last entry alone would not show that.
        QVERIFY(form->events.size() <= 1);
    }

    void clickNeedsPressAndReleaseOnTheSameControl() {
        form->Load(
            "  object I: TImage\n    Left = 10\n    Top = 10\n    Width = 20\n    Height = 20\n"
            "    OnClick = Clicked\n  end\n");
        form->Show();
        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(15, 15));
        // The whole list is compared, so one press and release must give exactly one click.
        QCOMPARE(form->events, std::vector<String>{"I click"});
        form->events.clear();
        // The image spans 10 to 29 in both directions: the press at 15,15 lands on it, the release
        // at 100,100 does not.
        QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(15, 15));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(form->events.empty());
    }

    // Later controls cover earlier ones until the order is changed.
    void stackingOfGraphicAndWindowedControls() {
        // There are two overlapping pairs. A and B are images sharing 20 to 39 in both directions,
        // probed at 30,30. P and Q are panels sharing 120 to 149 by 20 to 49, probed at 130,30.
        // The panels have no bevel and plain colours, so one pixel tells which is on top.
        form->Load(
            "  object A: TImage\n    Left = 0\n    Top = 0\n    Width = 40\n    Height = 40\n"
            "    OnMouseMove = Moved\n  end\n"
            "  object B: TImage\n    Left = 20\n    Top = 20\n    Width = 40\n    Height = 40\n"
            "    OnMouseMove = Moved\n  end\n"
            "  object P: TPanel\n    Left = 100\n    Top = 0\n    Width = 50\n    Height = 50\n"
            "    BevelOuter = bvNone\n    Color = clRed\n    OnMouseMove = Moved\n  end\n"
            "  object Q: TPanel\n    Left = 120\n    Top = 20\n    Width = 50\n    Height = 50\n"
            "    BevelOuter = bvNone\n    Color = clBlue\n    OnMouseMove = Moved\n  end\n");
        form->Show();
        // Gives the name of the control that hears a move to the point, or an empty string if none
        // does. The first character of the event is enough because the controls here have
        // one-letter names.
        auto receiver = [&](int x, int y) {
            // Parking the pointer away from the controls makes each probe a real move, even when
            // it asks about the same point as the probe before.
            MoveTo(290, 190);
            form->events.clear();
            MoveTo(x, y);
            return form->events.empty() ? String() : form->events.back().substr(0, 1);
        };
        QCOMPARE(receiver(30, 30), String("B"));
        Find<TControl>(form, "A")->BringToFront();
        QCOMPARE(receiver(30, 30), String("A"));
        // With two images, sending the front one to the back restores the order the layout gave.
        Find<TControl>(form, "A")->SendToBack();
        QCOMPARE(receiver(30, 30), String("B"));

        QCOMPARE(receiver(130, 30), String("Q"));
        // The colour is checked beside the receiver because painting and pointer handling must
        // agree on which panel is in front.
        QCOMPARE(PixelAt(form, 130, 30), qRgb(0, 0, 255));
        Find<TControl>(form, "P")->BringToFront();
        QCOMPARE(receiver(130, 30), String("P"));
        QCOMPARE(PixelAt(form, 130, 30), qRgb(255, 0, 0));
        Find<TControl>(form, "P")->SendToBack();
        QCOMPARE(receiver(130, 30), String("Q"));
    }

    void clientAlignmentFillsTheParentInsideItsBevel() {
        form->Load(
            "  object P: TPanel\n    Left = 10\n    Top = 10\n    Width = 100\n    Height = 80\n"
            "    object I: TImage\n      Align = alClient\n    end\n"
            "    object N: TPanel\n      Align = alClient\n      BevelOuter = bvNone\n"
            "      object J: TImage\n        Align = alClient\n      end\n    end\n"
            "  end\n");
        auto* i = Find<TControl>(form, "I");
        // TRect holds edges, not sizes. A panel of 100 x 80 with a bevel one pixel wide leaves 1,1
        // to 99,79, which is 98 x 78, and J fills exactly that from 0,0 in its own parent.
        QCOMPARE(i->BoundsRect(), (TRect{1, 1, 99, 79}));
        QCOMPARE(Find<TControl>(form, "J")->BoundsRect(), (TRect{0, 0, 98, 78}));
        Find<TControl>(form, "P")->SetBounds(10, 10, 200, 150);
        QCOMPARE(i->BoundsRect(), (TRect{1, 1, 199, 149}));
        QCOMPARE(Find<TControl>(form, "J")->BoundsRect(), (TRect{0, 0, 198, 148}));
    }

    // A centred picture lies at half of (slot - picture), truncated toward
    // zero, so a larger picture loses its margins on both sides.
    void centredPicturePlacement_data() {
        // The odd row tells truncation from rounding down: (51 - 60) / 2 is -4, where rounding
        // down would give -5. For the page row the offsets are -9 / 2 = -4 and -17 / 2 = -8; the
        // smaller picture lies at 24,25.
        QTest::addColumn<int>("slotW");
        QTest::addColumn<int>("slotH");
        QTest::addColumn<int>("picW");
        QTest::addColumn<int>("picH");
        QTest::newRow("larger, even difference") << 50 << 40 << 60 << 50;
        QTest::newRow("larger, odd difference") << 51 << 41 << 60 << 50;
        QTest::newRow("smaller") << 80 << 70 << 31 << 20;
        QTest::newRow("page in a page slot") << 416 << 381 << 425 << 398;
    }
    void centredPicturePlacement() {
        QFETCH(int, slotW);
        QFETCH(int, slotH);
        QFETCH(int, picW);
        QFETCH(int, picH);
        QTemporaryDir dir;
        QVERIFY(SaveBmp(ColumnPicture(picW, picH), dir.filePath("p.bmp")));
        // The second argument of Load names the folder in which the layout's 'p.bmp' is found. The
        // black form makes any part of the slot without a picture recognisable.
        form->Load(
            "  Color = clBlack\n  object I: TImage\n    Left = 3\n    Top = 4\n    Width = " +
                std::to_string(slotW) + "\n    Height = " + std::to_string(slotH) +
                "\n    Center = True\n    Picture = 'p.bmp'\n  end\n",
            dir.path().toStdString());
        // The form must hold the largest slot, which ends at 419,385, and the pixel just right of
        // it, or the samples below would lie outside the picture taken.
        form->SetClientWidth(500);
        form->SetClientHeight(450);
        auto* img = Find<TImage>(form, "I");
        const int dx = (slotW - picW) / 2, dy = (slotH - picH) / 2;  // C++ truncates toward zero
        QCOMPARE(img->PictureLeft(), dx);
        QCOMPARE(img->PictureTop(), dy);
        const QImage shot = WidgetOf(*form)->grab().toImage();
        // Nine samples cover the slot's corners, edge middles and centre. Subtracting the offset
        // turns a slot position into a picture position: with dx = -5 the slot's first column
        // shows picture column 5, with dx = 24 it lies before the picture and must be black.
        for (int y : {0, slotH / 2, slotH - 1}) {
            for (int x : {0, slotW / 2, slotW - 1}) {
                const int px = x - dx, py = y - dy;
                const QRgb want = (px >= 0 && py >= 0 && px < picW && py < picH)
                                      ? ColumnPictureColor(px, py)
                                      : qRgb(0, 0, 0);
                QCOMPARE(QColor(shot.pixel(3 + x, 4 + y)), QColor(want));
            }
        }
        // Nothing is drawn outside the slot.
        QCOMPARE(QColor(shot.pixel(3 + slotW, 4)), QColor(Qt::black));
    }

    void panelCaptionIsCentredInItsFont() {
        form->Load(
            "  object P: TPanel\n    Left = 0\n    Top = 0\n    Width = 200\n    Height = 60\n"
            "    Caption = '별 무 리'\n    Color = clGray\n    Font.Color = clNavy\n"
            "    Font.Height = -15\n    Font.Name = '돋움'\n  end\n");
        const QImage shot = WidgetOf(*form)->grab().toImage();
        // The loop finds the box around all pixels that differ from the panel's grey. It leaves
        // out the outermost row and column on each side, where the bevel is drawn. The start
        // values are out of range, so a panel without a caption fails the next check.
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (int y = 1; y < 59; ++y)
            for (int x = 1; x < 199; ++x)
                if (shot.pixel(x, y) != qRgb(128, 128, 128)) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        QVERIFY2(maxX > minX, "no caption drawn");
        // The panel's middle is 100,30. A few pixels are allowed because the ink of the glyphs
        // need not be centred within their advance and line height.
        QVERIFY(qAbs((minX + maxX) / 2 - 100) <= 3);
        QVERIFY(qAbs((minY + maxY) / 2 - 30) <= 4);
        QVERIFY(maxY - minY >= 10);  // Hangul glyphs, not a missing-glyph box row
        // The raised bevel: light top-left, dark bottom-right.
        QCOMPARE(shot.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(199, 59), qRgb(128, 128, 128));
    }

    void mulDivRoundsHalvesAwayFromZero_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("want");
        // 648 * 13 / 16 is 526.5 and goes up to 527; -5 / 2 is -2.5 and goes down to -3, away from
        // zero in both cases. The font height row is no half: -13.81 gives -14.
        QTest::newRow("main width") << 648 << 13 << 16 << 527;
        QTest::newRow("main height") << 461 << 13 << 16 << 375;
        QTest::newRow("page 160 dpi") << 643 << 13 << 20 << 418;
        QTest::newRow("negative half") << -5 << 1 << 2 << -3;
        QTest::newRow("font height") << -17 << 13 << 16 << -14;
        QTest::newRow("exact") << 32 << 13 << 16 << 26;
    }
    void mulDivRoundsHalvesAwayFromZero() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, want);
        QCOMPARE(MulDiv(a, b, c), want);
    }

    // A window drawn at 120 dpi shrinks by 13/16 on a 96 dpi screen: each
    // control's edges are rounded, own fonts follow, inherited ones too.
    void scalingFromTheDesignResolution() {
        // The whole form object is loaded here because the design resolution, PixelsPerInch and
        // TextHeight, is given among the form's own properties.
        LoadFormFromText(
            *form,
            "object F: TTestForm\n  ClientWidth = 648\n  ClientHeight = 461\n"
            "  Font.Height = -13\n  Font.Name = 'MS Sans Serif'\n"
            "  PixelsPerInch = 120\n  TextHeight = 16\n"
            "  object P: TPanel\n    Left = 25\n    Top = 27\n    Width = 354\n    Height = 409\n"
            "    Font.Height = -17\n    Font.Name = '바탕'\n"
            "    object Q: TPanel\n      Left = -9\n      Top = 0\n      Width = 154\n"
            "      Height = 313\n    end\n  end\nend\n",
            "scale.layout");
        // The factor is the screen's text height over the layout's, 13/16, and not 96/120: the
        // latter would make the width 518 instead of 527. Checking the 13 first makes a different
        // screen font fail here rather than in the sizes below.
        QCOMPARE(Screen->TextHeight(), 13);
        QCOMPARE(form->ClientWidth(), 527);
        QCOMPARE(form->ClientHeight(), 375);
        auto* p = Find<TControl>(form, "P");
        // Left and right are scaled as positions: 25 gives 20.3, so 20, and 25 + 354 = 379 gives
        // 307.9, so 308. The width is what lies between them. Top 27 gives 22 and bottom 436 gives
        // 354.
        QCOMPARE(p->BoundsRect(), (TRect{20, 22, 308, 354}));
        QCOMPARE(p->Font().Height, -14);
        auto* q = Find<TControl>(form, "Q");
        // Negative positions follow the same rule: -9 gives -7.3, so -7, and the right edge at 145
        // gives 117.8, so 118.
        QCOMPARE(q->BoundsRect(), (TRect{-7, 0, 118, 254}));
        QVERIFY(q->ParentFont());
        // Q has no font in the layout and takes P's, already scaled to -14. Scaling it once more
        // would give -11.
        QCOMPARE(q->Font().Height, -14);
        QCOMPARE(form->Font().Height, -11);
    }

    // The layouts' family names resolve to installed faces; the Korean ones
    // have Hangul of their own.
    void fontFamiliesAreMapped_data() {
        // "face" is the start of the installed family's name, and "hangul" tells whether that face
        // must hold the Korean glyph itself. Two names may share a face, as 돋움 and 굴림 do.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("hangul");
        QTest::newRow("바탕") << "바탕"
                              << "NanumMyeongjo" << true;
        QTest::newRow("바탕체") << "바탕체"
                                << "Baekmuk Batang" << true;
        QTest::newRow("돋움") << "돋움"
                              << "NanumGothic" << true;
        QTest::newRow("굴림") << "굴림"
                              << "NanumGothic" << true;
        QTest::newRow("돋움체") << "돋움체"
                                << "NanumGothicCoding" << true;
        QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                       << "DejaVu Sans" << false;
        QTest::newRow("System") << "System"
                                << "DejaVu Sans" << false;
        QTest::newRow("Arial") << "Arial"
                               << "Nimbus Sans" << false;
        QTest::newRow("Script") << "Script"
                                << "Z003" << false;
    }
    void fontFamiliesAreMapped() {
        QFETCH(QString, name);
        QFETCH(QString, face);
        QFETCH(bool, hangul);
        TFont f;
        f.Name = name.toStdString();
        f.Height = -15;
        const QFont q = ToQFont(f);
        // QFontInfo reports the font actually matched, not the one asked for, so this fails when
        // the face is not installed.
        QVERIFY2(QFontInfo(q).family().startsWith(face), qPrintable(QFontInfo(q).family()));
        if (hangul) QVERIFY(QFontMetrics(q).inFontUcs4(U'별'));
        // Hangul in a Latin face comes from the Korean fallback, not boxes.
        QFontMetrics m(q);
        // At 15 pixels a Hangul syllable is nearly as wide as it is high, so 10 leaves some room
        // between faces.
        QVERIFY(m.horizontalAdvance(QString::fromUtf8("별")) >= 10);
    }

    // A radio button's ground is its own colour, not the window's and not the
    // toolkit's button grey, checked or not.
    void radioButtonGroundIsItsColour_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("gray") << "clGray" << false << QColor(128, 128, 128);
        QTest::newRow("silver") << "clSilver" << false << QColor(192, 192, 192);
        QTest::newRow("white") << "clWhite" << false << QColor(255, 255, 255);
        QTest::newRow("gray, checked") << "clGray" << true << QColor(128, 128, 128);
    }
    void radioButtonGroundIsItsColour() {
        QFETCH(QString, color);
        QFETCH(bool, checked);
        QFETCH(QColor, expected);
        // The colour's name goes into the layout as text, so the way from a layout's colour to the
        // painted ground is tested too.
        form->Load(
            "  Color = clBlack\n  object R: TRadioButton\n    Left = 6\n    Top = 15\n"
            "    Width = 91\n    Height = 25\n    Caption = '사랑의기술10'\n    Color = " +
            color.toStdString() +
            "\n    Font.Color = clNavy\n    Font.Height = -12\n"
            "    Font.Name = 'MS Sans Serif'\n    ParentFont = False\n  end\n");
        Find<TRadioButton>(form, "R")->SetChecked(checked);
        const QImage shot = WidgetOf(*form)->grab().toImage();
        // The control spans 6 to 96 by 15 to 39. The samples are its four corners and a point near
        // the upper right, clear of the mark and the caption.
        for (QPoint at :
             {QPoint(6, 15), QPoint(96, 15), QPoint(94, 17), QPoint(6, 39), QPoint(96, 39)})
            QCOMPARE(QColor(shot.pixel(at)), expected);
        // One pixel to the left the form's black must begin, so the ground does not spill over.
        QCOMPARE(QColor(shot.pixel(5, 15)), QColor(Qt::black));
    }

    // A glyph's lower-left pixel names its see-through colour: that ground
    // shows the button face (clBtnFace, 192,192,192) wherever it lies, the
    // rest of the glyph is drawn as it is. The default button wears a black
    // outline, a plain one starts with its white edge.
    void bitmapButtonGlyphGroundIsSeeThrough_data() {
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("plain") << false << QColor(255, 255, 255);
        QTest::newRow("default") << true << QColor(0, 0, 0);
    }
    void bitmapButtonGlyphGroundIsSeeThrough() {
        QFETCH(bool, isDefault);
        QFETCH(QColor, edge);
        // An olive ground with a navy square in its middle; 32 x 32 like the book's glyphs.
        QImage glyph(32, 32, QImage::Format_Indexed8);
        // Index 0 is the olive ground and also fills the lower-left pixel, which makes olive the
        // see-through colour. The navy square at 12 to 19 leaves that corner alone.
        glyph.setColorCount(256);
        glyph.setColor(0, qRgb(128, 128, 0));
        glyph.setColor(1, qRgb(0, 0, 128));
        glyph.fill(0);
        for (int y = 12; y < 20; ++y)
            for (int x = 12; x < 20; ++x) glyph.setPixel(x, y, 1);
        QTemporaryDir dir;
        QVERIFY(SaveBmp(glyph, dir.filePath("g.bmp")));
        // The text starts as a std::string because two string literals cannot be joined with +.
        // The Default line is added only for the row that needs it.
        form->Load(
            std::string("  Color = clBlack\n  object B: TBitBtn\n    Left = 10\n    Top = 10\n"
                        "    Width = 120\n    Height = 40\n    Caption = '열기'\n"
                        "    Glyph = 'g.bmp'\n    Margin = 2\n    Spacing = -1\n") +
                (isDefault ? "    Default = True\n" : "") + "  end\n",
            dir.path().toStdString());
        const QImage shot = WidgetOf(*form)->grab().toImage();
        const QColor face(192, 192, 192);
        // The glyph lies at (2, 4) in the button.
        const int gx = 10 + 2, gy = 10 + 4;
        // The samples touch the glyph's upper edge and the pixels diagonally next to the navy
        // square, 11,11 and 20,20, so a glyph shifted by one pixel either way along that diagonal
        // would be noticed.
        for (QPoint at :
             {QPoint(3, 0), QPoint(31, 0), QPoint(5, 16), QPoint(11, 11), QPoint(20, 20)})
            QCOMPARE(QColor(shot.pixel(gx + at.x(), gy + at.y())), face);
        QCOMPARE(QColor(shot.pixel(gx + 15, gy + 15)), QColor(0, 0, 128));
        // The face beside the glyph, and the button's outermost edge.
        QCOMPARE(QColor(shot.pixel(10 + 60, 10 + 5)), face);
        // This is the button's leftmost column at half its height, where the plain button shows
        // white and the default one its black outline.
        QCOMPARE(QColor(shot.pixel(10 + 0, 10 + 20)), edge);
    }

    void timerTicksOnlyWhileEnabledAndOnTheLoop() {
        TTimer* t = new TTimer(form);
        int ticks = 0;
        t->SetInterval(10);
        t->SetOnTimer([&](TObject*) { ++ticks; });
        // QTRY_VERIFY runs the event loop while it waits, which is what lets the timer fire.
        QTRY_VERIFY(ticks >= 2);
        t->SetEnabled(false);
        // The count is taken after the timer is disabled; the wait that follows is five intervals
        // long, so a timer still running would change it.
        const int seen = ticks;
        QTest::qWait(50);
        QCOMPARE(ticks, seen);
    }
};

BOOK_TEST_MAIN(TestControls)
#include "test_controls.moc"
