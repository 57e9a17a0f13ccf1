#pragma once

#include <memory>
#include <string>

class TWindowManager;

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
