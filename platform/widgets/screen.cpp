#include "platform/widgets/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

// No state of its own: every answer is the toolkit's, so the one screen
// object serves before and after any application.
static TScreen theScreen;
TScreen* Screen = &theScreen;

namespace {
QScreen* Primary() {
    return QGuiApplication::primaryScreen();
}
}  // namespace

int TScreen::Width() const {
    return Primary() ? Primary()->geometry().width() : 0;
}
int TScreen::Height() const {
    return Primary() ? Primary()->geometry().height() : 0;
}
TRect TScreen::WorkAreaRect() const {
    if (!Primary()) return {};
    const QRect r = Primary()->availableGeometry();
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}
int TScreen::PixelsPerInch() const {
    return Primary() ? static_cast<int>(std::lround(Primary()->logicalDotsPerInchY())) : 96;
}
// Gives 13 at 96 per inch and 26 at 192.
int TScreen::TextHeight() const {
    return MulDiv(13, PixelsPerInch(), 96);
}
int TScreen::ColorDepth() const {
    return Primary() ? Primary()->depth() : 0;
}
