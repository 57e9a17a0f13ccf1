#pragma once

#include "book/windows.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"
#include "reading/pages.h"

// The section palettes: fourteen entries each, one per page that can be
// chosen. Entry N's click handler is RadioButtonNClick; all follow one
// pattern (Choose), so they are bound by name rather than written out.
class TPaletteWindow : public TSectionForm {
  public:
    TPaletteWindow(TComponent* owner, const BookWindows& book, catalogue::Section section);
    // What every entry's click does: its page in the section's page window,
    // then the contents window to the front.
    void Choose(int entry);

  protected:
    void Build() override;

  private:
    const BookWindows& book_;
};

class TForm8 : public TPaletteWindow {
  public:
    TForm8(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm8"; }
};

class TForm10 : public TPaletteWindow {
  public:
    TForm10(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm10"; }
};

class TForm11 : public TPaletteWindow {
  public:
    TForm11(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm11"; }
};

class TForm12 : public TPaletteWindow {
  public:
    TForm12(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm12"; }
};

class TForm13 : public TPaletteWindow {
  public:
    TForm13(TComponent* owner, const BookWindows& book);
    String ClassName() const override { return "TForm13"; }
};

// The shown palette, in section order, takes the keyboard, at its checked
// entry if it has one, so that the arrow keys turn its pages.
void GiveKeyboardToPalette(const BookWindows& book);

// A palette's entry chosen (the palette's Choose).
void ChooseEntry(TForm& palette, int entry);
