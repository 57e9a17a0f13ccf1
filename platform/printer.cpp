#include "platform/printer.h"

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <QWidget>
#include <cmath>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/layout.h"

namespace {

const char* const kNoDefaultPrinter = "There is no default printer currently selected";
const char* const kNotValid = "Printer selected is not valid";
const char* const kPrinting = "Printing in progress";

std::unique_ptr<TPrinter>& ThePrinter() {
    static std::unique_ptr<TPrinter> p;
    return p;
}

// The book prints up to the edge of what the printer reaches, which Qt's
// standard mode would not allow on a landscape page (see PrintableArea), so
// the printer works on the whole sheet and printing keeps to the area.
void Prepare(QPrinter& device) {
    device.setFullPage(true);
}

// Where Qt's print-system support keeps the job options chosen in the
// printer's properties dialog.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A printer set up like `from`, for the setup dialog to change: Qt's dialog
// switches its printer as the reader browses, also when it is cancelled.
std::unique_ptr<QPrinter> CopyOf(QPrinter& from) {
    std::unique_ptr<QPrinter> to;
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to = std::make_unique<QPrinter>(QPrinter::HighResolution);
        to->setOutputFormat(QPrinter::PdfFormat);
        to->setOutputFileName(from.outputFileName());
    } else {
        to = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(from.printerName()),
                                        QPrinter::HighResolution);
        to->printEngine()->setProperty(kCupsOptions, from.printEngine()->property(kCupsOptions));
    }
    to->setPageLayout(from.pageLayout());
    to->setColorMode(from.colorMode());
    to->setDuplex(from.duplex());
    to->setCopyCount(from.copyCount());
    to->setCollateCopies(from.collateCopies());
    to->setPageOrder(from.pageOrder());
    Prepare(*to);
    return to;
}

[[maybe_unused]] const bool registered = [] {
    RegisterComponentClass("TPrinterSetupDialog",
                           [](TComponent* owner) { return new TPrinterSetupDialog(owner); });
    return true;
}();

}  // namespace

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

QPrinter& TPrinter::Device() {
    if (device_) return *device_;
    // QPrinter() alone would quietly fall back to the first printer, or to a
    // PDF printer without a file, when there is no default.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw Exception(kNoDefaultPrinter);
    auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Some queues make Qt start in grayscale.
    device->setColorMode(QPrinter::Color);
    Prepare(*device);
    device_ = std::move(device);
    return *device_;
}

void TPrinter::Adopt(std::unique_ptr<QPrinter> device) {
    CheckNotPrinting();
    Prepare(*device);
    device_ = std::move(device);
}

TRect TPrinter::PrintableArea() {
    QPageLayout layout = Device().pageLayout();
    layout.setUnits(QPageLayout::Point);
    QMarginsF m = layout.minimumMargins();
    // Qt gives the margins of the upright sheet whatever the orientation;
    // the print system turns a landscape page a quarter turn
    // counter-clockwise onto the sheet.
    if (layout.orientation() == QPageLayout::Landscape)
        m = QMarginsF(m.bottom(), m.left(), m.top(), m.right());
    const QRectF area = layout.fullRect(QPageLayout::Point).marginsRemoved(m);
    const double dots = Device().resolution() / 72.0;
    const auto at = [dots](double points) { return static_cast<int>(std::lround(points * dots)); };
    return {at(area.left()), at(area.top()), at(area.right()), at(area.bottom())};
}

void TPrinter::CheckNotPrinting() const {
    if (printing_) throw Exception(kPrinting);
}

String TPrinter::PrinterName() {
    return Device().printerName().toStdString();
}

String TPrinter::OutputFileName() {
    return Device().outputFileName().toStdString();
}

