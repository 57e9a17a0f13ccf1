#pragma once

#include "book/windows.h"
#include "platform/printing/printer.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"

// The book's cover and the program's main window: the menu, the cover
// animation, the title song, opening and closing the book.
class TForm5 : public TForm {
  public:
    TForm5(TComponent* owner, BookWindows& book);
    String ClassName() const override { return "TForm5"; }

    TPanel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6, *Panel7, *Panel8, *Panel9;
    TImage *Image1, *Image2, *Image3;
    TBitBtn *BitBtn1, *BitBtn2;
    TListBox* ListBox1;
    TMainMenu* MainMenu1;
    TMenuItem *n6, *N11, *N21, *N31, *N41, *n7, *n8, *n9, *n10, *N14;
    TMenuItem *n2, *n3, *n4, *n1, *n5, *n15, *n16, *h2, *n17, *n18;
    TTimer *Timer1, *Timer2;
    TPrinterSetupDialog* PrinterSetupDialog1;

    void FormCreate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void Panel6MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void n6Click(TObject* Sender);
    void N14Click(TObject* Sender);
    void n15Click(TObject* Sender);
    void n17Click(TObject* Sender);
    void n18Click(TObject* Sender);
    // Opening a section.
    void N11Click(TObject* Sender);
    void N21Click(TObject* Sender);
    void N31Click(TObject* Sender);
    void N41Click(TObject* Sender);
    void n7Click(TObject* Sender);
    void n8Click(TObject* Sender);
    void n9Click(TObject* Sender);
    void n10Click(TObject* Sender);
    // Printing and music.
    void n3Click(TObject* Sender);
    void n4Click(TObject* Sender);
    void n1Click(TObject* Sender);
    void n16Click(TObject* Sender);

    // Readies the media system for the selected song in the background.
    void WarmUpTitleSong();

  protected:
    void Build() override;

  private:
    void PlayTitleSong();
    BookWindows& book_;
};
