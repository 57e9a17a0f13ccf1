#pragma once

#include "book/windows.h"
#include "platform/widgets/form_fields.h"
#include "platform/widgets/stdctrls.h"

// clang-format off
#define TFORM15_FIELDS(F) \
    F(TImage, Image1) F(TImage, Image2) F(TImage, Image3) \
    F(TBevel, Bevel1) F(TBevel, Bevel2) F(TBevel, Bevel3) F(TBevel, Bevel4) \
    F(TPanel, Panel1) F(TPanel, Panel2) F(TPanel, Panel3) F(TPanel, Panel4) F(TPanel, Panel5) \
    F(TPanel, Panel6) \
    F(TTimer, Timer1) F(TTimer, Timer2) F(TTimer, Timer3) F(TTimer, Timer4)
#define TFORM15_HANDLERS(H) \
    H(FormClick) \
    H(FormMouseMove, TShiftState, int, int) \
    H(FormKeyDown, int&, TShiftState) \
    H(FormKeyPress, char32_t&) \
    H(FormDragOver, TObject*, int, int, bool&) \
    H(FormDragDrop, TObject*, int, int) \
    H(Image1Click) \
    H(Image1MouseMove, TShiftState, int, int) \
    H(Image1DragOver, TObject*, int, int, bool&) \
    H(Panel3MouseMove, TShiftState, int, int) \
    H(Panel4MouseMove, TShiftState, int, int) \
    H(Panel4MouseDown, TMouseButton, TShiftState, int, int) \
    H(Panel5MouseMove, TShiftState, int, int) \
    H(Panel6MouseMove, TShiftState, int, int)
// clang-format on

// The dedication, on top of everything when the book is opened. A key or a
// touch of a side strip puts it away; the strips also darken part 1's
// backdrop.
class TFORM15 : public TForm {
  public:
    TFORM15(TComponent* owner, const BookWindows& book);
    BOOK_FORM_MEMBERS(TFORM15, TFORM15_FIELDS, TFORM15_HANDLERS)

  protected:
    void Build() override;

  private:
    const BookWindows& book_;
    void CloseAndDarkenPart1();
};
