#pragma once

#include <functional>
#include <thread>

#include "platform/core/types.h"

class QFont;

// A font as the layouts describe it. A negative height is the character
// height in pixels; a positive one the cell height.
class TFont {
  public:
    String Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    int Style = 0;  // TFontStyle bits

    bool operator==(const TFont&) const = default;
    QFont ToQFont() const;
};

// Maps the family names of the layouts to installed faces. Idempotent.
void InstallFontSubstitutions();

// True when some installed face covers Hangul; without one every Korean
// text is drawn as empty boxes.
bool HangulFontInstalled();

// Reads fontconfig's configuration on a thread of its own while the
// application object and the first window are made, before anything else
// runs beside them: the first caption drawn needs it, and on the GUI thread
// it would come after the window is mapped. The same files are read, so
// nothing drawn changes. The destructor waits for the thread. Without
// fontconfig (BOOK_FONTCONFIG off) it does nothing.
class TFontConfigReader {
  public:
    TFontConfigReader();
    ~TFontConfigReader();
    TFontConfigReader(const TFontConfigReader&) = delete;
    TFontConfigReader& operator=(const TFontConfigReader&) = delete;

  private:
    std::thread worker_;
};
