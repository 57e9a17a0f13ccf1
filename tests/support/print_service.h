#pragma once

// The print server the printing tests talk to, and what its jobs produced.
// scripts/services/cups.sh starts the server with the default queue BookPDF
// and exports CUPS_SERVER and BOOK_CUPS_DIR; the helpers here add queues,
// stand in other servers for a while, and read the printed PDF back.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// False when the test run has no print server of its own.
bool PrintServiceAvailable();
// The file the default queue writes each job to.
QString DefaultQueueOutput();

// Runs one of the printing system's tools (lpadmin, cupsreject, ...) on the
// current server; true when it succeeded.
bool RunPrintTool(const QString& program, const QStringList& args);

// Jobs the current server knows, finished or not.
int JobCount();
// The newest job of the current server: its queue and document name, its
// number (0 when there is none) and state (ipp_jstate_t).
struct PrintJob {
    QString queue, title;
    int id = 0, state = 0;
};
PrintJob LastJob();
// Waits until the current server has no job left to process.
bool WaitForIdleServer(int timeoutMs = 20000);

// The first page at `dpi`, white outside what was printed; null on failure.
QImage RasterisePdf(const QString& pdf, int dpi = 100);
int PdfPageCount(const QString& pdf);
// The pictures stored on the first page, as the file holds them (read with
// the PDF library's own extractor, not Qt).
QList<QImage> PdfImages(const QString& pdf);

// A PDF queue on the current server that writes to its own file; removed
// again at the end of the scope.
class ScopedPdfQueue {
  public:
    // `options` go to lpadmin as they are (the queue's own defaults).
    explicit ScopedPdfQueue(const QString& name, const QStringList& options = {});
    ~ScopedPdfQueue();
    bool Ok() const { return ok_; }
    QString Output() const { return dir_.filePath(name_ + ".pdf"); }

  private:
    QString name_;
    QTemporaryDir dir_;
    bool ok_ = false;
};

// Points the program at another print server until the end of the scope:
// one with no queue at all (started here), or none running.
class ScopedPrintServer {
  public:
    enum Kind { Empty, NotRunning };
    explicit ScopedPrintServer(Kind kind);
    ~ScopedPrintServer();
    bool Ok() const { return ok_; }
    // Runs lpadmin against this server.
    bool Admin(const QStringList& args);

  private:
    QTemporaryDir dir_;
    QProcess cupsd_;
    QByteArray previous_;
    bool ok_ = false;
};
