#include "platform/printing/printer.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "platform/core/context.h"
#include "platform/core/properties.h"
#include "platform/printing/print_server.h"
#include "platform/printing/print_worker.h"
#include "platform/widgets/dialog_answers.h"
#include "platform/widgets/form.h"
#include "platform/widgets/modal.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/screen.h"

namespace {

const char* const kPrinting = "Printing in progress";

struct RunPrinter {
    std::unique_ptr<TPrinter> printer;
};

std::unique_ptr<TPrinter>& ThePrinter() {
    return TContext::Current().Share<RunPrinter>().printer;
}

String Seconds(int ms) {
    return std::to_string(ms / 1000) + " seconds";
}

// The printer, paper and orientation of the run, chosen in a dialog like the
// classic print-setup dialog, from what the print worker found before it
// opened. Nothing about copies, page ranges, sides or pages per sheet is
// offered: every print command prints one page.
class SetupDialog : public QDialog {
  public:
    SetupDialog(TPrinterChoices choices, const TPrinterSettings& current, QWidget* parent)
        : QDialog(parent), choices_(std::move(choices)) {
        setWindowTitle("Print Setup");
        setObjectName("PrintSetup");
        auto* printerBox = new QGroupBox("Printer", this);
        auto* printerForm = new QFormLayout(printerBox);
        printers_ = new QComboBox(printerBox);
        printers_->setObjectName("printers");
        for (const TQueue& q : choices_.queues) printers_->addItem(QString::fromStdString(q.name));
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

        // The printer of the run; before one is known the system's default,
        // else the first printer, else the file.
        const bool toFile = !current.fileName.empty();
        int at = -1;
        if (!toFile) {
            for (const String& name : {current.queue, choices_.defaultQueue})
                if (at < 0 && !name.empty()) at = printers_->findText(QString::fromStdString(name));
            if (at < 0 && !choices_.queues.empty()) at = 0;
        }
        printers_->setCurrentIndex(at >= 0 ? at : printers_->count() - 1);
        fileName_->setText(toFile ? QString::fromStdString(current.fileName) : QString());
        ShowPrinter(current.paper);
        (current.orientation == poLandscape ? landscape_ : portrait_)->setChecked(true);
        connect(paper_, &QComboBox::currentIndexChanged, this, [this] { shown_ = ChosenPaper(); });
        connect(printers_, &QComboBox::currentIndexChanged, this, [this] { ShowPrinter(""); });
    }

    // The settings as chosen; only valid after OK.
    TPrinterSettings Choice() const {
        TPrinterSettings s;
        if (ToFile())
            s.fileName = fileName_->text().toStdString();
        else
            s.queue = printers_->currentText().toStdString();
        s.paper = ChosenPaper().media;
        s.orientation = landscape_->isChecked() ? poLandscape : poPortrait;
        return s;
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

    const std::vector<TPaper>& Papers() const {
        return ToFile() ? choices_.filePapers : choices_.queues[printers_->currentIndex()].papers;
    }
    TPaper ChosenPaper() const {
        const int at = paper_->currentIndex();
        return at >= 0 && at < int(Papers().size()) ? Papers()[at] : TPaper{};
    }

    // Fills the printer's details and papers, choosing `media`, else the
    // paper chosen before, where the printer has it or a paper of its size,
    // else the printer's own default.
    void ShowPrinter(String media) {
        const bool toFile = ToFile();
        const TQueue* queue = toFile ? nullptr : &choices_.queues[printers_->currentIndex()];
        type_->setText(toFile ? "PDF file" : QString::fromStdString(queue->makeAndModel));
        location_->setText(toFile ? QString() : QString::fromStdString(queue->location));
        fileName_->setEnabled(toFile);
        const TPaper before = shown_;
        if (media.empty()) media = before.media;
        const std::vector<TPaper>& papers = Papers();
        int chosen = -1;
        for (int i = 0; i < int(papers.size()) && chosen < 0; ++i)
            if (!media.empty() && papers[i].media == media) chosen = i;
        for (int i = 0; i < int(papers.size()) && chosen < 0; ++i)
            if (!before.media.empty() && std::abs(papers[i].width - before.width) < 1 &&
                std::abs(papers[i].height - before.height) < 1)
                chosen = i;
        paper_->clear();
        for (const TPaper& p : papers) paper_->addItem(QString::fromStdString(p.name));
        if (chosen < 0) chosen = toFile ? 0 : queue->defaultPaper;
        paper_->setCurrentIndex(papers.empty() ? -1 : chosen);
        shown_ = ChosenPaper();
    }

    TPrinterChoices choices_;
    QComboBox* printers_;
    QLabel* type_;
    QLabel* location_;
    QLineEdit* fileName_;
    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QLabel* problem_;
    // The paper chosen, kept while the list shows another printer's.
    TPaper shown_;
};

}  // namespace

void TPrinter::CheckNotPrinting() const {
    if (busy_) throw Exception(kPrinting);
}

void TPrinter::Adopt(const TPrinterSettings& settings) {
    CheckNotPrinting();
    settings_ = settings;
}

void TPrinter::SetOrientation(TPrinterOrientation o) {
    CheckNotPrinting();
    settings_.orientation = o;
}

bool TPrinter::Await(std::function<void(TPrintCall&)> work, const String& abandoned,
                     const String& committed) {
    CheckNotPrinting();
    busy_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};
    return AwaitPrintCall(std::make_shared<TPrintCall>(std::move(work)), kPrintServerBoundMs,
                          abandoned, committed.empty() ? abandoned : committed);
}

