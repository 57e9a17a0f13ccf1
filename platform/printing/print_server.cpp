#include "platform/printing/print_server.h"

#include <cups/cups.h>
#include <unistd.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/printing/print_worker.h"

namespace {

const char* const kNoDefaultPrinter = "There is no default printer currently selected";
const char* const kNotValid = "Printer selected is not valid";

// Pages are drawn at the resolution the printing system renders at; it is
// also what Qt's high resolution mode gives through CUPS and for PDF.
constexpr int kDotsPerInch = 1200;

// libcups' own wait per request on the worker's connection. The UI gives
// up after kPrintServerBoundMs; this only frees the worker sooner than
// libcups' default of a minute per request once the reader has been told.
constexpr double kWorkerWaitSeconds = 20;

// A connection of the worker's own to the print server of the moment.
class Connection {
  public:
    Connection() {
        // libcups keeps the server it found per thread: look again, so a
        // server named since (CUPS_SERVER) is the one asked.
        cupsSetServer(nullptr);
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             int(kWorkerWaitSeconds * 1000), nullptr);
        if (http_)
            httpSetTimeout(
                http_, kWorkerWaitSeconds, [](http_t*, void*) { return 0; }, nullptr);
    }
    ~Connection() {
        if (http_) httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Null when no print server runs.
    http_t* get() const { return http_; }

  private:
    http_t* http_ = nullptr;
};

class Destinations {
  public:
    explicit Destinations(http_t* http) { count_ = http ? cupsGetDests2(http, &dests_) : 0; }
    ~Destinations() { cupsFreeDests(count_, dests_); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;
    int size() const { return count_; }
    cups_dest_t& operator[](int i) const { return dests_[i]; }

  private:
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

String Option(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// A paper by its size in millimetres, named as the reader knows it where it
// is a standard one, and measured in points.
TPaper MakePaper(const String& media, double widthMm, double heightMm) {
    const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    TPaper paper;
    paper.media = media;
    if (size.id() != QPageSize::Custom) {
        paper.name = size.name().toStdString();
        paper.width = size.sizePoints().width();
        paper.height = size.sizePoints().height();
    } else {
        paper.name =
            QString("%1 x %2 mm").arg(widthMm, 0, 'f', 0).arg(heightMm, 0, 'f', 0).toStdString();
        paper.width = widthMm * 72 / 25.4;
        paper.height = heightMm * 72 / 25.4;
    }
    return paper;
}

std::vector<TPaper> Papers(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int* chosen) {
    std::vector<cups_size_t> sizes;
    const int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size;
        if (cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            sizes.push_back(size);
    }
    const auto borderless = [](const cups_size_t& s) {
        return !s.left && !s.right && !s.top && !s.bottom;
    };
    std::vector<TPaper> papers;
    for (const cups_size_t& s : sizes) {
        // A printer lists a size again without borders: one entry a size.
        if (borderless(s) && std::any_of(sizes.begin(), sizes.end(), [&](const cups_size_t& o) {
                return !borderless(o) && o.width == s.width && o.length == s.length;
            }))
            continue;
        TPaper paper = MakePaper(s.media, s.width / 100.0, s.length / 100.0);
        paper.left = s.left * 72 / 2540.0;
        paper.right = s.right * 72 / 2540.0;
        paper.top = s.top * 72 / 2540.0;
        paper.bottom = s.bottom * 72 / 2540.0;
        papers.push_back(paper);
    }
    if (chosen) {
        *chosen = 0;
        String fallback;
        if (ipp_attribute_t* d = cupsFindDestDefault(http, dest, info, CUPS_MEDIA))
            if (const char* name = ippGetString(d, 0, nullptr)) fallback = name;
        cups_size_t size;
        if (fallback.empty() && cupsGetDestMediaDefault(http, dest, info, 0, &size))
            fallback = size.media;
        for (std::size_t i = 0; i < papers.size(); ++i)
            if (papers[i].media == fallback) *chosen = int(i);
    }
    return papers;
}

// The papers a PDF file is offered in; a file has no margins.
std::vector<TPaper> FilePapers() {
    static const char* const kMedia[] = {
        "iso_a4_210x297mm", "na_letter_8.5x11in", "na_legal_8.5x14in",        "iso_a3_297x420mm",
        "iso_a5_148x210mm", "iso_b5_176x250mm",   "na_executive_7.25x10.5in",
    };
    std::vector<TPaper> papers;
    for (const char* media : kMedia)
        if (pwg_media_t* m = pwgMediaForPWG(media))
            papers.push_back(MakePaper(media, m->width / 100.0, m->length / 100.0));
    return papers;
}

TQueue LookUpQueue(http_t* http, cups_dest_t* dest) {
    TQueue queue;
    queue.name = dest->name;
    queue.makeAndModel = Option(*dest, "printer-make-and-model");
    queue.location = Option(*dest, "printer-location");
    queue.info = Option(*dest, "printer-info");
    const String state = Option(*dest, "printer-state");
    if (state == "4" || state == "5") queue.state = std::stoi(state);
    queue.accepting = Option(*dest, "printer-is-accepting-jobs") != "false";
    if (cups_dinfo_t* info = cupsCopyDestInfo(http, dest)) {
        queue.papers = Papers(http, dest, info, &queue.defaultPaper);
        cupsFreeDestInfo(info);
    }
    return queue;
}

String LastError() {
    const char* message = cupsLastErrorString();
    return message && *message ? message : ippErrorString(cupsLastError());
}

bool Failed() {
    return cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

String DefaultQueue(http_t* http) {
    const Destinations dests(http);
    for (int i = 0; i < dests.size(); ++i)
        if (dests[i].is_default && !dests[i].instance) return dests[i].name;
    // A server that went away while asked has not said there is none.
    if (http && dests.size() == 0 && Failed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        throw Exception(LastError());
    return "";
}

int Dots(double points) {
    return static_cast<int>(std::lround(points * kDotsPerInch / 72.0));
}

TPageGeometry Place(const TPaper& paper, TPrinterOrientation orientation) {
    TPageGeometry g;
    g.paper = paper.media;
    g.dpi = kDotsPerInch;
    g.sheetWidth = Dots(paper.width);
    g.sheetHeight = Dots(paper.height);
    g.uprightPrintable = {Dots(paper.left), Dots(paper.top), Dots(paper.width - paper.right),
                          Dots(paper.height - paper.bottom)};
    if (orientation == poLandscape) {
        // The printing system turns a landscape page a quarter turn
        // counter-clockwise onto the sheet: the page's left edge lies on the
        // sheet's bottom, its top on the sheet's left.
        g.printable = {Dots(paper.bottom), Dots(paper.left), Dots(paper.height - paper.top),
                       Dots(paper.width - paper.right)};
    } else {
        g.printable = g.uprightPrintable;
    }
    return g;
}

// Where a page printed with `settings` lands, on which queue and `paper`;
// throws when there is no such queue.
TPageGeometry Resolve(http_t* http, const TPrinterSettings& settings, TPaper* paper) {
    if (!settings.fileName.empty()) {
        const std::vector<TPaper> papers = FilePapers();
        *paper = papers.front();
        for (const TPaper& p : papers)
            if (p.media == settings.paper) *paper = p;
        return Place(*paper, settings.orientation);
    }
    const String name = settings.queue.empty() ? DefaultQueue(http) : settings.queue;
    if (name.empty()) throw Exception(kNoDefaultPrinter);
    // A printer deleted since it was chosen is not valid; another one is
    // never taken in its place.
    cups_dest_t* dest = http ? cupsGetNamedDest(http, name.c_str(), nullptr) : nullptr;
    if (!dest) throw Exception(kNotValid);
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    int chosen = 0;
    const std::vector<TPaper> papers =
        info ? Papers(http, dest, info, &chosen) : std::vector<TPaper>{};
    if (info) cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    if (papers.empty()) throw Exception(kNotValid);
    *paper = papers[chosen];
    for (const TPaper& p : papers)
        if (p.media == settings.paper) *paper = p;
    TPageGeometry g = Place(*paper, settings.orientation);
    g.queue = name;
    return g;
}

// The page as a PDF document of one page: the whole sheet, the image at the
// printable area's top-left, cut to it.
QByteArray RenderPage(const TPageJob& job, const TPaper& paper, const TPageGeometry& g) {
    const QImage& image = job.image;
    const auto [w, h] = PrintedSize(job.scale, image.width(), image.height(), g.printable.Width(),
                                    g.printable.Height(), g.dpi, g.dpi, job.screenPixelsPerInch);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(g.dpi);
    writer.setTitle(QString::fromStdString(job.title));
    const QPageSize size(QSizeF(paper.width, paper.height), QPageSize::Point, QString(),
                         QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(
        size,
        job.settings.orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF()));
    QPainter p;
    if (!p.begin(&writer)) throw Exception(kNotValid);
    // Else the picture is stored as JPEG, and the page differs from the
    // screen.
    p.setRenderHint(QPainter::LosslessImageRendering);
    const QRect printable(g.printable.Left, g.printable.Top, g.printable.Width(),
                          g.printable.Height());
    p.setClipRect(printable);
    p.drawImage(QRect(printable.topLeft(), QSize(w, h)), image);
    if (!p.end()) throw Exception(kNotValid);
    return pdf;
}

void WriteFile(const String& name, const QByteArray& pdf, TPrintCall& call) {
    // Written beside it and put in its place only when whole: a full disk
    // leaves no cut-off file, and whatever was there stays. Unbuffered, and
    // synced before the rename, since QSaveFile::commit() takes a failed
    // flush of its buffer for success (Qt 6.4) and a disk may only report
    // at the sync.
    QSaveFile out(QString::fromStdString(name));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw Exception(kNotValid);
    const auto fail = [&](int error) {
        out.cancelWriting();
        throw Exception(name + ": " + std::strerror(error ? error : EIO));
    };
    errno = 0;
    if (out.write(pdf) != pdf.size()) fail(errno);
    if (::fsync(out.handle()) != 0) fail(errno);
    if (!call.Commit()) {
        out.cancelWriting();
        return;
    }
    if (!out.commit()) throw Exception(name + ": " + out.errorString().toStdString());
}

void CancelJob(const String& queue, int job) {
    // On a connection of its own: the job's may be the one that failed.
    const Connection http;
    if (http.get()) cupsCancelJob2(http.get(), queue.c_str(), job, 0);
}

bool ReleaseJob(http_t* http, int job) {
    ipp_t* request = ippNewRequest(IPP_OP_RELEASE_JOB);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/jobs/%d", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippDelete(cupsDoRequest(http, request, "/jobs/"));
    return !Failed();
}

// Hands the document over as a held job and lets it print only when the
// UI still waits: a job the UI gave up on stays held and is cancelled.
void Submit(http_t* http, const String& queue, const String& title, const QByteArray& pdf,
            const TPrinterSettings& settings, const String& paper, TPrintCall& call) {
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : JobOptions(paper, settings.orientation))
        count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    count = cupsAddOption("job-hold-until", "indefinite", count, &options);
    const int job = cupsCreateJob(http, queue.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) throw Exception(LastError());
    const auto fail = [&](const String& message) {
        CancelJob(queue, job);
        throw Exception(message);
    };
    if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        fail(LastError());
    if (cupsWriteRequestData(http, pdf.constData(), std::size_t(pdf.size())) !=
        HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(http, queue.c_str());
        fail(LastError());
    }
    if (cupsFinishDocument(http, queue.c_str()) > IPP_STATUS_OK_CONFLICTING) fail(LastError());
    if (!call.Commit()) {
        CancelJob(queue, job);
        return;
    }
    if (!ReleaseJob(http, job)) fail(LastError());
}

}  // namespace

TPrinterChoices LookUpPrinters() {
    TPrinterChoices choices;
    choices.filePapers = FilePapers();
    const Connection http;
    if (!http.get()) return choices;
    const Destinations dests(http.get());
    for (int i = 0; i < dests.size(); ++i) {
        cups_dest_t& dest = dests[i];
        if (dest.instance) continue;
        choices.queues.push_back(LookUpQueue(http.get(), &dest));
        if (dest.is_default) choices.defaultQueue = dest.name;
    }
    return choices;
}

TPageGeometry LookUpGeometry(const TPrinterSettings& settings) {
    std::unique_ptr<Connection> http;
    if (settings.fileName.empty()) http = std::make_unique<Connection>();
    TPaper paper;
    return Resolve(http ? http->get() : nullptr, settings, &paper);
}

String PrintPage(const TPageJob& job, TPrintCall& call) {
    std::unique_ptr<Connection> http;
    if (job.settings.fileName.empty()) http = std::make_unique<Connection>();
    TPaper paper;
    const TPageGeometry g = Resolve(http ? http->get() : nullptr, job.settings, &paper);
    const QByteArray pdf = RenderPage(job, paper, g);
    if (!job.settings.fileName.empty())
        WriteFile(job.settings.fileName, pdf, call);
    else
        Submit(http->get(), g.queue, job.title, pdf, job.settings, paper.media, call);
    return g.queue;
}
