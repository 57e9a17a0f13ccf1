#pragma once

#include "platform/media/mediaplayer.h"
#include "platform/widgets/form.h"

class TBevel;
class TBitBtn;
class TLabel;
class TOpenDialog;
class TPanel;

// The music player window: any wave, MIDI or video file, played with the
// media player's buttons, with three status lines (file, connection, play
// state).
class TBtnRightDlg : public TForm {
  public:
    explicit TBtnRightDlg(TComponent* owner);
    String ClassName() const override { return "TBtnRightDlg"; }

    TBitBtn *OKBtn, *CancelBtn, *HelpBtn;
    TBevel* Bevel1;
    TMediaPlayer* MediaPlayer1;
    TLabel *Label1, *Label2, *Label3, *Label4;
    TOpenDialog* OpenDialog1;
    TPanel *Panel1, *Panel2, *Panel3;

    void OKBtnClick(TObject* Sender);
    void HelpBtnClick(TObject* Sender);
    void MediaPlayer1Click(TObject* Sender, TMPBtnType Button, bool& DoDefault);
    void mediaplayer1notify(TObject* Sender);

  protected:
    void Build() override;
};
