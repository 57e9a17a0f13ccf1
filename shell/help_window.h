#pragma once

#include "platform/form.h"

// The help page.
class Tform16 : public TForm {
  public:
    explicit Tform16(TComponent* owner);
    String ClassName() const override { return "Tform16"; }
};
