#pragma once

// The printer of the run, the printer-setup dialog and form printing.
// Nothing here that talks to the print server runs on the UI thread: look-
// ups and jobs go to the print worker (print_worker.h), and the UI goes on
// dispatching events until they end or kPrintServerBoundMs passes
// (print_settings.h).

#include <functional>
#include <memory>

#include "platform/printing/print_settings.h"

class QImage;
class TForm;
class TPrintCall;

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

  private:
    friend class TPrinterSetupDialog;
    friend void PrintForm(TForm& form);
    // Prints the image on one page of one job, sized by `scale`, at the
    // printable area's top-left and clipped to it. Returns once the job is
    // handed over; meanwhile the event loop runs, and another print
    // started then fails with "Printing in progress". False when the
    // program ended meanwhile.
    bool PrintImage(const QImage& image, TPrintScale scale, int screenPpi);
    // Runs `work` on the print worker while the UI waits, busy meanwhile
    // (print_worker.h, AwaitPrintCall); false when the program is ending.
    bool Await(std::function<void(TPrintCall&)> work, const String& abandoned,
               const String& committed = "");

    TPrinterSettings settings_;
    String title_;
    bool busy_ = false;
};

// The printer of the run, made at first call; it goes with the
// application (platform/core/context.h).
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
    BOOK_COMPONENT_NAME(TPrinterSetupDialog)

    // True when the reader confirmed. A test answers in the reader's place
    // (platform/widgets/dialog_answers.h).
    bool Execute();
};

// Registers the printer-setup dialog for the layouts.
void RegisterPrinterClasses();

// Prints the form's client area as the screen shows it (its background
// colour alone while it is hidden) on one page, sized by its PrintScale.
void PrintForm(TForm& form);
