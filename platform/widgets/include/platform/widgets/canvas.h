#pragma once

// What controls paint on: the toolkit's painter under a name of the
// platform's own, so that the headers of the controls name no toolkit type.

#include <QPainter>

class TCanvas : public QPainter {
  public:
    using QPainter::QPainter;
};
