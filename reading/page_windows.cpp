#include "reading/page_windows.h"

#include "platform/layout/layout.h"
#include "reading/pages.h"
#include "reading/palettes.h"

TPageWindow::TPageWindow(TComponent* owner, const BookWindows& book, catalogue::Section section)
    : TSectionForm(owner, section, Kind::PageWindow), book_(book) {
    Field("Panel1", Panel1);
    // Nothing here takes the keyboard, yet a page window the reader brings
    // forward keeps it: the book's keys and the contents key work here too.
    OnKeyDown = [this](TObject*, int& key, TShiftState) { RouteContentsKey(book_, *this, key); };
}

// Slots and timer are taken as the layout has them: their number differs
// from window to window (part 1 has a picture beyond its slots, and only
// some have a timer).
void TPageWindow::Build() {
    LoadFormLayout(*this);
    for (std::size_t n = 1; n < Image.size(); ++n)
        Image[n] = dynamic_cast<TImage*>(FindComponent("Image" + std::to_string(n)));
    Timer1 = dynamic_cast<TTimer*>(FindComponent("Timer1"));
    NameSlots();
}

// Names the window after its section and every picture slot after its page;
// the covers say their section, and each entry of the section's palette
// says the words of its page while that page is on view, so that a reader
// paging with the arrow keys hears the poem on the entry itself, and an
// entry never says a page that is not on view.
void TPageWindow::NameSlots() {
    const catalogue::SectionInfo& s = Section();
    SetAccessibleName(SectionTitle(s));
    for (int n = 1; n <= s.slotCount; ++n) PictureSlot(*this, n)->SetAccessibleName(SlotName(s, n));
    // The panel's caption is the section's emblem (the letters': a farewell
    // its pages always cover), which the window's name and every page's
    // words say already: a screen reader, which names the panel with every
    // page on it, is told nothing of it.
    Panel1->SetAccessibleName(String());
    // A cover shows the emblem on the panel's caption, which is read spaced out.
    for (int n : s.coverSlots)
        if (n)
            PictureSlot(*this, n)->SetAccessibleDescription(
                "제 " + std::to_string(catalogue::PartNumber(s.section)) + " 부 " + String(s.name));
    // The palettes are created before the page windows.
    TForm* palette = PaletteOf(book_, s.section);
    if (!palette) return;
    for (const catalogue::Page& p : s.pages)
        if (TRadioButton* entry = p.entry ? PaletteEntry(*palette, p.entry) : nullptr)
            entry->DescribeBy([this, slot = PictureSlot(*this, p.slot)] {
                return Visible() && slot->Visible() ? slot->AccessibleDescription() : String();
            });
}

TForm1::TForm1(TComponent* owner, const BookWindows& book) : TPageWindowOf(owner, book) {
    Handler("Timer1Timer", &TForm1::Timer1Timer);
}

void TForm1::Build() {
    TPageWindow::Build();
    Image[16]->SetAccessibleName("빈 그림");
}

// The picture always fills the panel less its bevel, so this never turns
// the panel black; it is kept as the layout wires it.
void TForm1::Timer1Timer(TObject*) {
    if (Image[1]->Width() > Panel1->Width()) Panel1->SetColor(clBlack);
}
