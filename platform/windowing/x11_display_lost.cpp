#include <QGuiApplication>

#include "platform/windowing/window_managers.h"
#include "platform/windowing/window_system.h"

// After the toolkit's headers: Xlib's macros (Status, Bool) break them.
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

// Xlib's own handler, and the toolkit's that ends in it, call exit(): run on
// a streaming thread of the media system's video output while the main
// thread is in exit() too, the two tear the process down together and it
// dies of a segmentation fault. Nothing can be saved once the X server is
// gone, so the process ends at once, on whichever thread notices first.
int DisplayLost(Display*) {
    static const char message[] = "The connection to the X server was lost.\n";
    // Straight to the descriptor: another thread may hold stdio's lock.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

}  // namespace

void EndAtOnceWhenTheDisplayIsLost() {
    if (CurrentWindowSystem() == TWindowSystem::X11) XSetIOErrorHandler(DisplayLost);
}

std::string ToolkitDisplayName() {
    auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x ? x->display() : nullptr;
    return display ? XDisplayString(display) : "";
}
