#pragma once

#include "platform/widgets/buttons.h"
#include "platform/widgets/form.h"
#include "platform/widgets/stdctrls.h"

// The section palettes: fourteen entries each, one per page that can be
// chosen. Entry N's click handler is RadioButtonNClick; all follow one
// pattern (ChooseEntry), so they are bound by name rather than written out.
class TForm8 : public TForm {
  public:
    explicit TForm8(TComponent* owner);
    String ClassName() const override { return "TForm8"; }
};

class TForm10 : public TForm {
  public:
    explicit TForm10(TComponent* owner);
    String ClassName() const override { return "TForm10"; }
};

class TForm11 : public TForm {
  public:
    explicit TForm11(TComponent* owner);
    String ClassName() const override { return "TForm11"; }
};

class TForm12 : public TForm {
  public:
    explicit TForm12(TComponent* owner);
    String ClassName() const override { return "TForm12"; }
};

class TForm13 : public TForm {
  public:
    explicit TForm13(TComponent* owner);
    String ClassName() const override { return "TForm13"; }
};

// Entry N (1..14) of a palette; null if there is none.
TRadioButton* PaletteEntry(const TForm& palette, int n);

// The shown palette, in part order, takes the keyboard, at its checked
// entry if it has one, so that the arrow keys turn its pages.
void GiveKeyboardToPalette();

// What every entry's click does: its page in the palette's page window,
// then the contents window to the front.
void ChooseEntry(const TForm& palette, int entry);
