/*
 * Takes its spoken description from Image1 through a callback, not a copy made in Build, and binds
 * no handlers.
 */
#pragma once

#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

// The help page framed by bevels.
class Tform16 : public TForm {
  public:
    explicit Tform16(TComponent* owner);
    String ClassName() const override { return "Tform16"; }
    TImage* Image1;
    TBevel *Bevel1, *Bevel2, *Bevel3, *Bevel4, *Bevel5;

  protected:
    void Build() override;
};
