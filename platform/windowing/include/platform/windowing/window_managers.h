#pragma once

#include <memory>
#include <string>
#include <vector>

class TWindowManager;
struct xcb_connection_t;

// The implementations WindowManager() chooses from; private to the
// windowing library.

// An X window manager, read from the X server; nullptr when the toolkit
// does not run on X. Only in a build with X (BOOK_HAVE_X11).
std::unique_ptr<TWindowManager> NewX11WindowManager();
// Any other window system: the toolkit's own view of its windows.
std::unique_ptr<TWindowManager> NewToolkitWindowManager();

// Of these stored shortcuts, those another client of the X server has
// grabbed for itself.
std::vector<int> X11KeysHeldElsewhere(xcb_connection_t* c, const std::vector<int>& shortCuts);
// The name the running X window manager gives itself on its check window
// (_NET_SUPPORTING_WM_CHECK); empty when none says.
std::string X11WindowManagerName(xcb_connection_t* c);
