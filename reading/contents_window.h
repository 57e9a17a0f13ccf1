#pragma once

#include "platform/form.h"

// The contents window, docked at the screen's left edge.
class TForm7 : public TForm {
  public:
    explicit TForm7(TComponent* owner);
    String ClassName() const override { return "TForm7"; }
};
