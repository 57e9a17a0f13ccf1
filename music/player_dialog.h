#pragma once

#include "platform/form.h"

// The music player window.
class TBtnRightDlg : public TForm {
  public:
    explicit TBtnRightDlg(TComponent* owner);
    String ClassName() const override { return "TBtnRightDlg"; }
};
