#pragma once

// A text snapshot of the book's state for scenario tests: for every registry
// window whether it is visible, its frame and window state; for page windows
// the visible slots and the panel colour.

#include <map>
#include <string>
#include <vector>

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
    std::map<std::string, WindowState> windows;  // by registry entry name
    std::string Text() const;
    // Names of the registry windows that are visible.
    std::vector<std::string> Visible() const;
};

BookState CaptureBookState();
// The registry in creation order, as names and windows (null when empty).
std::vector<std::pair<std::string, TForm*>> RegistryEntries();

// Builds the sixteen windows as start-up does, and tears them down.
void CreateBook();
void DestroyBook();
