#pragma once

#include "platform/widgets/form_fields.h"
#include "platform/widgets/stdctrls.h"

// clang-format off
#define TFORM14_FIELDS(F) \
    F(TPanel, Panel1) F(TPanel, Panel2) F(TPanel, Panel3) F(TPanel, Panel4) F(TPanel, Panel5) \
    F(TBevel, Bevel1) F(TBevel, Bevel2)
#define TFORM14_HANDLERS(H) \
    H(Panel1MouseMove, TShiftState, int, int)
// clang-format on

// The about window: title, message and imprint lines between two dashed
// rules. It closes when the pointer crosses its edge.
class TForm14 : public TForm {
  public:
    explicit TForm14(TComponent* owner);
    BOOK_FORM_MEMBERS(TForm14, TFORM14_FIELDS, TFORM14_HANDLERS)

  protected:
    void Build() override;
};
