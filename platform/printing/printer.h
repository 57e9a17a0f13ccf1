#pragma once

// The printer of the run, the printer-setup dialog and form printing.
// Nothing here that talks to the print server runs on the UI thread: look-
// ups and jobs go to the print worker (print_worker.h), and the UI goes on
// dispatching events until they end or the bound below passes.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/widgets/control.h"

class QImage;
class QDialog;
class TForm;
class TPrintCall;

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

class TPrinter {
  public:
    TPrinter() = default;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // True while a print command or a look-up waits for the print worker.
    bool Printing() const { return busy_; }
    // Fails with "Printing in progress" while so.
    void CheckNotPrinting() const;

    const TPrinterSettings& Settings() const { return settings_; }
    // Makes these the printer and settings of the run.
    void Adopt(const TPrinterSettings& settings);
    TPrinterOrientation Orientation() const { return settings_.orientation; }
    void SetOrientation(TPrinterOrientation o);
    // The file a print-to-file printer writes; empty for a queue.
    String OutputFileName() const { return settings_.fileName; }
    // The job's document name; nothing sets it, so jobs go without a name.
    String Title() const { return title_; }
    void SetTitle(const String& t) { title_ = t; }

    // These ask the print server through the worker, bounded; they throw
    // when the system has no default printer, the printer is gone or the
    // server does not answer.
    String PrinterName();
    TPageGeometry Geometry();
    TRect PrintableArea() { return Geometry().printable; }
    int PageWidth() { return PrintableArea().Width(); }
    int PageHeight() { return PrintableArea().Height(); }
    int XDpi() { return Geometry().dpi; }
    int YDpi() { return Geometry().dpi; }

    // Prints the image on one page of one job, sized by `scale`, at the
    // printable area's top-left and clipped to it. Returns once the job is
    // handed over; meanwhile the event loop runs, and another print
    // started then fails with "Printing in progress".
    void PrintImage(const QImage& image, TPrintScale scale, int screenPpi);

  private:
    friend class TPrinterSetupDialog;
    // Runs `work` on the print worker while the UI waits, busy meanwhile
    // (print_worker.h, AwaitPrintCall); false when the program is ending.
    bool Await(std::function<void(TPrintCall&)> work, const String& abandoned,
               const String& committed = "");

    TPrinterSettings settings_;
    String title_;
    bool busy_ = false;
};

// The printer of the run, made at first call.
TPrinter* Printer();
// Replaces the printer of the run (a test's fresh start); returns the old one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);

// The print-setup dialog, filled with the current printer: printer, paper
// and orientation. OK makes the choice the printer of the run; Cancel changes
// nothing. It opens whenever it has something to offer, which is always:
// printing to a PDF file needs no printer.
class TPrinterSetupDialog : public TComponent {
  public:
    explicit TPrinterSetupDialog(TComponent* owner);
    String ClassName() const override { return "TPrinterSetupDialog"; }

    // True when the reader confirmed.
    bool Execute();

    // Lets a test stand in for the reader: when set, it is handed the filled
    // dialog instead of it being shown, may change its choices, and answers
    // true for OK or false for Cancel.
    static std::function<bool(QDialog& dialog)> NextAnswer;
};

// Registers the printer-setup dialog for the layouts.
void RegisterPrinterClasses();

// The form's client area as the screen shows it (its background colour
// alone while it is hidden).
QImage FormImage(const TForm& form);
// Prints the form's image on one page, sized by its PrintScale.
void PrintForm(TForm& form);
