#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TWindowManager;
struct xcb_connection_t;
struct xcb_client_message_event_t;

// The implementations WindowManager() chooses from; private to the
// windowing library.

// An X window manager, read from the X server; nullptr when the toolkit
// does not run on X. Only in a build with X (BOOK_HAVE_X11).
std::unique_ptr<TWindowManager> NewX11WindowManager();
// The name of the X display the toolkit talks to, for a connection of the
// layer's own to the same server; empty where the toolkit has none.
std::string ToolkitDisplayName();
// Any other window system: the toolkit's own view of its windows.
std::unique_ptr<TWindowManager> NewToolkitWindowManager();

// Of these stored shortcuts, those another client of the X server has
// grabbed for itself.
std::vector<int> X11KeysHeldElsewhere(xcb_connection_t* c, const std::vector<int>& shortCuts);
// The name the running X window manager gives itself on its check window
// (_NET_SUPPORTING_WM_CHECK); empty when none says.
std::string X11WindowManagerName(xcb_connection_t* c);

// The frames a compositing X window manager says it drew of the windows
// followed (x11_frame_drawn.cpp).
class X11FrameCounters {
  public:
    explicit X11FrameCounters(xcb_connection_t* c);
    ~X11FrameCounters();
    // Gives the window a frame counter of its own the compositor reports
    // on; false where the X server has no synchronisation extension.
    bool Follow(uint32_t window);
    // The window's picture is whole: a frame for the compositor to draw.
    void Painted(uint32_t window);
    // Whether the compositor has drawn the last frame painted (or nothing
    // is followed of the window).
    bool Drawn(uint32_t window) const;
    // A message to one of the program's windows; true when it was the
    // compositor's report on a frame, for no one else to handle.
    bool Saw(const xcb_client_message_event_t& message);

  private:
    struct Window;
    xcb_connection_t* c_;
    bool sync_ = false;
    uint32_t counterAtom_ = 0, protocols_ = 0, syncRequest_ = 0, frameDrawn_ = 0, frameTimings_ = 0;
    std::map<uint32_t, Window> followed_;
};
