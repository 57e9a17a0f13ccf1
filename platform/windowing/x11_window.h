#pragma once

#include <optional>

class QWidget;

// What the X window manager says of a top-level window, read from the X
// server itself: Qt's own view of a window's state changes the moment the
// program asks, long before the window manager has acted. Every function
// answers nothing (or does nothing) when the program does not run on X.
namespace x11 {

struct Extents {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct WmState {
    bool maximised = false;  // both ways; one alone is a window manager's step in between
    bool minimised = false;
};

// The frame the window manager gives the window now (_NET_FRAME_EXTENTS).
std::optional<Extents> FrameExtents(QWidget* window);
// The frame of a window just mapped, once the window manager has framed it.
std::optional<Extents> WaitFrameExtents(QWidget* window, int timeoutMs);
// Asks the window manager for its estimate of the frame of a window not yet
// mapped, without waiting; TakeFrameExtents reads the answer later. Only an
// estimate: some answer with a normal window's frame whatever the window's
// type.
void AskFrameExtents(QWidget* window);
std::optional<Extents> TakeFrameExtents(QWidget* window, int timeoutMs);
std::optional<WmState> State(QWidget* window);
// Sends what the program has asked of the X server so far, without waiting.
void Flush();
// Waits until the window manager has mapped (and so stacked) a window the
// program just showed; false when it has not within the time.
bool WaitMapped(QWidget* window, int timeoutMs);
// Asks the window manager to activate (focus and raise) a mapped window now,
// in order with the program's other requests.
bool Activate(QWidget* window);
// Offers the window manager only moving, closing and (if resizable) resizing:
// no minimise or maximise functions or buttons.
void SetCloseBoxOnly(QWidget* window, bool resizable);

}  // namespace x11
