#pragma once

// The printing system's side of printing: the printers and their papers,
// where a page lands, and handing one page over to a queue through libcups
// or to a PDF file. Everything here may wait on the print server or a file
// system, so it runs on the print worker only (print_worker.h).

#include <QImage>
#include <vector>

#include "platform/printing/print_settings.h"

class TPrintCall;

// A sheet as a printer takes it, upright, in PDF points.
struct TPaper {
    String media;  // PWG name, as jobs ask for it
    String name;   // as the reader knows it ("A4")
    double width = 0, height = 0;
    // What the printer cannot reach at each edge of the upright sheet.
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct TQueue {
    String name, makeAndModel, location;
    String info;  // the description the printer's owner gave it
    // The print server's word: 3 idle, 4 printing, 5 stopped.
    int state = 3;
    bool accepting = true;
    std::vector<TPaper> papers;
    int defaultPaper = 0;
};

// What the setup dialog offers.
struct TPrinterChoices {
    std::vector<TQueue> queues;
    String defaultQueue;  // empty when the system has none
    std::vector<TPaper> filePapers;
};

// The printers the print server has; none when no server runs.
TPrinterChoices LookUpPrinters();

// Where a page printed with `settings` lands.
TPageGeometry LookUpGeometry(const TPrinterSettings& settings);

struct TPageJob {
    TPrinterSettings settings;
    QImage image;
    TPrintScale scale = poProportional;
    int screenPixelsPerInch = 96;
    String title;
};

// Prints the image on one page; returns the queue it went to (empty for a
// file). Throws Exception with the printing system's message. A job the UI
// gave up on (call.Commit() false) is cancelled and never prints.
String PrintPage(const TPageJob& job, TPrintCall& call);
