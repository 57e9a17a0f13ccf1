#pragma once

#include "book/windows.h"
#include "platform/printing/printer.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form_fields.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"

// clang-format off
#define TFORM5_FIELDS(F) \
    F(TPanel, Panel1) F(TPanel, Panel2) F(TPanel, Panel3) F(TPanel, Panel4) F(TPanel, Panel5) \
    F(TPanel, Panel6) F(TPanel, Panel7) F(TPanel, Panel8) F(TPanel, Panel9) \
    F(TImage, Image1) F(TImage, Image2) F(TImage, Image3) \
    F(TBitBtn, BitBtn1) F(TBitBtn, BitBtn2) F(TListBox, ListBox1) F(TMainMenu, MainMenu1) \
    F(TMenuItem, n6) F(TMenuItem, N11) F(TMenuItem, N21) F(TMenuItem, N31) F(TMenuItem, N41) \
    F(TMenuItem, n7) F(TMenuItem, n8) F(TMenuItem, n9) F(TMenuItem, n10) F(TMenuItem, N14) \
    F(TMenuItem, n2) F(TMenuItem, n3) F(TMenuItem, n4) F(TMenuItem, n1) F(TMenuItem, n5) \
    F(TMenuItem, n15) F(TMenuItem, n16) F(TMenuItem, h2) F(TMenuItem, n17) F(TMenuItem, n18) \
    F(TTimer, Timer1) F(TTimer, Timer2) F(TPrinterSetupDialog, PrinterSetupDialog1)
// The commands that open a section (N11Click to N41Click, n7Click to
// n10Click) are bound from a table.
#define TFORM5_HANDLERS(H) \
    H(FormCreate) H(BitBtn1Click) H(BitBtn2Click) H(Timer1Timer) H(Timer2Timer) \
    H(Panel6MouseMove, TShiftState, int, int) \
    H(n6Click) H(N14Click) H(n15Click) H(n17Click) H(n18Click) \
    H(n3Click) H(n4Click) H(n1Click) H(n16Click)
// clang-format on

// The book's cover and the program's main window: the menu, the cover
// animation, the title song, opening and closing the book.
class TForm5 : public TForm {
  public:
    TForm5(TComponent* owner, BookWindows& book);
    BOOK_FORM_MEMBERS(TForm5, TFORM5_FIELDS, TFORM5_HANDLERS)

    // Readies the media system for the selected song in the background.
    void WarmUpTitleSong();

  protected:
    void Build() override;

  private:
    void PlayTitleSong();
    BookWindows& book_;
};
