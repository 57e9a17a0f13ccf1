#include "platform/printing/printer.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "platform/core/context.h"
#include "platform/core/properties.h"
#include "platform/printing/print_server.h"
#include "platform/printing/print_worker.h"
#include "platform/widgets/dialog_answers.h"
#include "platform/widgets/form.h"
#include "platform/widgets/language.h"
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

QString Words(const char* english) {
    return QCoreApplication::translate(kWordsContext, english);
}

// What the print server says a printer is doing.
QString Status(const TQueue& q) {
    QString s = q.state == 5 ? Words("Stopped") : q.state == 4 ? Words("Printing") : Words("Idle");
    if (!q.accepting) s += ", " + Words("not accepting jobs");
    return s;
}

// A list whose choice a screen reader hears as the keyboard moves in it.
// One the keyboard is not in tells no one when its choice changes (the
// papers, refilled for another printer): a screen reader would take that
// for the keyboard moving there.
class ChoiceList : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    // The keyboard coming into the list is told with its entry, as moving
    // in it is.
    void focusInEvent(QFocusEvent* e) override {
        QListWidget::focusInEvent(e);
        // After the toolkit's own word of the list taking the keyboard.
        QTimer::singleShot(0, this, [this] {
            if (QAccessible::isActive() && hasFocus() && currentRow() >= 0) {
                QAccessibleEvent event(this, QAccessible::Focus);
                event.setChild(currentRow());
                QAccessible::updateAccessibility(&event);
            }
        });
    }
    // The list view tells of both whether or not it has the keyboard.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (hasFocus())
            QListWidget::currentChanged(current, previous);
        else
            QAbstractItemView::currentChanged(current, previous);
    }
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override {
        if (hasFocus())
            QListWidget::selectionChanged(selected, deselected);
        else
            QAbstractItemView::selectionChanged(selected, deselected);
    }
};

// The printer, paper and orientation of the run, chosen in a dialog like the
// classic print-setup dialog, from what the print worker found before it
// opened. Nothing about copies, page ranges, sides or pages per sheet is
// offered: every print command prints one page. Printers and papers are
// lists, whose current entry a screen reader says as it moves (a combo
// box's change goes unsaid).
class SetupDialog : public QDialog {
  public:
    SetupDialog(TPrinterChoices choices, const TPrinterSettings& current, QWidget* parent)
        : QDialog(parent), choices_(std::move(choices)) {
        setWindowTitle(Words("Print Setup"));
        setObjectName("PrintSetup");
        auto* printerBox = new QGroupBox(Words("Printer"), this);
        auto* printerForm = new QFormLayout(printerBox);
        printers_ = new ChoiceList(printerBox);
        printers_->setObjectName("printers");
        for (const TQueue& q : choices_.queues) printers_->addItem(QString::fromStdString(q.name));
        printers_->addItem(Words(kToFile));
        Rows(printers_, 4);
        const auto detail = [&](const char* name) {
            auto* l = new QLabel(printerBox);
            l->setObjectName(name);
            l->setTextInteractionFlags(Qt::TextSelectableByMouse);
            return l;
        };
        status_ = detail("status");
        type_ = detail("type");
        location_ = detail("location");
        comment_ = detail("comment");
        fileName_ = new QLineEdit(printerBox);
        fileName_->setObjectName("filename");
        browse_ = new QPushButton(Words("&Browse..."), printerBox);
        browse_->setObjectName("browse");
        connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(fileName_, 1);
        fileRow->addWidget(browse_);
        printerForm->addRow(Words("&Name:"), printers_);
        printerForm->addRow(Words("Status:"), status_);
        printerForm->addRow(Words("Type:"), type_);
        printerForm->addRow(Words("Where:"), location_);
        printerForm->addRow(Words("Comment:"), comment_);
        printerForm->addRow(Words("&File:"), fileRow);
        if (auto* label = qobject_cast<QLabel*>(printerForm->labelForField(fileRow)))
            label->setBuddy(fileName_);

        auto* paperBox = new QGroupBox(Words("Paper"), this);
        auto* paperForm = new QFormLayout(paperBox);
        paper_ = new ChoiceList(paperBox);
        paper_->setObjectName("paperSize");
        Rows(paper_, 5);
        paperForm->addRow(Words("Si&ze:"), paper_);

        auto* orientationBox = new QGroupBox(Words("Orientation"), this);
        auto* orientationRow = new QVBoxLayout(orientationBox);
        portrait_ = new QRadioButton(Words("P&ortrait"), orientationBox);
        portrait_->setObjectName("portrait");
        landscape_ = new QRadioButton(Words("&Landscape"), orientationBox);
        landscape_->setObjectName("landscape");
        orientationRow->addWidget(portrait_);
        orientationRow->addWidget(landscape_);
        orientationRow->addStretch();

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
        // The file's name comes right after the printers, as before the
        // browse button came.
        setTabOrder(printers_, fileName_);
        setTabOrder(fileName_, browse_);
        setTabOrder(browse_, paper_);

        // The printer of the run; before one is known the system's default,
        // else the first printer, else the file.
        const bool toFile = !current.fileName.empty();
        int at = -1;
        if (!toFile) {
            for (const String& name : {current.queue, choices_.defaultQueue})
                if (at < 0 && !name.empty()) at = Row(printers_, QString::fromStdString(name));
            if (at < 0 && !choices_.queues.empty()) at = 0;
        }
        printers_->setCurrentRow(at >= 0 ? at : printers_->count() - 1);
        fileName_->setText(toFile ? QString::fromStdString(current.fileName) : QString());
        ShowPrinter(current.paper);
        (current.orientation == poLandscape ? landscape_ : portrait_)->setChecked(true);
        connect(paper_, &QListWidget::currentRowChanged, this, [this] {
            shown_ = ChosenPaper();
            Summarise();
        });
        connect(printers_, &QListWidget::currentRowChanged, this, [this] { ShowPrinter(""); });
    }

