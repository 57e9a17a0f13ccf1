#pragma once

#include <memory>

class TWindowManager;

// The implementations WindowManager() chooses from; private to the
// windowing library.

// An X window manager, read from the X server; nullptr when the toolkit
// does not run on X. Only in a build with X (BOOK_HAVE_X11).
std::unique_ptr<TWindowManager> NewX11WindowManager();
// Any other window system: the toolkit's own view of its windows.
std::unique_ptr<TWindowManager> NewToolkitWindowManager();
