#include "reading/palettes.h"

#include <stdexcept>

#include "app/registry.h"
#include "platform/application/application.h"
#include "reading/contents_window.h"
#include "reading/pages.h"

namespace {

void BindEntries(TForm& palette) {
    for (int n = 1; n <= 14; ++n)
        palette.Handler("RadioButton" + std::to_string(n) + "Click",
                        [&palette, n](TObject*) { ChooseEntry(palette, n); });
}

// The bars above and below the entries and the rule beside them.
void SilenceOrnament(TForm& palette) {
    for (const char* name : {"Panel1", "Panel2", "Panel3"})
        if (auto* c = dynamic_cast<TControl*>(palette.FindComponent(name))) c->SetDecorative(true);
}

}  // namespace

TForm8::TForm8(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm8");
    SilenceOrnament(*this);
}
TForm10::TForm10(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm10");
    SilenceOrnament(*this);
}
TForm11::TForm11(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm11");
    SilenceOrnament(*this);
}
TForm12::TForm12(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm12");
    SilenceOrnament(*this);
}
TForm13::TForm13(TComponent* owner) : TForm(owner) {
    BindEntries(*this);
    LoadLayout("TForm13");
    SilenceOrnament(*this);
}

TRadioButton* PaletteEntry(const TForm& palette, int n) {
    return dynamic_cast<TRadioButton*>(palette.FindComponent("RadioButton" + std::to_string(n)));
}

void ChooseEntry(const TForm& palette, int entry) {
    // An entry chosen without the pointer (by assistive technology) takes
    // the keyboard from its sibling, so that what the page says is told on
    // the entry that chose it.
    for (int n = 1; n <= 14; ++n)
        if (TRadioButton* e = PaletteEntry(palette, n); e && e->Focused() && n != entry) {
            PaletteEntry(palette, entry)->SetFocus();
            break;
        }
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

void GiveKeyboardToPalette() {
    for (const auto& s : catalogue::kSections) {
        auto* palette = dynamic_cast<TForm*>(Application->FindComponent(String(s.palette)));
        if (!palette || !palette->Visible()) continue;
        for (int n = 1; n <= 14; ++n) {
            TRadioButton* entry = PaletteEntry(*palette, n);
            if (entry && entry->Checked()) return entry->SetFocus();
        }
        return palette->SetFocus();
    }
}
