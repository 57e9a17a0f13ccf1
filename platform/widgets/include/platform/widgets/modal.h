#pragma once

// Modal windows (the error box, the open and printer-setup dialogs) come up
// above every window of the book, some of which stay on top, and give the
// keyboard back to the window they belong to when they close.

#include <functional>

class QWidget;

// Follows which of the book's windows last had the keyboard; the
// application starts it once.
void TrackModalOwners();

// The window a modal window belongs to: the book's active window, else the
// main window while it shows.
QWidget* ModalOwner();

// Runs a modal window above every window of the book and gives the keyboard
// back to its owner when it closes. `scripted`, when set, answers in place
// of the reader (tests): the window is opened, not run.
int RunModal(QWidget& modal, const std::function<int()>& scripted = {});
