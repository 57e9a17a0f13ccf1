/*
 * Shows the dedication and closes it on nearly any input. The handlers of the form and of Image1
 * only call Close, while those of the side panels go through CloseAndDarkenPart1. Either way the
 * hide hook set in Build then passes the keyboard to the shown palette.
 */
#pragma once

#include "book/windows.h"
#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

// The dedication, on top of everything when the book is opened. A key or a
// touch of a side strip puts it away; the strips also darken part 1's
// backdrop.
class TFORM15 : public TForm {
  public:
    TFORM15(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TFORM15"; }
    TImage *Image1, *Image2, *Image3;
    TBevel *Bevel1, *Bevel2, *Bevel3, *Bevel4;
    TPanel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6;
    TTimer *Timer1, *Timer2, *Timer3, *Timer4;

    void FormClick(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormKeyDown(TObject* Sender, int& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, char32_t& Key);
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, bool& Accept);
    void FormDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void Image1Click(TObject* Sender);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image1DragOver(TObject* Sender, TObject* Source, int X, int Y, bool& Accept);
    void Panel3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Panel4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Panel4MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Panel5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Panel6MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

  protected:
    void Build() override;

  private:
    // Kept by reference, so the BookWindows given to the constructor must outlive this window; the
    // hide hook reads it too.
    const BookWindows& book_;
    // Closes first, then turns part 1's Panel1 black; the main window's BitBtn2Click sets it back
    // to silver.
    void CloseAndDarkenPart1();
};
