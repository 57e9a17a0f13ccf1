#pragma once

// Exposes the book's controls to assistive technology: windowed controls
// through their widgets, and pictures, bevels and labels, which have no
// widget, as children of the control they are painted on. Each control says
// what it is (TControl::AccessibleRole).

#include <functional>

#include "platform/core/types.h"

// Installs the accessibility factory once; called by TApplication::Initialize.
// `programName` names the program for assistive technology.
void InstallAccessibility(std::function<String()> programName);