TPrinterOrientation TPrinter::Orientation() {
    return Device().pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation o) {
    CheckNotPrinting();
    QPrinter& d = Device();
    d.setPageOrientation(o == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int TPrinter::XDpi() {
    return Device().logicalDpiX();
}
int TPrinter::YDpi() {
    return Device().logicalDpiY();
}

void TPrinter::PrintImage(const QImage& image, int width, int height) {
    CheckNotPrinting();
    QPrinter& device = Device();
    if (!device.isValid()) throw Exception(kNotValid);
    device.setDocName(QString::fromStdString(title_));
    const TRect area = PrintableArea();
    const QRect printable(area.Left, area.Top, area.Width(), area.Height());

    // Handing the page over (rendering the document, submitting it) happens
    // on a worker thread while this one keeps dispatching events, so the
    // reader can go on; the flag turns a second job away meanwhile. Qt allows
    // painting on a QPrinter outside the GUI thread.
    printing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{printing_};
    bool opened = false;
    std::unique_ptr<QThread> job(QThread::create([&] {
        QPainter p;
        if (!p.begin(&device)) return;
        opened = true;
        p.setClipRect(printable);
        p.drawImage(QRect(printable.topLeft(), QSize(width, height)), image);
        p.end();
    }));
    QEventLoop loop;
    // Queued, so a job that ends before the loop starts still stops it.
    QObject::connect(job.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    job->start();
    loop.exec();
    // The loop may also have been left by the application quitting.
    job->wait();
    if (!opened) throw Exception(kNotValid);
}

TPrinter* Printer() {
    auto& p = ThePrinter();
    if (!p) p = std::make_unique<TPrinter>();
    return p.get();
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer) {
    auto old = std::move(ThePrinter());
    ThePrinter() = std::move(printer);
    return old;
}

// ------------------------------------------------------------ setup dialog

std::function<bool(QPrintDialog&)> TPrinterSetupDialog::NextAnswer;

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner) : TComponent(owner) {}

bool TPrinterSetupDialog::Execute() {
    TPrinter& printer = *Printer();
    printer.CheckNotPrinting();
    auto choice = CopyOf(printer.Device());
    QWidget* parent = Application && Application->MainForm() && Application->MainForm()->Visible()
                          ? Application->MainForm()->Window()
                          : nullptr;
    QPrintDialog dialog(choice.get(), parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    bool ok;
    if (NextAnswer) {
        // Shown, not run: the dialog completes its choices when it appears.
        dialog.open();
        ok = NextAnswer(dialog);
        if (ok)
            dialog.accept();
        else
            dialog.reject();
        // The dialog keeps itself open on an unusable choice (an unwritable file).
        ok = ok && dialog.result() == QDialog::Accepted;
    } else {
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (ok) printer.Adopt(std::move(choice));
    return ok;
}

// ------------------------------------------------------------ form printing

QImage FormImage(const TForm& form) {
    QImage image(form.ClientWidth(), form.ClientHeight(), QImage::Format_RGB32);
    image.fill(QColor::fromRgb(ColorToRGB(form.Color())));
    // Rendering paints the widget tree itself, so windows covering the form
    // on the screen do not show.
    if (form.Visible() && !image.isNull())
        form.Handle()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void PrintForm(TForm& form) {
    TPrinter& printer = *Printer();
    printer.CheckNotPrinting();
    printer.Device();
    const QImage image = FormImage(form);
    const int W = image.width(), H = image.height();
    const int PW = printer.PageWidth(), PH = printer.PageHeight();
    int w = W, h = H;
    switch (form.PrintScale()) {
        case poPrintToFit:
            w = MulDiv(W, PH, H);
            if (w < PW) {
                h = PH;
            } else {
                w = PW;
                h = MulDiv(H, PW, W);
            }
            break;
        case poProportional: {
            const int P = Screen->PixelsPerInch();
            w = MulDiv(W, printer.XDpi(), P);
            h = MulDiv(H, printer.YDpi(), P);
            break;
        }
        case poNone:
            break;
    }
    printer.PrintImage(image, w, h);
}
