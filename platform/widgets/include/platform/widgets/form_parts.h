#pragma once

// Shared by the parts of TForm (form.cpp, form_frame.cpp, form_showing.cpp);
// private to the widgets library.

#include <set>

class QWidget;
class TForm;

// The book asked this window to take the keyboard (SetFocus); until it has
// it, for a bound, another window's getting it is a step on the way.
void KeyboardAsked(QWidget* window);
bool KeyboardAskedElsewhere(const QWidget* window);

// Every form there is: a style's frame learnt on one concerns them all, and
// the window manager's reports are handed to the form of their window.
std::set<TForm*>& FormsOnScreen();
