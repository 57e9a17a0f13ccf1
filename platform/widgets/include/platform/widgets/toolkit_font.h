#pragma once

// The toolkit's font for a font of the layouts; the platform's own (tests
// reach it through platform/testing).

#include <QFont>

class TFont;

QFont ToQFont(const TFont& font);
