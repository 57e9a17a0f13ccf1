#include "shell/main_window.h"

#include <cstring>

#include "platform/layout/layout.h"
#include "platform/media/sound.h"
#include "printing/print_commands.h"
#include "reading/about_window.h"
#include "reading/opening.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"

TForm5::TForm5(TComponent* owner, BookWindows& book) : TForm(owner), book_(book) {
    TPanel** panels[] = {&Panel1, &Panel2, &Panel3, &Panel4, &Panel5,
                         &Panel6, &Panel7, &Panel8, &Panel9};
    for (std::size_t i = 0; i < std::size(panels); ++i)
        Field("Panel" + std::to_string(i + 1), *panels[i]);
    Field("Image1", Image1);
    Field("Image2", Image2);
    Field("Image3", Image3);
    Field("BitBtn1", BitBtn1);
    Field("BitBtn2", BitBtn2);
    Field("ListBox1", ListBox1);
    Field("MainMenu1", MainMenu1);
    const std::pair<const char*, TMenuItem**> items[] = {
        {"n6", &n6},   {"N11", &N11}, {"N21", &N21}, {"N31", &N31}, {"N41", &N41},
        {"n7", &n7},   {"n8", &n8},   {"n9", &n9},   {"n10", &n10}, {"N14", &N14},
        {"n2", &n2},   {"n3", &n3},   {"n4", &n4},   {"n1", &n1},   {"n5", &n5},
        {"n15", &n15}, {"n16", &n16}, {"h2", &h2},   {"n17", &n17}, {"n18", &n18}};
    for (const auto& [name, ref] : items) Field(name, *ref);
    Field("Timer1", Timer1);
    Field("Timer2", Timer2);
    Field("PrinterSetupDialog1", PrinterSetupDialog1);

    Handler("FormCreate", &TForm5::FormCreate);
    Handler("BitBtn1Click", &TForm5::BitBtn1Click);
    Handler("BitBtn2Click", &TForm5::BitBtn2Click);
    Handler("Timer1Timer", &TForm5::Timer1Timer);
    Handler("Timer2Timer", &TForm5::Timer2Timer);
    Handler("Panel6MouseMove", &TForm5::Panel6MouseMove);
    Handler("n6Click", &TForm5::n6Click);
    Handler("N14Click", &TForm5::N14Click);
    Handler("n15Click", &TForm5::n15Click);
    Handler("n17Click", &TForm5::n17Click);
    Handler("n18Click", &TForm5::n18Click);
    Handler("N11Click", &TForm5::N11Click);
    Handler("N21Click", &TForm5::N21Click);
    Handler("N31Click", &TForm5::N31Click);
    Handler("N41Click", &TForm5::N41Click);
    Handler("n7Click", &TForm5::n7Click);
    Handler("n8Click", &TForm5::n8Click);
    Handler("n9Click", &TForm5::n9Click);
    Handler("n10Click", &TForm5::n10Click);
    Handler("n3Click", &TForm5::n3Click);
    Handler("n4Click", &TForm5::n4Click);
    Handler("n1Click", &TForm5::n1Click);
    Handler("n16Click", &TForm5::n16Click);
}

void TForm5::Build() {
    LoadFormLayout(*this, "TForm5");
    Image1->SetAccessibleName("움직이는 별");
    Image2->SetAccessibleName("멈춘 별");
    Image3->SetAccessibleName("표지 그림");
    // A stop for the keyboard that cannot be seen: the reader is told so.
    ListBox1->SetAccessibleName("보이지 않는 타이틀 곡 목록");
    // The curtains over the buttons, one with a run of letters on it.
    Panel2->SetDecorative(true);
    Panel5->SetDecorative(true);
}

void TForm5::FormCreate(TObject*) {
    ListBox1->SetItemIndex(0);
}

// The selected item names the song; the sound call keeps at most 100
// characters of it.
void TForm5::PlayTitleSong() {
    PlaySoundSync(ListBox1->Items().at(static_cast<std::size_t>(ListBox1->ItemIndex())));
}

void TForm5::WarmUpTitleSong() {
    StartSoundWarmUp(ListBox1->Items().at(static_cast<std::size_t>(ListBox1->ItemIndex())));
}

