/*
 * Finds a section's windows and their controls, words the names read aloud for them, and switches
 * which picture slots are visible. Windows are matched by section and kind, controls by component
 * name, and a failed lookup gives null. ShowPage and ShowCover build on these lookups and keep no
 * record of the current page: the slots' own visibility is that record.
 */
#include "reading/pages.h"

#include <stdexcept>

#include "platform/widgets/accessible_graphics.h"

namespace {

TSectionForm* WindowOfSection(const BookWindows& book, catalogue::Section section,
                              TSectionForm::Kind kind) {
    TSectionForm* found = nullptr;
    // The walk visits every row, so the test on found keeps the first match; the cast passes over
    // windows that belong to no section.
    ForEachBookWindow([&](const auto& row) {
        auto* w = dynamic_cast<TSectionForm*>((book.*row.member).AsForm());
        if (!found && w && w->WindowKind() == kind && w->Section().section == section) found = w;
    });
    return found;
}

}  // namespace

TSectionForm* PageWindowOf(const BookWindows& book, catalogue::Section section) {
    return WindowOfSection(book, section, TSectionForm::Kind::PageWindow);
}

TSectionForm* PaletteOf(const BookWindows& book, catalogue::Section section) {
    return WindowOfSection(book, section, TSectionForm::Kind::Palette);
}

// A palette also has a section but yields null here, which lets Section below refuse it.
const catalogue::SectionInfo* SectionOfWindow(const TForm& window) {
    const auto* w = dynamic_cast<const TSectionForm*>(&window);
    return w && w->WindowKind() == TSectionForm::Kind::PageWindow ? &w->Section() : nullptr;
}

TImage* PictureSlot(const TForm& window, int n) {
    return dynamic_cast<TImage*>(window.FindComponent("Image" + std::to_string(n)));
}

TRadioButton* PaletteEntry(const TForm& palette, int n) {
    return dynamic_cast<TRadioButton*>(palette.FindComponent("RadioButton" + std::to_string(n)));
}

namespace {
const catalogue::SectionInfo& Section(const TForm& window) {
    const catalogue::SectionInfo* s = SectionOfWindow(window);
    if (!s) throw std::logic_error(window.Name() + " is not a page window");
    return *s;
}
}  // namespace

namespace {
// Drops blanks at both ends and reduces inner runs to one. A blank is only remembered, then
// written before the next character: "  a   b " becomes "a b", the last blank never being written.
String Trimmed(std::string_view s) {
    String out;
    bool blank = false;
    for (char c : s) {
        if (c == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}
}  // namespace

String SectionTitle(const catalogue::SectionInfo& section) {
    return section.section == catalogue::Section::Letters
               ? String(section.name)
               : std::to_string(catalogue::PartNumber(section.section)) + "부 " +
                     String(section.name);
}

String SlotName(const catalogue::SectionInfo& section, int slot) {
    const String part = SectionTitle(section);
    for (const auto& p : section.pages)
        if (p.slot == slot)
            return part + " — " + (p.number == 0 ? String("자서") : Trimmed(p.title));
    // A slot that no page claims is taken for a cover.
    return part + " — 표지";
}

void ShowPage(TForm& window, TImage& slot) {
    const catalogue::SectionInfo& s = Section(window);
    // Slot-number order, the cover slots included; TForm1's Image16 lies
    // outside the set.
    for (int n = 1; n <= s.slotCount; ++n) {
        TImage* img = PictureSlot(window, n);
        img->SetVisible(img == &slot);
    }
    window.Show();
    // Repeats the loop's work for a slot within slotCount; for one beyond it, this is the only
    // line that makes it visible.
    slot.SetVisible(true);
    AnnounceToReader(slot);
}

void ShowCover(TForm& partWindow) {
    const catalogue::SectionInfo& s = Section(partWindow);
    // Checked before any slot changes, so a section without a cover keeps its current picture.
    if (s.coverSlots[0] == 0) throw std::logic_error(partWindow.Name() + " has no cover");
    for (const catalogue::Page& p : s.pages) PictureSlot(partWindow, p.slot)->SetVisible(false);
    // Zero marks an unused cover entry. Several slots may make up one cover, but only the first is
    // announced.
    for (int n : s.coverSlots)
        if (n) PictureSlot(partWindow, n)->SetVisible(true);
    AnnounceToReader(*PictureSlot(partWindow, s.coverSlots[0]));
}
