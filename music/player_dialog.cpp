#include "music/player_dialog.h"

TBtnRightDlg::TBtnRightDlg(TComponent* owner) : TForm(owner) {
    LoadLayout("TBtnRightDlg");
}
