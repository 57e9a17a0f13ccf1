#pragma once

#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

// The borderless window shown while the book's windows are created.
class Tsplashscreen : public TForm {
  public:
    explicit Tsplashscreen(TComponent* owner);
    String ClassName() const override { return "Tsplashscreen"; }
    TPanel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6, *Panel7, *Panel8, *Panel9,
        *Panel10, *Panel11;

  protected:
    void Build() override;
};
