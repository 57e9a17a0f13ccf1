#include "printing/print_commands.h"

#include <array>
#include <string>
#include <utility>

#include "app/registry.h"
#include "platform/application/application.h"
#include "platform/printing/printer.h"
#include "platform/widgets/buttons.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"

namespace {

constexpr int kEntriesPerPalette = 14;

std::array<TForm*, 5> PageWindows() {
    return {Form1, Form2, Form3, Form4, Form6};
}

// Palettes in section order, each with the page window it stands for.
std::array<std::pair<TForm*, TForm*>, 5> Sections() {
    return {{{Form8, Form1}, {Form10, Form2}, {Form11, Form3}, {Form12, Form4}, {Form13, Form6}}};
}

bool HasCheckedEntry(const TForm& palette) {
    for (int n = 1; n <= kEntriesPerPalette; ++n) {
        auto* entry =
            dynamic_cast<TRadioButton*>(palette.FindComponent("RadioButton" + std::to_string(n)));
        if (entry && entry->Checked()) return true;
    }
    return false;
}

void PrintWith(TPrintScale scale) {
    for (TForm* page : PageWindows())
        if (page) page->SetPrintScale(scale);
    if (TForm* window = WindowToPrint()) PrintForm(*window);
}

}  // namespace

TForm* WindowToPrint() {
    for (const auto& [palette, page] : Sections())
        if (palette && HasCheckedEntry(*palette)) return page;
    // The main window is the application's main form; the print layer does
    // not reach up to the shell for its class.
    return Application->MainForm();
}

void PrinterSetup(TPrinterSetupDialog& dialog) {
    dialog.Execute();
}

void PrintToFit() {
    PrintWith(poPrintToFit);
}

void PrintSmall() {
    PrintWith(poProportional);
}
