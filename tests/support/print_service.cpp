/*
 * Drives a CUPS server for the printing tests, through command-line tools for setup and reading
 * PDFs and through libcups for job queries. The helpers talk to whichever server `CUPS_SERVER`
 * names, and `ScopedPrintServer` switches that for the whole process until it is destroyed. A test
 * prints, waits with `WaitForIdleServer`, then reads the output file back.
 */
#include "support/print_service.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QThread>

namespace {

const char* const kPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Finishes within the deadline or is killed; true with exit code 0.
bool Run(const QString& program, const QStringList& args, QByteArray* out = nullptr,
         int timeoutMs = 10000) {
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started, so a missing tool is reported as a failure
    // like a timeout.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // Filled even when the exit code is not 0, but left untouched after a timeout.
    if (out) *out = p.readAllStandardOutput();
    // The exit code means nothing after a crash, so the exit status is tested as well.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// libcups reads CUPS_SERVER once per thread; this makes it read it again.
void UseServer(const QByteArray& socket) {
    // The tools started by `Run` inherit this variable, while libcups in the calling thread needs
    // the reset below. Empty means unset, which lets a saved value that never existed be restored.
    if (socket.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", socket);
    cupsSetServer(nullptr);
}

}  // namespace

bool PrintServiceAvailable() {
    return !qEnvironmentVariableIsEmpty("CUPS_SERVER") &&
           !qEnvironmentVariableIsEmpty("BOOK_CUPS_DIR");
}

QString DefaultQueueOutput() {
    return QDir(qEnvironmentVariable("BOOK_CUPS_DIR")).filePath("BookPDF.pdf");
}

bool RunPrintTool(const QString& program, const QStringList& args) {
    return Run(program, args);
}

int JobCount() {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    // libcups returns -1 when the query fails, which counts here as no jobs.
    return std::max(n, 0);
}

PrintJob LastJob() {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    PrintJob last;
    int newest = -1;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            // The strings are copied into the result because `cupsFreeJobs` releases the
            // originals. With no jobs the loop never runs and the default `PrintJob`, with id 0,
            // is returned.
            last = {QString::fromUtf8(jobs[i].dest), QString::fromUtf8(jobs[i].title), jobs[i].id,
                    int(jobs[i].state)};
        }
    cupsFreeJobs(n, jobs);
    return last;
}

bool WaitForIdleServer(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        // A failed query gives -1 and ends the wait as well, so an unreachable server does not use
        // up the timeout.
        if (n <= 0) return true;
        QThread::msleep(20);
    }
    return false;
}

QImage RasterisePdf(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    const QString base = dir.filePath("page");
    if (!Run("pdftoppm",
             {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png", pdf, base}))
        return {};
    // With `-singlefile` the tool adds only `.png` to the base name, no page number. The image is
    // loaded into memory before the temporary folder is deleted.
    return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
}

QList<QImage> PdfImages(const QString& pdf) {
    QTemporaryDir dir;
    const QString base = dir.filePath("image");
    if (!Run("pdfimages", {"-png", "-f", "1", "-l", "1", pdf, base})) return {};
    QList<QImage> images;
    // The tool numbers its files with leading zeros (`image-000.png`, `image-001.png`), so sorting
    // by name keeps the order of extraction.
    for (const QString& name : QDir(dir.path()).entryList({"image-*.png"}, QDir::Files, QDir::Name))
        images << QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32);
    return images;
}

int PdfPageCount(const QString& pdf) {
    QByteArray out;
    if (!Run("pdfinfo", {pdf}, &out)) return -1;
    // Multiline mode lets `^` match at the start of any line of the output; `Pages:   3` gives 3.
    const auto m = QRegularExpression(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

ScopedPdfQueue::ScopedPdfQueue(const QString& name, const QStringList& options) : name_(name) {
    ok_ =
        dir_.isValid() && Run("lpadmin", QStringList{"-p", name_, "-E", "-v", "file://" + Output(),
                                                     "-P", kPdfPpd, "-o", "PageSize=A4"} +
                                             options);
}

ScopedPdfQueue::~ScopedPdfQueue() {
    // Removing a queue drops its unfinished jobs, and the output folder goes with this object, so
    // the jobs must end first.
    WaitForIdleServer();
    Run("lpadmin", {"-x", name_});
}

ScopedPrintServer::ScopedPrintServer(Kind kind) : previous_(qgetenv("CUPS_SERVER")) {
    const QString socket = dir_.filePath("cups.sock");
    if (kind == NotRunning) {
        // Nothing listens on this path in the new folder, so connections fail, which is the state
        // asked for.
        UseServer(socket.toLocal8Bit());
        ok_ = true;
        return;
    }
    // The configuration is the one the test run's own server uses.
    if (!Run("bash",
             {"-c", "source \"$0\" && cups_write_config \"$1\"", BOOK_CUPS_SCRIPT, dir_.path()}))
        return;
    cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cupsd_.start("/usr/sbin/cupsd", {"-f", "-c", dir_.filePath("conf/cupsd.conf"), "-s",
                                     dir_.filePath("conf/cups-files.conf")});
    if (!cupsd_.waitForStarted(5000)) return;
    // Must come before the polling below, since `lpstat` finds the server through the environment.
    UseServer(socket.toLocal8Bit());
    const QDeadlineTimer deadline(10000);
    QByteArray out;
    // Gives up early if cupsd exits; `ok_` then stays false.
    while (!deadline.hasExpired() && cupsd_.state() == QProcess::Running) {
        if (Run("lpstat", {"-r"}, &out, 2000) && out.trimmed() == "scheduler is running") {
            ok_ = true;
            return;
        }
        QThread::msleep(20);
    }
}

ScopedPrintServer::~ScopedPrintServer() {
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(5000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(1000);
        }
    }
    // Runs after a failed start too; setting the saved value again is then harmless.
    UseServer(previous_);
}

bool ScopedPrintServer::Admin(const QStringList& args) {
    // Goes to the server `CUPS_SERVER` names at that moment, which is this one only while no later
    // switch is in force.
    return Run("lpadmin", args);
}
