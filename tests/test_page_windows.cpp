// The five page windows: their slots and pictures, show page and show cover.
#include <QTest>
#include <numeric>

#include "platform/application/application.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/test_main.h"

namespace {

// Looks the window up in the shared `book`, so it is valid between init() and cleanup(), which
// make and destroy that book for every test and data row.
TForm* Window(const catalogue::SectionInfo& s) {
    return PageWindowOf(book, s.section);
}

// The component name, such as "Form1", is also the key under which BookState files the window, so
// it links a section to its captured state.
std::string Entry(const catalogue::SectionInfo& s) {
    return Window(s)->Name();
}

// `at` throws std::out_of_range for an unknown window name, so a misspelt one cannot pass for a
// window with no slots on view.
std::vector<int> Slots(const BookState& b, std::string_view window) {
    return b.windows.at(std::string(window)).visibleSlots;
}

QImage Shot(TForm* f) {
    return WidgetOf(*f)->grab().toImage();
}

}  // namespace

// QTest calls init() and cleanup() around each data row as well as each test, so a row starts with
// new, hidden windows whose first showing is still to come. The tests then drive ShowPage and
// ShowCover and read the result from a fresh CaptureBookState() or a grab of the window.
class TestPageWindows : public QObject {
    Q_OBJECT

  private slots:
    void init() { CreateBook(); }
    void cleanup() { DestroyBook(); }

    void createdHiddenWithTheirStoredSlots() {
        const BookState b = CaptureBookState();
        std::vector<int> all15(15), all16(16);
        std::iota(all15.begin(), all15.end(), 1);
        std::iota(all16.begin(), all16.end(), 1);
        QCOMPARE(Slots(b, "Form1"), all15);
        QCOMPARE(Slots(b, "Form2"), all15);
        QCOMPARE(Slots(b, "Form3"), all15);
        std::vector<int> form4 = all16;
        // begin() + 1 is the value 2, so 1, 3, 4 and on to 16 remain: 15 slots.
        form4.erase(form4.begin() + 1);  // Image2, the corner emblem
        QCOMPARE(Slots(b, "Form4"), form4);
        std::vector<int> form6(all16.begin() + 1, all16.end());  // the emblem is hidden
        QCOMPARE(Slots(b, "Form6"), form6);
        // Image[16] of part 1 is visible and yet missing from the 1 to 15 list above. It sits on
        // the form itself, so showing pages must leave it alone.
        QVERIFY(book.part1->Image[16]->Visible());
        QCOMPARE(book.part1->Image[16]->Parent(), static_cast<TWinControl*>(book.part1));
        QCOMPARE(b.windows.at("Form1").panelColor, std::string("clSilver"));
        QCOMPARE(b.windows.at("Form2").panelColor, std::string("clGray"));
        QCOMPARE(b.windows.at("Form3").panelColor, std::string("clSilver"));
        QCOMPARE(b.windows.at("Form4").panelColor, std::string("clWhite"));
        QCOMPARE(b.windows.at("Form6").panelColor, std::string("clBlack"));
        for (const auto& s : catalogue::kSections) QVERIFY(!Window(s)->Visible());
    }

    // Three densities come out the same: 418 x 383, the image area 416 x 381.
    void everyPageWindowHasTheSameClientArea() {
        for (const auto& s : catalogue::kSections) {
            TForm* w = Window(s);
            QCOMPARE(QSize(w->ClientWidth(), w->ClientHeight()), QSize(418, 383));
            for (const auto& p : s.pages) {
                TImage* slot = PictureSlot(*w, p.slot);
                // Right and bottom are exclusive: 417 - 1 = 416 wide and 382 - 1 = 381 high, which
                // leaves one pixel of the 418 x 383 client area free on each side.
                QCOMPARE(slot->BoundsRect(), (TRect{1, 1, 417, 382}));
                QVERIFY(slot->Center());
                QCOMPARE(slot->Picture().Width(), catalogue::kPageWidth);
                QCOMPARE(slot->Picture().Height(), catalogue::pageHeight(s.section, p.slot));
                // The size checks would also pass for a picture converted to true colour; this one
                // demands that it keeps its 8-bit palette form.
                QCOMPARE(ImageOf(slot->Picture()).format(), QImage::Format_Indexed8);
                const std::string stem(s.pictureStem);
                char want[32];
                // Page 3 must end in "-03.bmp". The buffer holds 31 characters and the terminator;
                // a longer name would be cut and fail the comparison.
                std::snprintf(want, sizeof want, "%s-%02d.bmp", stem.c_str(), p.number);
                QCOMPARE(QString::fromStdString(slot->Picture().FileName()), QString(want));
            }
        }
    }

