#include "platform/windowing/window_system.h"

#include <QGuiApplication>
#include <cstdlib>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string ChooseQtPlatform(const SessionEnvironment& env) {
    if (!env.qtPlatform.empty()) return {};
    const bool wayland = !env.waylandDisplay.empty() || env.sessionType == "wayland";
    // A DISPLAY left over from an ended X session: Wayland, if there is one,
    // still beats not starting.
    if (!env.display.empty()) return wayland ? "xcb;wayland" : "xcb";
    if (wayland) return "wayland";
    return {};
}

void ChooseWindowSystem() {
    const std::string platform = ChooseQtPlatform(
        {Env("QT_QPA_PLATFORM"), Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("XDG_SESSION_TYPE")});
    if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

TWindowSystem CurrentWindowSystem() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return TWindowSystem::Headless;
    const QString p = QGuiApplication::platformName();
    if (p == "xcb") return TWindowSystem::X11;
    if (p.startsWith("wayland")) return TWindowSystem::Wayland;
    if (p == "offscreen" || p == "minimal") return TWindowSystem::Headless;
    return TWindowSystem::Other;
}

bool HasDisplay() {
    return CurrentWindowSystem() != TWindowSystem::Headless;
}

#ifndef BOOK_HAVE_X11
// Built without X: whatever window system runs, the toolkit's own handling
// of a lost connection stands.
void EndAtOnceWhenTheDisplayIsLost() {}
#endif
