#include "reading/opening.h"

#include <initializer_list>
#include <stdexcept>

#include "app/registry.h"
#include "platform/application/application.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"

namespace {

// The about, dedication and help windows belong to the shell; here they are
// only closed, so their registry entries are reached as plain windows.
TForm& Shell(const char* name) {
    return *Application->FindForm(name);
}
TForm& About() {
    return Shell("Form14");
}
TForm& Dedication() {
    return Shell("FORM15");
}
TForm& Help() {
    return Shell("form16");
}

TForm& Main() {
    return *Application->MainForm();
}

void Close(std::initializer_list<TForm*> windows) {
    for (TForm* w : windows) w->Close();
}

TForm* PageWindow(int part) {
    switch (part) {
        case 1:
            return Form1;
        case 2:
            return Form2;
        case 3:
            return Form3;
        case 4:
            return Form4;
    }
    throw std::logic_error("no part " + std::to_string(part));
}

TForm* Palette(int part) {
    switch (part) {
        case 1:
            return Form8;
        case 2:
            return Form10;
        case 3:
            return Form11;
        case 4:
            return Form12;
    }
    throw std::logic_error("no part " + std::to_string(part));
}

// The page windows, then the palettes, of the parts other than `part`, in part order.
void CloseOtherParts(int part) {
    for (int p = 1; p <= 4; ++p)
        if (p != part) PageWindow(p)->Close();
    Form6->Close();
    for (int p = 1; p <= 4; ++p)
        if (p != part) Palette(p)->Close();
    Form13->Close();
}

void OpenCover(int part) {
    TForm& window = *PageWindow(part);
    ShowCover(window);
    if (part == 1) Form1->Panel1->SetColor(clBlack);
    window.SetPosition(poScreenCenter);
}

}  // namespace

void DockContents(const TForm& reference, int leftOffset) {
    Form7->SetLeft(Main().Left() + leftOffset);
    Form7->SetTop(reference.Top());
    Form7->SetHeight(reference.Height());
    Form7->Show();
}

void DockPalette(TForm& palette, const TForm& reference) {
    palette.SetLeft(Main().Width() - palette.Width() - 5);
    palette.SetTop(reference.Top());
    palette.SetHeight(reference.Height());
    palette.Show();
}

void MenuOpenPart(int part) {
    TForm& window = *PageWindow(part);
    About().Close();
    CloseOtherParts(part);
    Dedication().Close();
    Help().Close();
    OpenCover(part);
    // Part 1 docks the contents window before its page window is shown.
    if (part == 1) {
        DockContents(window);
        window.Show();
    } else {
        window.Show();
        DockContents(window);
    }
    DockPalette(*Palette(part), window);
}

void ContentsOpenPart(int part) {
    TForm& window = *PageWindow(part);
    CloseOtherParts(part);
    Close({&About(), &Dedication(), &Help()});
    OpenCover(part);
    window.Show();
    DockPalette(*Palette(part), window);
}

namespace {

void CloseForLettersFromMenu() {
    Close({&About(), Form1, Form2, Form3, Form4, Form8, Form10, Form11, Form12, &Dedication(),
           &Help()});
}

// These letters commands re-arm part 1's centring, which has no visible
// effect: part 1's palette is closed, and whatever opens it again re-arms it.
void RearmPart1() {
    Form1->SetPosition(poScreenCenter);
}

}  // namespace

void MenuOpenPreface() {
    CloseForLettersFromMenu();
    ShowPage(*Form6, *Form6->Image[14]);
    RearmPart1();
}

void MenuOpenScribbles() {
    CloseForLettersFromMenu();
    ShowPage(*Form6, *Form6->Image[10]);
    RearmPart1();
    DockPalette(*Form13, *Form7);
}

void MenuOpenLetters() {
    MenuOpenScribbles();
}

void MenuOpenAfterword() {
    CloseForLettersFromMenu();
    ShowPage(*Form6, *Form6->Image[16]);
    RearmPart1();
    DockPalette(*Form13, *Form1);
    DockContents(*Form1, 1);
}

void ContentsOpenPreface() {
    Close({Form1, Form2, Form3, Form4, Form12, Form8, Form10, Form11, &About(), &Dedication(),
           &Help()});
    ShowPage(*Form6, *Form6->Image[14]);
}

void ContentsOpenLettersAndScribbles() {
    Close({Form1, Form2, Form3, Form4, Form8, Form10, Form11, Form12, &About(), &Dedication(),
           &Help()});
    ShowPage(*Form6, *Form6->Image[10]);
    RearmPart1();
    DockPalette(*Form13, *Form7);
}

void ContentsOpenAfterword() {
    Close({Form1, Form2, Form3, Form4, Form8, Form10, Form11, Form12, &About(), &Dedication(),
           &Help()});
    ShowPage(*Form6, *Form6->Image[16]);
}
