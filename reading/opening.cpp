/*
 * Carries out each open-a-section command as one run of window operations: close what belongs to
 * other sections, choose the picture slot or cover, show the page window, then dock the palette or
 * contents window beside it. The menu and the contents window have separate functions because
 * their closing order and docking differ. The helpers act at once on the windows held in
 * BookWindows, so order matters: docking copies the reference window's Top and Height as they
 * stand at that moment.
 */
#include "reading/opening.h"

#include <initializer_list>
#include <stdexcept>

#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"

namespace {

void Close(std::initializer_list<TForm*> windows) {
    for (TForm* w : windows) w->Close();
}

// Rejects a part outside 1..kPartCount before the catalogue is asked; callers resolve the page
// window first, so a bad number throws before any window has closed.
catalogue::Section PartSection(int part) {
    if (part < 1 || part > catalogue::kPartCount)
        throw std::logic_error("no part " + std::to_string(part));
    return catalogue::PartSection(part);
}

// The window must already have been created, since PageWindowOf returns null until then and the
// result is dereferenced here.
TForm& PageWindow(const BookWindows& book, int part) {
    return *PageWindowOf(book, PartSection(part));
}

TForm& Palette(const BookWindows& book, int part) {
    return *PaletteOf(book, PartSection(part));
}

// The page windows, then the palettes, of the parts other than `part`, in part order.
void CloseOtherParts(const BookWindows& book, int part) {
    // For part 2 this closes page windows 1, 3 and 4, then the letters window, then palettes 1, 3
    // and 4 and the letters palette; part 2's own pair stays as it was.
    for (int p = 1; p <= catalogue::kPartCount; ++p)
        if (p != part) PageWindow(book, p).Close();
    book.letters.Form().Close();
    for (int p = 1; p <= catalogue::kPartCount; ++p)
        if (p != part) Palette(book, p).Close();
    book.lettersPalette.Form().Close();
}

void OpenCover(const BookWindows& book, int part) {
    TForm& window = PageWindow(book, part);
    ShowCover(window);
    if (part == 1) book.part1->Panel1->SetColor(clBlack);
    // ShowCover does not show the window, so centring is armed here ahead of the caller's Show.
    window.SetPosition(poScreenCenter);
}

}  // namespace

void DockContents(const BookWindows& book, const TForm& reference, int leftOffset) {
    TForm& contents = book.contents.Form();
    contents.SetLeft(book.main.Form().Left() + leftOffset);
    contents.SetTop(reference.Top());
    contents.SetHeight(reference.Height());
    contents.Show();
}

void DockPalette(const BookWindows& book, TForm& palette, const TForm& reference) {
    // A main window 1024 wide and a palette 200 wide give 1024 - 200 - 5 = 819.
    palette.SetLeft(book.main.Form().Width() - palette.Width() - 5);
    palette.SetTop(reference.Top());
    palette.SetHeight(reference.Height());
    palette.Show();
}

void MenuOpenPart(const BookWindows& book, int part) {
    TForm& window = PageWindow(book, part);
    book.about.Form().Close();
    CloseOtherParts(book, part);
    book.dedication.Form().Close();
    book.help.Form().Close();
    OpenCover(book, part);
    // Part 1 docks the contents window before its page window is shown.
    if (part == 1) {
        DockContents(book, window);
        window.Show();
    } else {
        window.Show();
        DockContents(book, window);
    }
    DockPalette(book, Palette(book, part), window);
}

// Unlike MenuOpenPart, this leaves the contents window where it is, as the click came from there.
void ContentsOpenPart(const BookWindows& book, int part) {
    TForm& window = PageWindow(book, part);
    CloseOtherParts(book, part);
    Close({book.about.AsForm(), book.dedication.AsForm(), book.help.AsForm()});
    OpenCover(book, part);
    window.Show();
    DockPalette(book, Palette(book, part), window);
}

namespace {

// The letters window, its palette and the contents window are left out: the commands that call
// this go on to show a letters page.
void CloseForLettersFromMenu(const BookWindows& book) {
    Close({book.about.AsForm(), book.part1.AsForm(), book.part2.AsForm(), book.part3.AsForm(),
           book.part4.AsForm(), book.palette1.AsForm(), book.palette2.AsForm(),
           book.palette3.AsForm(), book.palette4.AsForm(), book.dedication.AsForm(),
           book.help.AsForm()});
}

// The four parts' page windows and palettes, then the small windows, as the
// contents window's buttons close them; the afterword and letters buttons
// close the palettes in part order, the preface button part 4's first.
void CloseForLettersFromContents(const BookWindows& book, bool part4PaletteFirst) {
    Close({book.part1.AsForm(), book.part2.AsForm(), book.part3.AsForm(), book.part4.AsForm()});
    if (part4PaletteFirst)
        Close({book.palette4.AsForm(), book.palette1.AsForm(), book.palette2.AsForm(),
               book.palette3.AsForm()});
    else
        Close({book.palette1.AsForm(), book.palette2.AsForm(), book.palette3.AsForm(),
               book.palette4.AsForm()});
    Close({book.about.AsForm(), book.dedication.AsForm(), book.help.AsForm()});
}

// These letters commands re-arm part 1's centring, which has no visible
// effect: part 1's palette is closed, and whatever opens it again re-arms it.
void RearmPart1(const BookWindows& book) {
    book.part1.Form().SetPosition(poScreenCenter);
}

// The slot indexes Image directly, so it must be within 1..16 and present in the letters layout.
void ShowLettersPage(const BookWindows& book, int slot) {
    ShowPage(book.letters.Form(), *book.letters->Image[static_cast<std::size_t>(slot)]);
}

}  // namespace

void MenuOpenPreface(const BookWindows& book) {
    CloseForLettersFromMenu(book);
    ShowLettersPage(book, 14);
    RearmPart1(book);
}

void MenuOpenScribbles(const BookWindows& book) {
    CloseForLettersFromMenu(book);
    ShowLettersPage(book, 10);
    RearmPart1(book);
    // The contents window is the reference here, so the palette lines up with it rather than with
    // the letters page.
    DockPalette(book, book.lettersPalette.Form(), book.contents.Form());
}

void MenuOpenLetters(const BookWindows& book) {
    MenuOpenScribbles(book);
}

void MenuOpenAfterword(const BookWindows& book) {
    CloseForLettersFromMenu(book);
    ShowLettersPage(book, 16);
    RearmPart1(book);
    // Part 1's window has just been closed; it serves only as a measure, lending its Top and
    // Height to both docked windows.
    DockPalette(book, book.lettersPalette.Form(), book.part1.Form());
    DockContents(book, book.part1.Form(), 1);
}

// Docks no palette and leaves part 1's centring alone, unlike the letters button.
void ContentsOpenPreface(const BookWindows& book) {
    CloseForLettersFromContents(book, true);
    ShowLettersPage(book, 14);
}

void ContentsOpenLettersAndScribbles(const BookWindows& book) {
    CloseForLettersFromContents(book, false);
    ShowLettersPage(book, 10);
    RearmPart1(book);
    DockPalette(book, book.lettersPalette.Form(), book.contents.Form());
}

void ContentsOpenAfterword(const BookWindows& book) {
    CloseForLettersFromContents(book, false);
    ShowLettersPage(book, 16);
}
