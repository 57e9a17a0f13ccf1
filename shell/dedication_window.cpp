#include "shell/dedication_window.h"

#include "platform/layout/layout.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"

TFORM15::TFORM15(TComponent* owner, const BookWindows& book) : TForm(owner), book_(book) {
    BOOK_FORM_BIND(TFORM15_FIELDS, TFORM15_HANDLERS)
}

void TFORM15::Build() {
    LoadFormLayout(*this);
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
