#pragma once

// The printer of the run, the printer-setup dialog and form printing.

#include <functional>
#include <memory>

#include "platform/widgets/control.h"

class QImage;
class QDialog;
class QPrinter;
class TForm;

enum TPrinterOrientation { poPortrait, poLandscape };

// Stands for the system's default printer with its default settings until
// the setup dialog replaces it. The printer is looked up at first use, and
// again at each use while there is none, so a printer installed later is
// found; once found it stays for the run.
class TPrinter {
  public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The device; throws when the system has no default printer.
    QPrinter& Device();
    // True while a job is being handed to the printing system.
    bool Printing() const { return printing_; }

    String PrinterName();
    // The file a print-to-file printer writes; empty for a real printer.
    String OutputFileName();
    TPrinterOrientation Orientation();
    void SetOrientation(TPrinterOrientation o);
    // The part of the sheet the printer can reach, in printer dots from the
    // sheet's top-left as the page is oriented; its size; the resolution.
    TRect PrintableArea();
    int PageWidth() { return PrintableArea().Width(); }
    int PageHeight() { return PrintableArea().Height(); }
    int XDpi();
    int YDpi();
    // The job's document name; nothing sets it, so jobs go without a name.
    String Title() const { return title_; }
    void SetTitle(const String& t) { title_ = t; }

    // Prints `image` stretched to width x height dots at the printable
    // area's top-left, on one page of one job, clipped to the printable area.
    // Returns once the job is handed over; meanwhile the event loop runs, and
    // another job started then fails with "Printing in progress".
    void PrintImage(const QImage& image, int width, int height);

    // Makes `device`, set up by the setup dialog, the printer of the run.
    void Adopt(std::unique_ptr<QPrinter> device);
    // Fails with "Printing in progress" while a job is being sent.
    void CheckNotPrinting() const;

  private:
    std::unique_ptr<QPrinter> device_;
    String title_;
    bool printing_ = false;
};

// The printer of the run, made at first call.
TPrinter* Printer();
// Replaces the printer of the run (a test's fresh start); returns the old one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);

// The print-setup dialog, filled with the current printer: printer, paper
// and orientation. OK makes the choice the printer of the run; Cancel changes
// nothing.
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
