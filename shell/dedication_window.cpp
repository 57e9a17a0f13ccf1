#include "shell/dedication_window.h"

#include "platform/layout/layout.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"

TFORM15::TFORM15(TComponent* owner, const BookWindows& book) : TForm(owner), book_(book) {
    Field("Image1", Image1);
    Field("Image2", Image2);
    Field("Image3", Image3);
    Field("Bevel1", Bevel1);
    Field("Bevel2", Bevel2);
    Field("Bevel3", Bevel3);
    Field("Bevel4", Bevel4);
    TPanel** panels[] = {&Panel1, &Panel2, &Panel3, &Panel4, &Panel5, &Panel6};
    for (std::size_t i = 0; i < std::size(panels); ++i)
        Field("Panel" + std::to_string(i + 1), *panels[i]);
    Field("Timer1", Timer1);
    Field("Timer2", Timer2);
    Field("Timer3", Timer3);
    Field("Timer4", Timer4);
    Handler("FormClick", &TFORM15::FormClick);
    Handler("FormMouseMove", &TFORM15::FormMouseMove);
    Handler("FormKeyDown", &TFORM15::FormKeyDown);
    Handler("FormKeyPress", &TFORM15::FormKeyPress);
    Handler("FormDragOver", &TFORM15::FormDragOver);
    Handler("FormDragDrop", &TFORM15::FormDragDrop);
    Handler("Image1Click", &TFORM15::Image1Click);
    Handler("Image1MouseMove", &TFORM15::Image1MouseMove);
    Handler("Image1DragOver", &TFORM15::Image1DragOver);
    Handler("Panel3MouseMove", &TFORM15::Panel3MouseMove);
    Handler("Panel4MouseMove", &TFORM15::Panel4MouseMove);
    Handler("Panel4MouseDown", &TFORM15::Panel4MouseDown);
    Handler("Panel5MouseMove", &TFORM15::Panel5MouseMove);
    Handler("Panel6MouseMove", &TFORM15::Panel6MouseMove);
}

void TFORM15::Build() {
    LoadFormLayout(*this, "TFORM15");
    Image1->SetAccessibleName("헌사");
    Image2->SetAccessibleName("서명");
    Image3->SetAccessibleName("별자리 지도");
    SetAccessibleName("헌사");
    // What the window shows, read when it comes up: the picture's words,
    // then the dedication line across its foot.
    DescribeBy([this] { return Image1->AccessibleDescription() + "\n" + Panel1->Caption(); });
    // The band of letters at the top and the strips at the sides.
    Panel2->SetDecorative(true);
    Panel3->SetDecorative(true);
    Panel5->SetDecorative(true);
    // However it closes, the keyboard goes on to where the pages are turned.
    OnHide = [this](TObject*) { GiveKeyboardToPalette(book_); };
}

void TFORM15::FormClick(TObject*) {
    Close();
}
void TFORM15::FormMouseMove(TObject*, TShiftState, int, int) {
    Close();
}
void TFORM15::FormKeyDown(TObject*, int&, TShiftState) {
    Close();
}
void TFORM15::FormKeyPress(TObject*, char32_t&) {
    Close();
}
void TFORM15::FormDragOver(TObject*, TObject*, int, int, bool&) {
    Close();
}
void TFORM15::FormDragDrop(TObject*, TObject*, int, int) {
    Close();
}
void TFORM15::Image1Click(TObject*) {
    Close();
}
void TFORM15::Image1MouseMove(TObject*, TShiftState, int, int) {
    Close();
}
void TFORM15::Image1DragOver(TObject*, TObject*, int, int, bool&) {
    Close();
}

void TFORM15::CloseAndDarkenPart1() {
    Close();
    book_.part1->Panel1->SetColor(clBlack);
}

void TFORM15::Panel3MouseMove(TObject*, TShiftState, int, int) {
    CloseAndDarkenPart1();
}
void TFORM15::Panel4MouseMove(TObject*, TShiftState, int, int) {
    CloseAndDarkenPart1();
}
void TFORM15::Panel4MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    CloseAndDarkenPart1();
}
void TFORM15::Panel5MouseMove(TObject*, TShiftState, int, int) {
    CloseAndDarkenPart1();
}
void TFORM15::Panel6MouseMove(TObject*, TShiftState, int, int) {
    CloseAndDarkenPart1();
}
