#pragma once

#include "platform/widgets/control.h"

// The screen the book is shown on.
class TScreen {
  public:
    int Width() const;
    int Height() const;
    // The screen less the desktop's panels.
    TRect WorkAreaRect() const;
    int PixelsPerInch() const;
    // Text height of the standard window font at this resolution; layouts
    // are rescaled by it over the text height they were drawn with.
    int TextHeight() const;
    // Bits per pixel of the screen's colours.
    int ColorDepth() const;
};

extern TScreen* Screen;
