#pragma once

// What the printer of the run is, in plain values: which printer, paper and
// orientation, where a page lands, how large the image prints and what a
// job asks the printing system for. Shared by the UI's side of printing
// (printer.h) and the print worker's (print_server.h).

#include <utility>
#include <vector>

#include "platform/widgets/control.h"

enum TPrinterOrientation { poPortrait, poLandscape };

// How long a print command or the setup dialog waits for the print server
// (or, printing to a file, for the file system) before it tells the reader
// and gives up. A local server answers in milliseconds and takes a page of
// a few hundred kilobytes in well under a second; ten seconds leaves room
// for a slow network queue while the reader is still waiting for an answer.
constexpr int kPrintServerBoundMs = 10000;

// The printer and settings of the run, plain values: nothing here holds a
// connection to the print server.
struct TPrinterSettings {
    // The queue; empty until the system's default printer is first looked
    // up, which then stays the printer of the run.
    String queue;
    // When set, pages go to this PDF file instead of a queue.
    String fileName;
    // The paper's PWG name (iso_a4_210x297mm); empty for the printer's own.
    String paper;
    TPrinterOrientation orientation = poPortrait;
};

// Where a page lands, in printer dots.
struct TPageGeometry {
    String queue;  // empty when printing to a file
    String paper;  // PWG name
    int dpi = 0;
    // The part of the sheet the printer reaches, from the page's top-left
    // as the page is oriented.
    TRect printable;
    // The sheet upright, and the part it reaches on it.
    int sheetWidth = 0, sheetHeight = 0;
    TRect uprightPrintable;
};

// The printed width and height in dots of a width x height pixel image, by
// the print scale: `printable` is the printable area's size in dots, `dpi`
// the printer's resolution and `screenPpi` the screen's pixels per inch.
std::pair<int, int> PrintedSize(TPrintScale scale, int width, int height, int printableWidth,
                                int printableHeight, int dpiX, int dpiY, int screenPpi);

// The options every job carries: one copy, one page per side, one side,
// no scaling by the printing system and the orientation chosen, so that a
// queue's own defaults cannot change the page.
std::vector<std::pair<String, String>> JobOptions(const String& paper,
                                                  TPrinterOrientation orientation);
