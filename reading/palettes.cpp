#include "reading/palettes.h"

#include <stdexcept>

#include "app/registry.h"
#include "platform/application.h"
#include "reading/contents_window.h"
#include "reading/pages.h"

namespace {

void BindEntries(TForm& palette) {
    for (int n = 1; n <= 14; ++n)
        palette.Handler("RadioButton" + std::to_string(n) + "Click",
                        [&palette, n](TObject*) { ChooseEntry(palette, n); });
}

}  // namespace

TForm8::TForm8(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm8");
}
TForm10::TForm10(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm10");
}
TForm11::TForm11(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm11");
}
TForm12::TForm12(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm12");
}
TForm13::TForm13(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm13");
}

TRadioButton* PaletteEntry(const TForm& palette, int n) {
    return dynamic_cast<TRadioButton*>(palette.FindComponent("RadioButton" + std::to_string(n)));
}

void ChooseEntry(const TForm& palette, int entry) {
    for (const auto& s : catalogue::kSections) {
        if (s.palette != palette.Name()) continue;
        TForm* window = Application->FindForm(String(s.window));
        for (const auto& p : s.pages) {
            if (p.entry != entry) continue;
            ShowPage(*window, *PictureSlot(*window, p.slot));
            Form7->Show();
            return;
        }
    }
    throw std::logic_error("no page for entry " + std::to_string(entry) + " of " + palette.Name());
}
