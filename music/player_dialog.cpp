#include "music/player_dialog.h"

#include "platform/layout/layout.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/stdctrls.h"

TBtnRightDlg::TBtnRightDlg(TComponent* owner) : TForm(owner) {
    BOOK_FORM_BIND(TBTNRIGHTDLG_FIELDS, TBTNRIGHTDLG_HANDLERS)
}

void TBtnRightDlg::Build() {
    LoadFormLayout(*this);
    SetAccessibleName("연주하기");
    // The zero-size cancel button has no caption to read, and cannot be
    // seen when the keyboard is on it: the reader is told so.
    CancelBtn->SetAccessibleName("보이지 않는 취소 단추");
    MediaPlayer1->SetAccessibleName("연주 단추");
    // The connection and play-state lines tell what the player did: the
    // reader, who presses its buttons with the pointer, hears them change.
    Label2->SetAnnouncesChanges(true);
    Label4->SetAnnouncesChanges(true);
}

// A file that cannot be opened leaves the handler with the player's error,
// after the file line and the player already name the new file.
void TBtnRightDlg::OKBtnClick(TObject*) {
    if (!OpenDialog1->Execute()) return;
    Label1->SetCaption(OpenDialog1->FileName());
    MediaPlayer1->SetFileName(OpenDialog1->FileName());
    MediaPlayer1->Open();
    MediaPlayer1->SetNotify(true);
}

// Hides the window only: the open file goes on playing.
void TBtnRightDlg::HelpBtnClick(TObject*) {
    Close();
}

void TBtnRightDlg::MediaPlayer1Click(TObject*, TMPBtnType Button, bool&) {
    switch (Button) {
        case btPlay:
            Label4->SetCaption("연주중입니다 ");
            break;
        case btPause:
            Label4->SetCaption("잠시 멈춥니다 ");
            break;
        case btStop:
            Label4->SetCaption("연주를 끝냅니다 ");
            break;
        case btNext:
            Label4->SetCaption("다음 곡을 연주합니다 ");
            break;
        case btPrev:
            Label4->SetCaption("앞 곡을 연주합니다 ");
            break;
        case btStep:
        case btBack:
        case btRecord:
        case btEject:
            break;
    }
}

// Each report asks for the next one, so every command the reader gives
// afterwards shows its outcome.
void TBtnRightDlg::mediaplayer1notify(TObject*) {
    switch (MediaPlayer1->NotifyValue()) {
        case nvSuccessful:
            Label2->SetCaption(" 연결이 되었습니다 ");
            break;
        case nvSuperseded:
            Label2->SetCaption("곡을 바꿉니다 ");
            break;
        case nvAborted:
            Label2->SetCaption("연결을 중지합니다 ");
            break;
        case nvFailure:
            Label2->SetCaption("연결되지 않았습니다 ");
            break;
    }
    MediaPlayer1->SetNotify(true);
}
