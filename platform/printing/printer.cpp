#include "platform/printing/printer.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "platform/core/properties.h"
#include "platform/widgets/form.h"
#include "platform/widgets/modal.h"
#include "platform/widgets/screen.h"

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
// the printer works on the whole sheet and printing keeps to the area. A
// print command prints one page, once, on one side, whatever the queue's
// own defaults say.
void Prepare(QPrinter& device);

// A printer set up like `from`, for one job.
std::unique_ptr<QPrinter> CopyForJob(const QPrinter& from) {
    std::unique_ptr<QPrinter> to;
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to = std::make_unique<QPrinter>(QPrinter::HighResolution);
        to->setOutputFormat(QPrinter::PdfFormat);
        to->setOutputFileName(from.outputFileName());
    } else {
        to = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(from.printerName()),
                                        QPrinter::HighResolution);
    }
    to->setPageLayout(from.pageLayout());
    to->setColorMode(from.colorMode());
    to->setFullPage(from.fullPage());
    to->setDocName(from.docName());
    Prepare(*to);
    return to;
}

void Prepare(QPrinter& device) {
    device.setFullPage(true);
    device.setCopyCount(1);
    device.setDuplex(QPrinter::DuplexNone);
    device.setPrintRange(QPrinter::AllPages);
    device.setPageRanges({});
}

// The printer, paper and orientation of the run, chosen in a dialog like the
// classic print-setup dialog. Nothing about copies, page ranges, sides or
// pages per sheet is offered: every print command prints one page.
class SetupDialog : public QDialog {
  public:
    SetupDialog(QPrinter& current, QWidget* parent) : QDialog(parent) {
        setWindowTitle("Print Setup");
        setObjectName("PrintSetup");
        auto* printerBox = new QGroupBox("Printer", this);
        auto* printerForm = new QFormLayout(printerBox);
        printers_ = new QComboBox(printerBox);
        printers_->setObjectName("printers");
        const QStringList names = QPrinterInfo::availablePrinterNames();
        printers_->addItems(names);
        printers_->addItem(kToFile);
        type_ = new QLabel(printerBox);
        type_->setObjectName("type");
        location_ = new QLabel(printerBox);
        location_->setObjectName("location");
        fileName_ = new QLineEdit(printerBox);
        fileName_->setObjectName("filename");
        printerForm->addRow("&Name:", printers_);
        printerForm->addRow("Type:", type_);
        printerForm->addRow("Where:", location_);
        printerForm->addRow("&File:", fileName_);

        auto* paperBox = new QGroupBox("Paper", this);
        auto* paperForm = new QFormLayout(paperBox);
        paper_ = new QComboBox(paperBox);
        paper_->setObjectName("paperSize");
        paperForm->addRow("Si&ze:", paper_);

        auto* orientationBox = new QGroupBox("Orientation", this);
        auto* orientationRow = new QVBoxLayout(orientationBox);
        portrait_ = new QRadioButton("P&ortrait", orientationBox);
        portrait_->setObjectName("portrait");
        landscape_ = new QRadioButton("&Landscape", orientationBox);
        landscape_->setObjectName("landscape");
        orientationRow->addWidget(portrait_);
        orientationRow->addWidget(landscape_);

        problem_ = new QLabel(this);
        problem_->setObjectName("problem");
        problem_->hide();
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* lower = new QHBoxLayout;
        lower->addWidget(paperBox, 1);
        lower->addWidget(orientationBox);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(printerBox);
        layout->addLayout(lower);
        layout->addWidget(problem_);
        layout->addWidget(buttons);

        const bool toFile = current.outputFormat() == QPrinter::PdfFormat;
        const int at = toFile ? -1 : names.indexOf(current.printerName());
        printers_->setCurrentIndex(at >= 0 ? at : printers_->count() - 1);
        fileName_->setText(toFile ? current.outputFileName() : QString());
        ShowPrinter(current.pageLayout().pageSize());
        (current.pageLayout().orientation() == QPageLayout::Landscape ? landscape_ : portrait_)
            ->setChecked(true);
        connect(printers_, &QComboBox::currentIndexChanged, this, [this] { ShowPrinter({}); });
    }

