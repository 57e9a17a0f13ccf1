#pragma once

#include "book/windows.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form_fields.h"
#include "platform/widgets/stdctrls.h"

// clang-format off
#define TFORM7_FIELDS(F) \
    F(TButton, Button1) F(TButton, Button2) F(TButton, Button3) F(TButton, Button4) \
    F(TButton, Button5) F(TButton, Button6) F(TButton, Button7) F(TButton, Button8) \
    F(TPanel, Panel1) F(TPanel, Panel2) F(TPanel, Panel3) F(TBevel, Bevel1)
// The section buttons (Button2Click to Button8Click) are bound from a table.
#define TFORM7_HANDLERS(H) \
    H(Panel2Click) H(Button1Click)
// clang-format on

// The contents window: a button per section, and the hidden letter.
class TForm7 : public TForm {
  public:
    TForm7(TComponent* owner, BookWindows& book);
    BOOK_FORM_MEMBERS(TForm7, TFORM7_FIELDS, TFORM7_HANDLERS)

  protected:
    void Build() override;

  private:
    BookWindows& book_;
};
