#pragma once

#include "platform/form.h"

// The dedication window put over part 1 when the book is opened.
class TFORM15 : public TForm {
  public:
    explicit TFORM15(TComponent* owner);
    String ClassName() const override { return "TFORM15"; }
};
