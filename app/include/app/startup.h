#pragma once

#include <functional>
#include <string>
#include <vector>

class TApplication;
class TMainMenu;
class Tsplashscreen;
struct BookWindows;

// Creates the sixteen windows into `windows`, in the order of the window
// table, while the splash is shown; frees the splash however that ends, and
// lets an error pass on. `afterEach` (tests) is called with each entry's
// name once its window is built, while the splash still shows.
void CreateBookWindows(
    TApplication& app, BookWindows& windows,
    const std::function<void(const char* entry, Tsplashscreen& splash)>& afterEach = {});

// The whole start-up and the message loop. Returns the process exit status;
// a window that cannot be loaded is reported and gives a non-zero status.
// The windows keep a reference to `windows` until `app` destroys them.
int RunBook(TApplication& app, BookWindows& windows);

// What the reader is told when the window manager (or another program)
// keeps some of the menu's shortcuts from the book; empty when none is.
std::string KeysHeldElsewhereMessage(const std::vector<int>& shortCuts);
// Asks the window manager about every shortcut of `menu`, and says on
// standard error which of them never reach the book.
void SayOfKeysHeldElsewhere(TMainMenu& menu);