    // A printer set up as chosen; only valid after OK.
    std::unique_ptr<QPrinter> Choice() const {
        std::unique_ptr<QPrinter> to;
        if (ToFile()) {
            to = std::make_unique<QPrinter>(QPrinter::HighResolution);
            to->setOutputFormat(QPrinter::PdfFormat);
            to->setOutputFileName(fileName_->text());
        } else {
            to = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printers_->currentText()),
                                            QPrinter::HighResolution);
        }
        // Some queues make Qt start in grayscale.
        to->setColorMode(QPrinter::Color);
        if (paper_->currentIndex() >= 0) to->setPageSize(sizes_.at(paper_->currentIndex()));
        to->setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
        Prepare(*to);
        return to;
    }

    // Stays open on a file that cannot be written, as the reader would
    // otherwise learn it only when printing.
    void accept() override {
        if (ToFile()) {
            const QFileInfo file(fileName_->text());
            const QFileInfo folder(file.absolutePath());
            if (fileName_->text().isEmpty() || file.isDir() || !folder.isDir() ||
                !folder.isWritable()) {
                problem_->setText("The file cannot be written: " + fileName_->text());
                problem_->show();
                fileName_->setFocus();
                return;
            }
        }
        QDialog::accept();
    }

  private:
    static constexpr const char* kToFile = "Print to File (PDF)";

    bool ToFile() const { return printers_->currentIndex() == printers_->count() - 1; }

    // Fills the printer's details and papers, keeping `paper` chosen where
    // the printer has it, else the printer's own default.
    void ShowPrinter(const QPageSize& paper) {
        const bool toFile = ToFile();
        const QPrinterInfo info =
            toFile ? QPrinterInfo() : QPrinterInfo::printerInfo(printers_->currentText());
        type_->setText(toFile ? "PDF file" : info.makeAndModel());
        location_->setText(toFile ? QString() : info.location());
        fileName_->setEnabled(toFile);
        sizes_ =
            toFile ? QList<QPageSize>{QPageSize(QPageSize::A4),       QPageSize(QPageSize::Letter),
                                      QPageSize(QPageSize::Legal),    QPageSize(QPageSize::A3),
                                      QPageSize(QPageSize::A5),       QPageSize(QPageSize::B5),
                                      QPageSize(QPageSize::Executive)}
                   : info.supportedPageSizes();
        const QPageSize fallback = toFile ? QPageSize(QPageSize::A4) : info.defaultPageSize();
        paper_->clear();
        // A printer lists some sizes twice (A4, and A4 without borders):
        // the one of the same name wins over one of the same size.
        const auto best = [this](const QPageSize& want) {
            int same = -1;
            for (int i = 0; i < sizes_.size(); ++i) {
                if (sizes_[i].key() == want.key()) return i;
                if (same < 0 && sizes_[i].isEquivalentTo(want)) same = i;
            }
            return same;
        };
        for (const QPageSize& size : sizes_) paper_->addItem(size.name());
        const int chosen = paper.isValid() ? best(paper) : -1;
        paper_->setCurrentIndex(chosen >= 0 ? chosen : std::max(0, best(fallback)));
    }

    QComboBox* printers_;
    QLabel* type_;
    QLabel* location_;
    QLineEdit* fileName_;
    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QLabel* problem_;
    QList<QPageSize> sizes_;
};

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
    Prepare(device);
    device.setDocName(QString::fromStdString(title_));
    const TRect area = PrintableArea();
    const QRect printable(area.Left, area.Top, area.Width(), area.Height());

    // Handing the page over (rendering the document, submitting it) happens
    // on a worker thread while this one keeps dispatching events, so the
    // reader can go on; the flag turns a second job away meanwhile. Qt allows
    // painting on a QPrinter outside the GUI thread. The worker paints on a
    // printer of its own: what runs meanwhile may read this one's settings.
    const std::unique_ptr<QPrinter> target = CopyForJob(device);
    printing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{printing_};
    bool opened = false;
    std::unique_ptr<QThread> job(QThread::create([&] {
        QPainter p;
        if (!p.begin(target.get())) return;
        opened = true;
        // Else Qt's PDF engine stores the picture as JPEG, and the page
        // differs from the screen.
        p.setRenderHint(QPainter::LosslessImageRendering);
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
    // A job under way still uses the printer it started on.
    if (ThePrinter()) ThePrinter()->CheckNotPrinting();
    auto old = std::move(ThePrinter());
    ThePrinter() = std::move(printer);
    return old;
}

// ------------------------------------------------------------ setup dialog

std::function<bool(QDialog&)> TPrinterSetupDialog::NextAnswer;

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner) : TComponent(owner) {}

void RegisterPrinterClasses() {
    RegisterComponentClass<TPrinterSetupDialog>("TPrinterSetupDialog");
}

bool TPrinterSetupDialog::Execute() {
    TPrinter& printer = *Printer();
    printer.CheckNotPrinting();
    SetupDialog dialog(printer.Device(), ModalOwner());
    bool ok;
    if (NextAnswer) {
        RunModal(dialog, [&] {
            ok = NextAnswer(dialog);
            if (ok)
                dialog.accept();
            else
                dialog.reject();
            // The dialog keeps itself open on an unusable choice (an unwritable file).
            ok = ok && dialog.result() == QDialog::Accepted;
            if (!ok) dialog.reject();
            return 0;
        });
    } else {
        ok = RunModal(dialog) == QDialog::Accepted;
    }
    if (ok) printer.Adopt(dialog.Choice());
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
