#pragma once

#include "platform/form.h"

// The book's cover and the program's main window.
class TForm5 : public TForm {
  public:
    explicit TForm5(TComponent* owner);
    String ClassName() const override { return "TForm5"; }
};
