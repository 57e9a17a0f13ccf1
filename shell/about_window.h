#pragma once

#include "platform/form.h"

// The about window, which also carries the hidden letter.
class TForm14 : public TForm {
  public:
    explicit TForm14(TComponent* owner);
    String ClassName() const override { return "TForm14"; }
};
