#pragma once

// Exposes the book's controls to assistive technology: windowed controls
// through their widgets, and pictures, bevels and labels, which have no
// widget, as children of the control they are painted on.

class TControl;

// Installs the accessibility factory once; called by TApplication::Initialize.
void InstallAccessibility();
// A graphic control is going away: its interface must go with it.
void ForgetAccessible(TControl* control);
