#pragma once

#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

// The about window: title, message and imprint lines between two dashed
// rules. It closes when the pointer crosses its edge.
class TForm14 : public TForm {
  public:
    explicit TForm14(TComponent* owner);
    String ClassName() const override { return "TForm14"; }
    TPanel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5;
    TBevel *Bevel1, *Bevel2;
    void Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

  protected:
    void Build() override;
};
