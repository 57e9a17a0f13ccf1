#pragma once

#include "platform/widgets/form_fields.h"
#include "platform/widgets/stdctrls.h"

// clang-format off
#define TFORM16_FIELDS(F) \
    F(TImage, Image1) \
    F(TBevel, Bevel1) F(TBevel, Bevel2) F(TBevel, Bevel3) F(TBevel, Bevel4) F(TBevel, Bevel5)
// clang-format on

// The help page framed by bevels.
class Tform16 : public TForm {
  public:
    explicit Tform16(TComponent* owner);
    BOOK_FORM_MEMBERS(Tform16, TFORM16_FIELDS, BOOK_FORM_NO_HANDLERS)

  protected:
    void Build() override;
};
