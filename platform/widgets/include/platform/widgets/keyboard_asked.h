#pragma once

// Which window of the book is to have the keyboard, as controls and forms
// both ask for it.

class QWidget;

// Set on the top-level windows of the book's forms.
extern const char* const kBookWindow;
// Set on a window of the book that the book has asked to take the
// keyboard, so that what waits for the keyboard to settle waits for it.
extern const char* const kKeyboardAsked;

// The book asked this window to take the keyboard (SetFocus); until it has
// it, for a bound, another window's getting it is a step on the way.
void KeyboardAsked(QWidget* window);
