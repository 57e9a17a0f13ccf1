#pragma once

// Shared by the parts of TForm (form.cpp, form_frame.cpp, form_showing.cpp);
// private to the widgets library.

#include <chrono>
#include <set>

#include "platform/widgets/keyboard_asked.h"

class QWidget;
class TForm;

// Whether the book asked another window to take the keyboard a moment ago
// (keyboard_asked.h), which it does not have yet.
bool KeyboardAskedElsewhere(const QWidget* window);
// A window of the program that had the keyboard goes off the screen.
void WentWithTheKeyboard();
std::chrono::steady_clock::time_point& LastWent();

// Every form there is: a style's frame learnt on one concerns them all, and
// the window manager's reports are handed to the form of their window.
std::set<TForm*>& FormsOnScreen();

// How long the book waits for the window manager to put a window it shows
// on the screen (so that it can be activated before whatever the handler
// raises next, and painted before anything else is done at start-up), to
// frame the first window of a style (so that the rest of the handler reads
// real frames), or to take in a window's withdrawal before it is shown
// again. openbox, metacity, xfwm4, icewm and kwin map a window within
// 10-50 ms here; ten times that allows for a loaded machine, and a window
// manager that does not answer holds a handler up this long once.
inline constexpr std::chrono::milliseconds kShownBound{500};