    // The settings as chosen; only valid after OK.
    TPrinterSettings Choice() const {
        TPrinterSettings s;
        if (ToFile())
            s.fileName = fileName_->text().toStdString();
        else
            s.queue = printers_->currentItem()->text().toStdString();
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
                problem_->setText(Words("The file cannot be written: %1").arg(fileName_->text()));
                problem_->show();
                // Also in an error box, which a screen reader reads as it
                // comes up, unless a test answers in the reader's place;
                // the keyboard goes back to the name after it.
                if (!DialogAnswers() || !DialogAnswers()->Answers(TDialogKind::PrinterSetup)) {
                    QMessageBox box(QMessageBox::Critical, windowTitle(), problem_->text(),
                                    QMessageBox::Ok, this);
                    RunModal(box);
                }
                fileName_->setFocus();
                return;
            }
        }
        QDialog::accept();
    }

  private:
    static constexpr const char* kToFile = "Print to File (PDF)";

    static int Row(const QListWidget* list, const QString& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text) return i;
        return -1;
    }
    // A list as tall as `rows` entries.
    static void Rows(QListWidget* list, int rows) {
        list->setFixedHeight(list->fontMetrics().height() * rows + 2 * list->frameWidth() + 4);
    }

    bool ToFile() const { return printers_->currentRow() == printers_->count() - 1; }

    const std::vector<TPaper>& Papers() const {
        return ToFile() ? choices_.filePapers : choices_.queues[printers_->currentRow()].papers;
    }
    TPaper ChosenPaper() const {
        const int at = paper_->currentRow();
        return at >= 0 && at < int(Papers().size()) ? Papers()[at] : TPaper{};
    }

    // The dialog's name says what is chosen, also to whoever only hears it.
    void Summarise() {
        const QString printer = printers_->currentItem() ? printers_->currentItem()->text() : "";
        const QString paper = paper_->currentItem() ? paper_->currentItem()->text() : "";
        setAccessibleDescription(Words("Printer %1, paper %2").arg(printer, paper));
    }

    void Browse() {
        QFileDialog dialog(this, Words("PDF file"));
        dialog.setOptions(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(Words("PDF files (*.pdf)"));
        dialog.setDefaultSuffix("pdf");
        if (!fileName_->text().isEmpty()) dialog.selectFile(fileName_->text());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        fileName_->setText(dialog.selectedFiles().first());
        printers_->setCurrentRow(printers_->count() - 1);
    }

    // Fills the printer's details and papers, choosing `media`, else the
    // paper chosen before, where the printer has it or a paper of its size,
    // else the printer's own default.
    void ShowPrinter(String media) {
        const bool toFile = ToFile();
        const TQueue* queue = toFile ? nullptr : &choices_.queues[printers_->currentRow()];
        status_->setText(toFile ? QString() : Status(*queue));
        type_->setText(toFile ? Words("PDF file") : QString::fromStdString(queue->makeAndModel));
        location_->setText(toFile ? QString() : QString::fromStdString(queue->location));
        comment_->setText(toFile ? QString() : QString::fromStdString(queue->info));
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
        {
            const QSignalBlocker quiet(paper_);
            paper_->clear();
            for (const TPaper& p : papers) paper_->addItem(QString::fromStdString(p.name));
            if (chosen < 0) chosen = toFile ? 0 : queue->defaultPaper;
            paper_->setCurrentRow(papers.empty() ? -1 : chosen);
        }
        shown_ = ChosenPaper();
        Summarise();
    }

    TPrinterChoices choices_;
    QListWidget* printers_;
    QLabel* status_;
    QLabel* type_;
    QLabel* location_;
    QLabel* comment_;
    QLineEdit* fileName_;
    QPushButton* browse_;
    QListWidget* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QLabel* problem_;
    // The paper chosen, kept while the list shows another printer's.
    TPaper shown_;
};

}  // namespace

