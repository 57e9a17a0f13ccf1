#pragma once

#include "book/windows.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form_fields.h"
#include "platform/widgets/stdctrls.h"
#include "reading/pages.h"

// The section palettes: fourteen entries each, one per page that can be
// chosen. Entry N's click handler is RadioButtonNClick; all follow one
// pattern (Choose), so they are bound by name rather than written out.
class TPaletteWindow : public TSectionForm {
  public:
    // What every entry's click does: its page in the section's page window,
    // then the contents window to the front.
    void Choose(int entry);

  protected:
    TPaletteWindow(TComponent* owner, const BookWindows& book, catalogue::Section section);
    void Build() override;

  private:
    const BookWindows& book_;
};

template <catalogue::Section S, TClassName Class>
class TPaletteWindowOf : public TPaletteWindow {
  public:
    TPaletteWindowOf(TComponent* owner, const BookWindows& book) : TPaletteWindow(owner, book, S) {}
    String ClassName() const override { return Class.text; }
};

class TForm8 final : public TPaletteWindowOf<catalogue::Section::Part1, "TForm8"> {
    using TPaletteWindowOf::TPaletteWindowOf;
};
class TForm10 final : public TPaletteWindowOf<catalogue::Section::Part2, "TForm10"> {
    using TPaletteWindowOf::TPaletteWindowOf;
};
class TForm11 final : public TPaletteWindowOf<catalogue::Section::Part3, "TForm11"> {
    using TPaletteWindowOf::TPaletteWindowOf;
};
class TForm12 final : public TPaletteWindowOf<catalogue::Section::Part4, "TForm12"> {
    using TPaletteWindowOf::TPaletteWindowOf;
};
class TForm13 final : public TPaletteWindowOf<catalogue::Section::Letters, "TForm13"> {
    using TPaletteWindowOf::TPaletteWindowOf;
};

// The shown palette, in section order, takes the keyboard, at its checked
// entry if it has one, so that the arrow keys turn its pages.
void GiveKeyboardToPalette(const BookWindows& book);
// Where the keyboard belongs while the cover is covered: the shown palette
// as above, or else the contents window if it is shown. Returns false when
// neither is.
bool GiveKeyboardToBook(const BookWindows& book);
// After an opening command: a section shown without its palette (the
// preface, say) leaves the keyboard with the contents window, which the
// page window, holding nothing the keyboard can reach, would take.
void KeyboardAfterOpening(const BookWindows& book);
// The key that takes the keyboard from any window of a section to the
// contents window, and from the contents window to the section's palette.
inline constexpr int kContentsKey = 117;  // F6
bool RouteContentsKey(const BookWindows& book, const TForm& from, int key);

// A palette's entry chosen (the palette's Choose).
void ChooseEntry(TForm& palette, int entry);
