#pragma once

#include <string>

// The environment that decides which window system the book runs on.
struct SessionEnvironment {
    std::string qtPlatform;      // QT_QPA_PLATFORM
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
};

// The toolkit platform the book asks for, or empty to leave the choice as it
// is. The book places its own windows, which only an X server lets a program
// do; a Wayland desktop usually offers one too (XWayland).
std::string ChooseQtPlatform(const SessionEnvironment& env);

// Applies the choice to this process; before the application object exists.
void ChooseWindowSystem();

// The window system the toolkit runs on, once the application object
// exists: the one place that tells them apart.
enum class TWindowSystem { X11, Wayland, Headless, Other };
TWindowSystem CurrentWindowSystem();

// True when a real window system is present (not the offscreen one).
bool HasDisplay();

// Once the application object exists: losing the X server ends the process
// at once with status 1, whichever thread's connection notices it first.
void EndAtOnceWhenTheDisplayIsLost();
