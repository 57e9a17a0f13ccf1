#pragma once

#include "platform/widgets/form_fields.h"
#include "platform/widgets/stdctrls.h"

// clang-format off
#define TSPLASHSCREEN_FIELDS(F) \
    F(TPanel, Panel1) F(TPanel, Panel2) F(TPanel, Panel3) F(TPanel, Panel4) F(TPanel, Panel5) \
    F(TPanel, Panel6) F(TPanel, Panel7) F(TPanel, Panel8) F(TPanel, Panel9) F(TPanel, Panel10) \
    F(TPanel, Panel11)
// clang-format on

// The borderless window shown while the book's windows are created.
class Tsplashscreen : public TForm {
  public:
    explicit Tsplashscreen(TComponent* owner);
    BOOK_FORM_MEMBERS(Tsplashscreen, TSPLASHSCREEN_FIELDS, BOOK_FORM_NO_HANDLERS)

  protected:
    void Build() override;
};
