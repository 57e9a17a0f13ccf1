#include "reading/palettes.h"

#include <stdexcept>

#include "platform/layout/layout.h"
#include "reading/pages.h"

TPaletteWindow::TPaletteWindow(TComponent* owner, const BookWindows& book,
                               catalogue::Section section)
    : TSectionForm(owner, section, Kind::Palette), book_(book) {
    for (int n = 1; n <= catalogue::kPaletteEntries; ++n)
        Handler("RadioButton" + std::to_string(n) + "Click", [this, n](TObject*) { Choose(n); });
    OnKeyDown = [this](TObject*, int& key, TShiftState) { RouteContentsKey(book_, *this, key); };
}

void TPaletteWindow::Build() {
    LoadFormLayout(*this);
    // The bars above and below the entries and the rule beside them.
    for (const char* name : {"Panel1", "Panel2", "Panel3"})
        if (auto* c = dynamic_cast<TControl*>(FindComponent(name))) c->SetDecorative(true);
}

void TPaletteWindow::Choose(int entry) {
    // An entry chosen without the pointer (by assistive technology) takes
    // the keyboard from its sibling, so that what the page says is told on
    // the entry that chose it.
    for (int n = 1; n <= catalogue::kPaletteEntries; ++n)
        if (TRadioButton* e = PaletteEntry(*this, n); e && e->Focused() && n != entry) {
            PaletteEntry(*this, entry)->SetFocus();
            break;
        }
    TForm& window = *PageWindowOf(book_, Section().section);
    for (const auto& p : Section().pages) {
        if (p.entry != entry) continue;
        ShowPage(window, *PictureSlot(window, p.slot));
        book_.contents.Form().Show();
        return;
    }
    throw std::logic_error("no page for entry " + std::to_string(entry) + " of " + Name());
}

void ChooseEntry(TForm& palette, int entry) {
    auto* p = dynamic_cast<TPaletteWindow*>(&palette);
    if (!p) throw std::logic_error(palette.Name() + " is not a palette");
    p->Choose(entry);
}

namespace {

TForm* ShownPalette(const BookWindows& book) {
    for (const auto& s : catalogue::kSections)
        if (TForm* palette = PaletteOf(book, s.section); palette && palette->Visible())
            return palette;
    return nullptr;
}

}  // namespace

void GiveKeyboardToPalette(const BookWindows& book) {
    TForm* palette = ShownPalette(book);
    if (!palette) return;
    // Given as a modal window gives it back: the window that just went
    // may leave the window manager handing it to the cover (xfwm4).
    palette->TakeKeyboardBack();
    for (int n = 1; n <= catalogue::kPaletteEntries; ++n) {
        TRadioButton* entry = PaletteEntry(*palette, n);
        if (entry && entry->Checked()) return entry->SetFocus();
    }
    palette->SetFocus();
}

bool GiveKeyboardToBook(const BookWindows& book) {
    if (ShownPalette(book)) {
        GiveKeyboardToPalette(book);
        return true;
    }
    if (TForm& contents = book.contents.Form(); contents.Visible()) {
        contents.SetFocus();
        return true;
    }
    return false;
}

void KeyboardAfterOpening(const BookWindows& book) {
    if (ShownPalette(book)) return;
    if (TForm& contents = book.contents.Form(); contents.Visible()) contents.SetFocus();
}

bool RouteContentsKey(const BookWindows& book, const TForm& from, int key) {
    if (key != kContentsKey) return false;
    TForm& contents = book.contents.Form();
    if (&from != &contents) {
        if (!contents.Visible()) return false;
        contents.SetFocus();
        return true;
    }
    if (!ShownPalette(book)) return false;
    GiveKeyboardToPalette(book);
    return true;
}