    void panelCaptionsKeepTheirBlankRuns() {
        // The runs of blanks are part of the text: a loader that trims or collapses them fails
        // here.
        QCOMPARE(book.part1->Panel1->Caption(), String("제  1  부             사 랑 의  기 술"));
        QCOMPARE(book.part2->Panel1->Caption(), String("   제 2 부         절 망   학 습"));
        QCOMPARE(book.part3->Panel1->Caption(), String("   제 3 부           멸망을  향한"));
        QCOMPARE(book.part4->Panel1->Caption(),
                 String("     제 4 부              그리움을 넘으면..   "));
        QCOMPARE(book.letters->Panel1->Caption(),
                 String("       [꽂아두기]를 누르면 끝납니다               안 녕 히 가 십 시 "
                        "오 .......           "));
        QCOMPARE(book.part1->Panel1->Font().Name, String("바탕체"));
        QCOMPARE(book.letters->Panel1->Font().Name, String("바탕"));
    }

    // Every page of the catalogue: exactly its slot on view afterwards.
    void showPageLeavesExactlyThatSlot_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("slot");
        for (const auto& s : catalogue::kSections)
            for (const auto& p : s.pages)
                QTest::addRow("%s page %d", std::string(s.pictureStem).c_str(), p.number)
                    << int(s.section) << p.slot;
    }
    void showPageLeavesExactlyThatSlot() {
        QFETCH(int, section);
        QFETCH(int, slot);
        // The row's number comes from s.section, so kSections must stay in the order of the
        // section values. A zero first cover slot marks a section without a cover, for which
        // ShowCover would throw.
        const auto& s = catalogue::kSections[section];
        TForm* w = Window(s);
        // From a cover or another page: the result does not depend on it.
        if (s.coverSlots[0]) ShowCover(*w);
        ShowPage(*w, *PictureSlot(*w, slot));
        const BookState b = CaptureBookState();
        // The braces make a list of one element, the slot number; parentheses would make `slot`
        // zeros.
        QCOMPARE(Slots(b, Entry(s)), std::vector<int>{slot});
        QVERIFY(b.windows.at(Entry(s)).visible);
        QVERIFY(book.part1->Image[16]->Visible());
        QCOMPARE(b.Visible(), std::vector<std::string>{Entry(s)});
        // Shown for the first time: centred.
        QCOMPARE(w->Left(), (1024 - w->Width()) / 2);
        // The numbers assume a test screen of 1024 x 768.
        QCOMPARE(w->Top(), (768 - w->Height()) / 2);
        // The same page again changes nothing but the order.
        ShowPage(*w, *PictureSlot(*w, slot));
        QCOMPARE(Slots(CaptureBookState(), Entry(s)), std::vector<int>{slot});
    }

    // Leafing through a whole part keeps a screen copy of the page on view
    // only; the others are converted again when next shown.
    void onlyThePageOnViewKeepsAScreenCopy() {
        const auto& s = catalogue::kSections[0];
        TForm* w = Window(s);
        QImage first, previous;
        for (const auto& p : s.pages) {
            ShowPage(*w, *PictureSlot(*w, p.slot));
            const QImage shot = Shot(w);
            QVERIFY(shot != previous);
            previous = shot;
            if (first.isNull()) first = shot;
        }
        int kept = 0;
        // HasPixmap() counts as 0 or 1, so the sum is the number of pages that hold a screen copy.
        for (const auto& p : s.pages) kept += PictureSlot(*w, p.slot)->Picture().HasPixmap();
        QCOMPARE(kept, 1);
        // A count of one could also be the wrong page; it has to be the last one shown.
        QVERIFY(PictureSlot(*w, s.pages.back().slot)->Picture().HasPixmap());
        // Back to the first page: drawn as before.
        ShowPage(*w, *PictureSlot(*w, s.pages.front().slot));
        // An exact match with the first grab shows that dropping the screen copy lost nothing of
        // the page.
        QCOMPARE(Shot(w), first);
    }

    void showCoverShowsOnlyTheCoverSlots_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<std::vector<int>>("cover");
        QTest::newRow("part 1") << 0 << std::vector<int>{1};
        QTest::newRow("part 2") << 1 << std::vector<int>{1};
        QTest::newRow("part 3") << 2 << std::vector<int>{1};
        QTest::newRow("part 4") << 3 << std::vector<int>{1, 2};
    }
    void showCoverShowsOnlyTheCoverSlots() {
        QFETCH(int, section);
        QFETCH(std::vector<int>, cover);
        const auto& s = catalogue::kSections[section];
        TForm* w = Window(s);
        // Puts the sixth page on view first, so that ShowCover has a page to hide and a cover to
        // bring back.
        ShowPage(*w, *PictureSlot(*w, s.pages[5].slot));
        // The panel is found by name because `w` is a plain TForm here, without the members of the
        // particular window.
        const TColor colour = dynamic_cast<TControl*>(w->FindComponent("Panel1"))->Color();
        ShowCover(*w);
        QCOMPARE(Slots(CaptureBookState(), Entry(s)), cover);
        QCOMPARE(dynamic_cast<TControl*>(w->FindComponent("Panel1"))->Color(), colour);
    }

    void showCoverDoesNotShowTheWindow() {
        ShowCover(*book.part2);
        QVERIFY(!book.part2->Visible());
        // Centring belongs to the first showing, so a window that only had its cover set keeps its
        // Left.
        QCOMPARE(book.part2->Left(), 223);
    }

    // Part 4's cover: the emblem in the middle and in the top-left corner,
    // each on the panel's own white.
    void part4CoverShowsTwoEmblems() {
        ShowCover(*book.part4);
        // ShowCover leaves the window hidden, so the test shows it itself before taking the
        // picture.
        book.part4->Show();
        const QImage shot = Shot(book.part4);
        // Corner slot at the panel's (1, 2), picture at the slot's top left.
        QCOMPARE(book.part4->Image[2]->BoundsRect().Left, 1);
        QCOMPARE(book.part4->Image[2]->BoundsRect().Top, 2);
        // Stops at the first clearly red pixel in a box 32 wide and 31 high from the given corner.
        // The limit on green keeps white, which is also high in red, from counting.
        auto hasRed = [&](int x0, int y0) {
            for (int y = y0; y < y0 + 31; ++y)
                for (int x = x0; x < x0 + 32; ++x)
                    if (QColor(shot.pixel(x, y)).red() > 200 &&
                        QColor(shot.pixel(x, y)).green() < 60)
                        return true;
            return false;
        };
        QVERIFY(hasRed(1, 2));
        QCOMPARE(shot.pixel(1, 2), qRgb(255, 255, 255));
        // The image area starts at (1, 1), so a 32 x 32 picture centred in 416 x 381 starts at 1 +
        // 192 = 193 across and 1 + 174 = 175 down.
        const int cx = 1 + (416 - 32) / 2, cy = 1 + (381 - 32) / 2;
        QVERIFY(hasRed(cx, cy));
        QCOMPARE(shot.pixel(cx, cy), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(cx - 1, cy), qRgb(255, 255, 255));  // the panel, same white
    }

    // A page larger than the image area loses its margins on both sides; the
    // taller letters pages one row more.
    void pagesAreCentredInTheImageArea_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("slot");
        QTest::newRow("part 2, 425 x 398") << 1 << 5;
        QTest::newRow("letters, 425 x 400") << 4 << 12;
    }
    void pagesAreCentredInTheImageArea() {
        QFETCH(int, section);
        QFETCH(int, slot);
        const auto& s = catalogue::kSections[section];
        TForm* w = Window(s);
        TImage* img = PictureSlot(*w, slot);
        ShowPage(*w, *img);
        const QImage page = ImageOf(img->Picture()).convertToFormat(QImage::Format_RGB32);
        // Integer division drops the fraction toward zero: (416 - 425) / 2 is -4, (381 - 398) / 2
        // is -8 and (381 - 400) / 2 is -9.
        const int dx = (416 - page.width()) / 2, dy = (381 - page.height()) / 2;
        QCOMPARE(dx, -4);
        QCOMPARE(dy, page.height() == 400 ? -9 : -8);
        const QImage shot = Shot(w);
        // Takes off the image area's origin and then the offset: window pixel (1, 1) must show
        // page pixel (4, 8) for a 398 high page. The points near the corners would reveal a shift
        // or a scaled page.
        for (QPoint c : {QPoint(1, 1), QPoint(416, 381), QPoint(200, 190), QPoint(1, 381)})
            QCOMPARE(shot.pixel(c), page.pixel(c.x() - 1 - dx, c.y() - 1 - dy));
    }

    // A wider window shows the panel's colour beside the page.
    void aResizedWindowKeepsThePageCentred() {
        ShowPage(*book.part2, *book.part2->Image[3]);
        book.part2->SetWidth(book.part2->Width() + 100);
        QCOMPARE(book.part2->Image[3]->Width(), 516);
        const QImage shot = Shot(book.part2);
        // The page now starts at 1 + 45 = 46 and ends before 471, so 10 and 507 lie in the grey
        // strips on either side.
        QCOMPARE(shot.pixel(10, 190), qRgb(128, 128, 128));
        QCOMPARE(shot.pixel(507, 190), qRgb(128, 128, 128));
        QCOMPARE(book.part2->Image[3]->PictureLeft(), (516 - 425) / 2);
    }

    void aVisibleWindowIsNotMovedAndAHiddenOneReturnsWhereItWas() {
        ShowPage(*book.part3, *book.part3->Image[2]);
        book.part3->SetLeft(5);
        book.part3->SetTop(6);
        ShowPage(*book.part3, *book.part3->Image[9]);
        QCOMPARE(book.part3->Left(), 5);
        QCOMPARE(book.part3->Top(), 6);
        // Close only hides the window: it keeps its place, and the next ShowPage must not centre
        // it again.
        book.part3->Close();
        ShowPage(*book.part3, *book.part3->Image[4]);
        QCOMPARE(book.part3->Left(), 5);
        QCOMPARE(book.part3->Top(), 6);
        QCOMPARE(Slots(CaptureBookState(), "Form3"), std::vector<int>{4});
        // Re-armed: centred at the next showing.
        book.part3->Close();
        book.part3->SetPosition(poScreenCenter);
        ShowPage(*book.part3, *book.part3->Image[4]);
        QCOMPARE(book.part3->Left(), (1024 - book.part3->Width()) / 2);
    }

    void lettersEmblemIsNeverShown() {
        for (const auto& p : catalogue::kLetters) {
            ShowPage(*book.letters, *book.letters->Image[p.slot]);
            QVERIFY(!book.letters->Image[1]->Visible());
        }
        // The letters have no cover, and asking for one is a programming error that must throw
        // instead of doing nothing.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ShowCover(*book.letters));
    }

    void part1TimerTickChangesNothing() {
        QCOMPARE(book.part1->Timer1->Interval(), 1000);
        QVERIFY(book.part1->Timer1->Enabled());
        // Calls the tick directly, so the test does not have to wait out the interval.
        book.part1->Timer1->Tick();
        QCOMPARE(book.part1->Panel1->Color(), clSilver);
        QCOMPARE(book.part4->Timer1->Interval(), 500);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// after the class.
BOOK_TEST_MAIN(TestPageWindows)
#include "test_page_windows.moc"
