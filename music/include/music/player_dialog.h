#pragma once

#include "platform/media/mediaplayer.h"
#include "platform/widgets/form_fields.h"

class TBevel;
class TBitBtn;
class TLabel;
class TOpenDialog;
class TPanel;

// clang-format off
#define TBTNRIGHTDLG_FIELDS(F) \
    F(TBitBtn, OKBtn) F(TBitBtn, CancelBtn) F(TBitBtn, HelpBtn) F(TBevel, Bevel1) \
    F(TMediaPlayer, MediaPlayer1) \
    F(TLabel, Label1) F(TLabel, Label2) F(TLabel, Label3) F(TLabel, Label4) \
    F(TOpenDialog, OpenDialog1) F(TPanel, Panel1) F(TPanel, Panel2) F(TPanel, Panel3)
#define TBTNRIGHTDLG_HANDLERS(H) \
    H(OKBtnClick) H(HelpBtnClick) H(MediaPlayer1Click, TMPBtnType, bool&) H(mediaplayer1notify)
// clang-format on

// The music player window: any wave, MIDI or video file, played with the
// media player's buttons, with three status lines (file, connection, play
// state).
class TBtnRightDlg : public TForm {
  public:
    explicit TBtnRightDlg(TComponent* owner);
    BOOK_FORM_MEMBERS(TBtnRightDlg, TBTNRIGHTDLG_FIELDS, TBTNRIGHTDLG_HANDLERS)

  protected:
    void Build() override;
};
