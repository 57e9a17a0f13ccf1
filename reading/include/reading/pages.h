#pragma once

// A section's two windows, its page window and its palette, and the two
// operations that change what a page window shows.

#include "book/page_catalogue.h"
#include "book/windows.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

// A window that belongs to a section: its page window or its palette.
class TSectionForm : public TForm {
  public:
    enum class Kind { PageWindow, Palette };
    TSectionForm(TComponent* owner, catalogue::Section section, Kind kind)
        : TForm(owner), section_(section), kind_(kind) {}
    const catalogue::SectionInfo& Section() const { return catalogue::info(section_); }
    Kind WindowKind() const { return kind_; }

  private:
    catalogue::Section section_;
    Kind kind_;
};

// A section's page window and palette; null until created.
TSectionForm* PageWindowOf(const BookWindows& book, catalogue::Section section);
TSectionForm* PaletteOf(const BookWindows& book, catalogue::Section section);

// The section whose page window this is, or null.
const catalogue::SectionInfo* SectionOfWindow(const TForm& window);
// ImageN of a page window, or null.
TImage* PictureSlot(const TForm& window, int n);
// Entry N (1..14) of a palette; null if there is none.
TRadioButton* PaletteEntry(const TForm& palette, int n);

// A page window as it is heard: "1부 사랑의 기술".
String SectionTitle(const catalogue::SectionInfo& section);
// How a slot is read aloud: "1부 사랑의 기술 — 사랑의기술3".
String SlotName(const catalogue::SectionInfo& section, int slot);

// Exactly `slot` visible among the window's slots, the window shown and in
// front. Centres the window only when its centring is armed.
void ShowPage(TForm& window, TImage& slot);
// The cover slot(s) visible and every page slot hidden; does not show the
// window (the caller re-arms centring first).
void ShowCover(TForm& partWindow);
