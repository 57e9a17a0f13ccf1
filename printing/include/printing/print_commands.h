#pragma once

// The main window's print commands. Errors leave as Exception for the
// caller's error box; print scales already set stay set.

#include "book/windows.h"

class TForm;
class TPrinterSetupDialog;

// Runs the printer-setup dialog; the outcome needs no reply.
void PrinterSetup(TPrinterSetupDialog& dialog);
// Prints the chosen window as large as the printable area allows.
void PrintToFit(const BookWindows& book);
// Prints the chosen window at its size on the screen.
void PrintSmall(const BookWindows& book);

// The page window of the first palette, in section order, with a checked
// entry whose page window shows; when none of those shows, the first with
// a checked entry; the main window when no palette has one.
TForm* WindowToPrint(const BookWindows& book);
