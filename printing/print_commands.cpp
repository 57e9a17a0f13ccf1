#include "printing/print_commands.h"

#include "platform/printing/printer.h"
#include "platform/widgets/buttons.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"

namespace {

bool HasCheckedEntry(const TForm& palette) {
    for (int n = 1; n <= catalogue::kPaletteEntries; ++n)
        if (TRadioButton* entry = PaletteEntry(palette, n); entry && entry->Checked()) return true;
    return false;
}

void PrintWith(const BookWindows& book, TPrintScale scale) {
    for (const auto& s : catalogue::kSections)
        if (TForm* page = PageWindowOf(book, s.section)) page->SetPrintScale(scale);
    if (TForm* window = WindowToPrint(book)) PrintForm(*window);
}

}  // namespace

TForm* WindowToPrint(const BookWindows& book) {
    // Palettes keep their entry when the reader moves on to another
    // section, so several may hold one: the page on the screen is the one
    // meant. Only when none of them shows does the first one decide.
    TForm* first = nullptr;
    for (const auto& s : catalogue::kSections)
        if (TForm* palette = PaletteOf(book, s.section); palette && HasCheckedEntry(*palette)) {
            TForm* page = PageWindowOf(book, s.section);
            if (page && page->Visible()) return page;
            if (!first) first = page;
        }
    return first ? first : book.main.AsForm();
}
void PrinterSetup(TPrinterSetupDialog& dialog) {
    dialog.Execute();
}

void PrintToFit(const BookWindows& book) {
    PrintWith(book, poPrintToFit);
}

void PrintSmall(const BookWindows& book) {
    PrintWith(book, poProportional);
}