void TForm5::BitBtn1Click(TObject*) {
    Close();
}

void TForm5::Timer1Timer(TObject*) {
    if (Image1->Left() < Image2->Left() + 1) Image1->SetLeft(Image1->Left() + 1);
}

void TForm5::Timer2Timer(TObject*) {
    auto c = [this] { return Image2->Left() - 140 < Image1->Left(); };
    if (c()) Panel8->SetColor(clTeal);
    if (c()) Panel2->SendToBack();
    Panel3->SendToBack();
    Panel4->SendToBack();
    if (c()) Panel5->SendToBack();
    Panel6->SendToBack();
    Panel7->SendToBack();
}

void TForm5::Panel6MouseMove(TObject*, TShiftState, int, int) {
    Panel2->SendToBack();
    Panel3->SendToBack();
    Panel4->SendToBack();
    Panel5->SendToBack();
    Panel6->SendToBack();
    Panel7->SendToBack();
}

void TForm5::n6Click(TObject*) {
    SetWindowState(wsMaximized);
    Panel9->SetAlign(alClient);
    Panel9->BringToFront();
}

void TForm5::BitBtn2Click(TObject*) {
    PlayTitleSong();
    SetWindowState(wsMaximized);
    Panel9->SetAlign(alClient);
    Panel9->BringToFront();
    Panel9->SetColor(clGray);
    book_.about->Panel1->SetCaption("누구나 자유롭게 보고 사용할 수 있습니다");
    for (int n = 2; n <= 15; ++n) book_.part1->Image[n]->SetVisible(false);
    book_.part1->Image[1]->SetVisible(true);
    book_.part1->SetPosition(poScreenCenter);
    book_.part1->Panel1->SetColor(clSilver);
    book_.part1->Show();
    DockPalette(book_, book_.palette1.Form(), book_.part1.Form());
    DockContents(book_, book_.part1.Form());
    book_.dedication->Show();
}

void TForm5::N14Click(TObject*) {
    for (const BookWindows& b = book_;
         TForm * w :
         {b.contents.AsForm(), b.palette1.AsForm(), b.player.AsForm(), b.palette2.AsForm(),
          b.palette3.AsForm(), b.palette4.AsForm(), b.lettersPalette.AsForm(), b.about.AsForm(),
          b.dedication.AsForm(), b.help.AsForm(), b.part1.AsForm(), b.part2.AsForm(),
          b.part3.AsForm(), b.part4.AsForm(), b.letters.AsForm()})
        w->Close();
    book_.about->Panel1->SetCaption("   끝내시려면 *꽂아두기*를 누르세요.안녕히..Good Days");
    book_.about->Show();
    SetWindowState(wsNormal);
    Panel9->SetColor(clNavy);
    Panel9->SendToBack();
}

void TForm5::n15Click(TObject*) {
    PlayTitleSong();
}
void TForm5::n17Click(TObject*) {
    book_.help->Show();
}
void TForm5::n18Click(TObject*) {
    book_.about->Show();
}

void TForm5::N11Click(TObject*) {
    MenuOpenPart(book_, 1);
}
void TForm5::N21Click(TObject*) {
    MenuOpenPart(book_, 2);
}
void TForm5::N31Click(TObject*) {
    MenuOpenPart(book_, 3);
}
void TForm5::N41Click(TObject*) {
    MenuOpenPart(book_, 4);
}
void TForm5::n7Click(TObject*) {
    MenuOpenPreface(book_);
}
void TForm5::n8Click(TObject*) {
    MenuOpenScribbles(book_);
}
void TForm5::n9Click(TObject*) {
    MenuOpenLetters(book_);
}
void TForm5::n10Click(TObject*) {
    MenuOpenAfterword(book_);
}

void TForm5::n3Click(TObject*) {
    PrinterSetup(*PrinterSetupDialog1);
}
void TForm5::n4Click(TObject*) {
    PrintToFit(book_);
}
void TForm5::n1Click(TObject*) {
    PrintSmall(book_);
}
void TForm5::n16Click(TObject*) {
    book_.player.Form().Show();
}
