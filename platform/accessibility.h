#pragma once

// Exposes the book's controls to assistive technology: windowed controls
// through their widgets, and pictures, bevels and labels, which have no
// widget, as children of the control they are painted on.

#include "platform/types.h"

class TControl;

// Installs the accessibility factory once; called by TApplication::Initialize.
void InstallAccessibility();
// A graphic control is going away: its interface must go with it.
void ForgetAccessible(TControl* control);
// A picture's description changed.
void GraphicDescriptionChanged(TControl* control);
// Tells the reader what has just come on view: a screen reader speaks a
// description change only for the object that has the keyboard, so the text
// goes to that object once the current input has been handled (an arrow key
// on a palette moves the focus after it has chosen the page).
void AnnounceToFocus(const String& text);
