/*
 * Section clicks open through the shared book, then place the keyboard; clicking Panel2 enables
 * Button1, which shows the letter.
 */
#pragma once

#include "book/windows.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

// The contents window: a button per section, and the hidden letter.
class TForm7 : public TForm {
  public:
    TForm7(TComponent* owner, BookWindows& book);
    String ClassName() const override { return "TForm7"; }
    TButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8;
    TPanel *Panel1, *Panel2, *Panel3;
    TBevel* Bevel1;

    void Panel2Click(TObject* Sender);
    // Aligning the about window's Panel2 to alClient also empties that window's description.
    void Button1Click(TObject* Sender);
    // Buttons 2 to 5 open the part one below their number: Button4 opens part 3.
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Button8Click(TObject* Sender);

  protected:
    void Build() override;

  private:
    // Used on later clicks and keys, so it must outlive this window.
    BookWindows& book_;
};
