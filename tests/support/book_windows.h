#pragma once

// The book's windows as the tests reach them: one window table for the whole
// test program, filled by CreateBook as start-up fills it, with every window
// class's header, so that `book.part1->Image[3]` and the like work.

#include <string>
#include <utility>
#include <vector>

#include "book/windows.h"
#include "music/player_dialog.h"
#include "reading/about_window.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"

inline BookWindows book;

// Builds the sixteen windows as start-up does, and tears them down.
void CreateBook();
void DestroyBook();

// The table's entries in creation order, as names and windows (null while
// not created).
std::vector<std::pair<std::string, TForm*>> BookEntries();
