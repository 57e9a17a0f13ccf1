#pragma once

#include <functional>

#include "platform/core/types.h"

// A font as the layouts describe it. A negative height is the character
// height in pixels; a positive one the cell height.
class TFont {
  public:
    String Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    int Style = 0;  // TFontStyle bits

    bool operator==(const TFont&) const = default;
};

// Maps the family names of the layouts to installed faces. Idempotent.
void InstallFontSubstitutions();

// True when some installed face covers Hangul; without one every Korean
// text is drawn as empty boxes.
bool HangulFontInstalled();