// Throws while Await() is waiting. Events are dispatched during that wait, so a menu or button can
// get here in the middle of a job.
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

// Runs one job at a time and returns what AwaitPrintCall returns: true when the work ended, false
// when the application is quitting; failures and timeouts are thrown. The busy check comes before
// the flag is set, so a refused nested call leaves the outer call's flag alone.
bool TPrinter::Await(std::function<void(TPrintCall&)> work, const String& abandoned,
                     const String& committed) {
    CheckNotPrinting();
    busy_ = true;
    // Clears the flag on every way out, including an exception; otherwise one failed job would
    // block all later ones. After a timeout the flag is clear although the worker may still be
    // occupied, and the next call then queues behind it.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{busy_};
    // Work that never calls Commit(), such as a look-up, needs only the first message.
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
    // A copy, since settings_ may change on the UI thread while the worker reads these.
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

// Empty when printing to a file. With no queue known yet it asks the print server through
// Geometry(), so it can wait up to the bound and can throw.
String TPrinter::PrinterName() {
    if (!settings_.fileName.empty()) return "";
    if (!settings_.queue.empty()) return settings_.queue;
    return Geometry().queue;
}

bool TPrinter::PrintImage(const QImage& image, TPrintScale scale, int screenPpi) {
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
        return false;
    if (settings_.queue.empty() && !file) settings_.queue = *queue;
    return true;
}

TPrinter* Printer() {
    auto& p = ThePrinter();
    if (!p) p = std::make_unique<TPrinter>();
    return p.get();
}

// Hands the former printer back to the caller, who then owns it. Passing null is allowed: the next
// Printer() call makes a new one. When a job is under way this throws before anything is moved, so
// the current printer stays in place.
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

// A note on the screen for a few seconds that takes no keyboard, shown to
// assistive technology as a notification, which a screen reader says as it
// appears.
class PrintedNote : public QLabel {
  public:
    PrintedNote() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName("printed");
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAutoFillBackground(true);
        setMargin(8);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        hide_.setSingleShot(true);
        connect(&hide_, &QTimer::timeout, this, &QWidget::hide);
    }
    void Tell(const QString& words) {
        hide();
        setText(words);
        setAccessibleName(words);
        adjustSize();
        const QRect screen = QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->availableGeometry()
                                 : QRect(0, 0, 640, 480);
        move(screen.center().x() - width() / 2, screen.bottom() - height() - 40);
        show();
        raise();
        // The toolkit tells of no tool tip coming up; this is one only in
        // its look.
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        hide_.start(kShownMs);
    }

  private:
    static constexpr int kShownMs = 5000;
    QTimer hide_;
};

class NoteAccessible : public QAccessibleWidget {
  public:
    explicit NoteAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Description)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* NoteFactory(const QString&, QObject* object) {
    if (auto* note = dynamic_cast<PrintedNote*>(object)) return new NoteAccessible(note);
    return nullptr;
}

struct Note {
    std::unique_ptr<PrintedNote> note;
};

void TellPrinted(const QString& words) {
    static const bool installed = (QAccessible::installFactory(NoteFactory), true);
    (void)installed;
    auto& note = TContext::Current().Share<Note>().note;
    if (!note) note = std::make_unique<PrintedNote>();
    note->Tell(words);
}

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
    if (!printer.PrintImage(image, form.PrintScale(), Screen->PixelsPerInch())) return;
    // A failure has said so in the error box; success says so too, since
    // a printer may be out of sight and a reader may not see the screen.
    const TPrinterSettings& s = printer.Settings();
    TellPrinted(
        s.fileName.empty()
            ? Words("The page was sent to the printer %1.").arg(QString::fromStdString(s.queue))
            : Words("The page was written to %1.").arg(QString::fromStdString(s.fileName)));
}