namespace {
String NoAnswer() {
    return "The print server did not answer within " + Seconds(kPrintServerBoundMs) + ".";
}
}  // namespace

TPageGeometry TPrinter::Geometry() {
    // Shared with the worker, which may finish after this has given up.
    auto geometry = std::make_shared<TPageGeometry>();
    const TPrinterSettings settings = settings_;
    // Only a look-up: allowed while a job is sent, after which it waits.
    if (!AwaitPrintCall(std::make_shared<TPrintCall>([settings, geometry](TPrintCall&) {
                            *geometry = LookUpGeometry(settings);
                        }),
                        kPrintServerBoundMs, NoAnswer(), NoAnswer()))
        throw Exception(NoAnswer());
    // The system's default printer, once found, stays the printer of the run.
    if (settings_.queue.empty() && settings_.fileName.empty()) settings_.queue = geometry->queue;
    return *geometry;
}

String TPrinter::PrinterName() {
    if (!settings_.fileName.empty()) return "";
    if (!settings_.queue.empty()) return settings_.queue;
    return Geometry().queue;
}

void TPrinter::PrintImage(const QImage& image, TPrintScale scale, int screenPpi) {
    const TPageJob job{settings_, image, scale, screenPpi, title_};
    auto queue = std::make_shared<String>();
    const bool file = !settings_.fileName.empty();
    const String abandoned = (file ? "The file " + settings_.fileName + " was not written within "
                                   : "The print server did not answer within ") +
                             Seconds(kPrintServerBoundMs) + ". The page was not printed.";
    const String committed =
        (file ? "Writing the file " + settings_.fileName + " did not finish within "
              : "The print server did not answer within ") +
        Seconds(kPrintServerBoundMs) + ". The page may still be printed.";
    if (!Await([job, queue](TPrintCall& call) { *queue = PrintPage(job, call); }, abandoned,
               committed))
        return;
    if (settings_.queue.empty() && !file) settings_.queue = *queue;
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

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner) : TComponent(owner) {}

void RegisterPrinterClasses() {
    RegisterComponentClass<TPrinterSetupDialog>();
}

bool TPrinterSetupDialog::Execute() {
    TPrinter& printer = *Printer();
    auto choices = std::make_shared<TPrinterChoices>();
    if (!printer.Await([choices](TPrintCall&) { *choices = LookUpPrinters(); }, NoAnswer()))
        return false;
    SetupDialog dialog(std::move(*choices), printer.Settings(), ModalOwner());
    bool ok;
    if (TDialogAnswers* answers = DialogAnswers();
        answers && answers->Answers(TDialogKind::PrinterSetup)) {
        RunModal(dialog, [&] {
            ok = answers->Answer(TDialogKind::PrinterSetup, dialog);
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

namespace {
QImage FormImage(const TForm& form) {
    QImage image(form.ClientWidth(), form.ClientHeight(), QImage::Format_RGB32);
    image.fill(QColor::fromRgb(ColorToRGB(form.Color())));
    // Rendering paints the widget tree itself, so windows covering the form
    // on the screen do not show.
    if (form.Visible() && !image.isNull())
        WidgetOf(form)->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
}  // namespace

void PrintForm(TForm& form) {
    TPrinter& printer = *Printer();
    printer.CheckNotPrinting();
    // Made here, on the UI thread: it needs no printer. Everything else
    // happens on the print worker.
    const QImage image = FormImage(form);
    printer.PrintImage(image, form.PrintScale(), Screen->PixelsPerInch());
}
