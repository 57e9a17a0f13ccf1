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

namespace {

// The contents menu's commands that open a section, by the menu's rules.
const struct {
    const char* handler;
    // A plain function pointer is enough because the lambdas capture nothing; the part number is
    // written into each body instead.
    void (*open)(const BookWindows&);
} kSectionCommands[] = {
    {"N11Click", [](const BookWindows& b) { MenuOpenPart(b, 1); }},
    {"N21Click", [](const BookWindows& b) { MenuOpenPart(b, 2); }},
    {"N31Click", [](const BookWindows& b) { MenuOpenPart(b, 3); }},
    {"N41Click", [](const BookWindows& b) { MenuOpenPart(b, 4); }},
    {"n7Click", MenuOpenPreface},
    {"n8Click", MenuOpenScribbles},
    {"n9Click", MenuOpenLetters},
    {"n10Click", MenuOpenAfterword},
};

}  // namespace

TForm5::TForm5(TComponent* owner, BookWindows& book) : TForm(owner), book_(book) {
    BOOK_FORM_BIND(TFORM5_FIELDS, TFORM5_HANDLERS)
    for (const auto& command : kSectionCommands)
        Handler(command.handler, [this, open = command.open](TObject*) {
            open(book_);
            KeyboardAfterOpening(book_);
        });
    // The buttons under the grey panel keep the keyboard when the window
    // gets it back (a window closed above it, a menu put away), and Space
    // on " 꽂아 두기" would end the book unseen: while the cover is covered
    // the keyboard goes on to the book's windows. Brought forward by the
    // reader, the window keeps it.
    OnActivate = [this](TObject*) {
        if (KeyboardHandedBack() && Panel9->Align() == alClient && Panel9->Frontmost())
            GiveKeyboardToBook(book_);
    };
}

void TForm5::Build() {
    LoadFormLayout(*this);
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
    // Both song methods use the selected index without a check, so an item must be selected before
    // either runs.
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
    // Moves one pixel a tick and stops one pixel past the fixed star: with `Image2` at 300, the
    // last step goes from 300 to 301.
    if (Image1->Left() < Image2->Left() + 1) Image1->SetLeft(Image1->Left() + 1);
}

void TForm5::Timer2Timer(TObject*) {
    // True once the moving star is less than 140 pixels left of the fixed one: with `Image2` at
    // 300, from 161 on. Panels 2 and 5 and the teal colour wait for this; the other panels go back
    // on every tick.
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
    // Clears the same six panels as `Timer2Timer`, but without waiting for the star.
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
    // Puts back the text that `N14Click` replaces with its farewell, for a book that is opened
    // again.
    book_.about->Panel1->SetCaption("누구나 자유롭게 보고 사용할 수 있습니다");
    // Slots 2 to 15 are hidden and slot 1 shown, so the part opens on its first picture wherever
    // it was left.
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
    // The main window is not in this list, so the program stays open. The loop closes the about
    // window too, which is why the farewell is shown only afterwards.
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
