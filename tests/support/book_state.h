#pragma once

// A text snapshot of the book's state for scenario tests: for every window
// of the table whether it is visible, its frame and window state; for page windows
// the visible slots and the panel colour.

#include <map>
#include <string>
#include <vector>

#include "support/book_windows.h"

class TForm;

struct WindowState {
    bool visible = false;
    int left = 0, top = 0, width = 0, height = 0;
    bool maximized = false;
    std::vector<int> visibleSlots;  // page windows only
    std::string panelColor;         // page windows only
    std::string Line() const;       // "visible 247,184 529x400 normal slots 1 panel clSilver"
};

struct BookState {
    std::map<std::string, WindowState> windows;  // by entry name
    std::string Text() const;
    // Names of the windows that are visible.
    std::vector<std::string> Visible() const;
};

BookState CaptureBookState();
