// In-process benchmarks of the book: the real windows, handlers and platform
// layer, driven as the reader drives them, on whatever display Qt is given
// (scripts/bench gives Xvfb with openbox). Each sample is one operation;
// the figures are medians over repetitions. Names start with a group
// (startup/, pictures/, page/, cover/, dock/, sound/, media/, print/) so a
// run can pick groups with --benchmark_filter; a "_first" benchmark is the
// first such operation in its process, and so cold only when its group runs
// in a process of its own.
//
// With BOOK_BENCH_SUMMARY=FILE, one line per benchmark is appended to FILE:
// name, median, min, max (milliseconds), samples, then the medians of its
// counters as name=value.

#include "support/ui.h"
// ui.h must come first: it sets how QtTest delivers the pointer.

#include <benchmark/benchmark.h>
#include <cups/cups.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <span>
#include <vector>

#include "app/startup.h"
#include "bench/bench_support.h"
#include "platform/application/application.h"
#include "platform/core/picture.h"
#include "platform/media/media_engine.h"
#include "platform/media/sound.h"
#include "reading/contents_window.h"
#include "reading/opening.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/media_files.h"

namespace {

using bench::NowMs;
using bench::PaintWatch;

constexpr int kPaintTimeoutMs = 2000;

void SetMs(benchmark::State& state, double ms) {
    state.SetIterationTime(ms / 1000.0);
}

// This thread's processor time: unlike the wall clock, hardly touched by
// other programs competing for the two cores.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The book as start-up leaves it: every window created, the main window on
// screen and painted.
struct OpenBook {
    OpenBook() {
        CreateBook();
        PaintWatch watch;
        book.main->Show();
        ok = watch.WaitPainted(5000, *book.main);
        PaintWatch::Settle(200);
    }
    ~OpenBook() {
        DestroyBook();
        PaintWatch::Settle(100);
    }
    bool ok = false;
};

// Google Benchmark calls a benchmark once per sample (repetition); the book
// stays open across the samples of one benchmark and is built anew for the
// next, so samples go on where the previous one stopped.
struct Session {
    std::string owner;
    std::unique_ptr<OpenBook> book;
    int next = 0;  // the benchmark's own step counter
    bool ready = false;
};
Session session;

void EndSession() {
    session.book.reset();
    session.owner.clear();
    session.next = 0;
    session.ready = false;
}

// The session of the running benchmark; `prepare` runs once, after the book
// is opened, and decides whether the session is usable.
template <class F>
Session& SessionFor(benchmark::State& state, const char* owner, F prepare) {
    if (session.owner != owner) {
        EndSession();
        session.owner = owner;
        session.book = std::make_unique<OpenBook>();
        session.ready = session.book->ok && prepare();
    }
    if (!session.ready) state.SkipWithError("the book did not open");
    return session;
}

struct SectionUi {
    TForm* window;
    TForm* palette;
    TMenuItem* TForm5::*open;  // the contents menu's command
};

std::vector<SectionUi> Sections() {
    return {{book.part1, book.palette1, &TForm5::N11},
            {book.part2, book.palette2, &TForm5::N21},
            {book.part3, book.palette3, &TForm5::N31},
            {book.part4, book.palette4, &TForm5::N41},
            {book.letters, book.lettersPalette, &TForm5::n8}};
}

// Opens a section from the contents menu and waits until its windows are on
// screen and painted.
bool OpenSection(const SectionUi& s) {
    PaintWatch watch;
    (book.main->*s.open)->Click();
    const bool ok = watch.WaitPainted(kPaintTimeoutMs, *s.window, *s.palette, *book.contents);
    PaintWatch::Settle(150);
    return ok;
}

// ------------------------------------------------------------- start-up

void CreateWindows(benchmark::State& state) {
    EndSession();
    for (auto _ : state) {
        const double c0 = CpuMs();
        const double t0 = NowMs();
        double mainBuilt = -1;
        // As CreateBook, noting when the splash is up and the main window built.
        CreateBookWindows(*Application, book, [&](const char* entry, Tsplashscreen&) {
            if (std::strcmp(entry, "Form5") == 0) mainBuilt = NowMs();
        });
        SetMs(state, NowMs() - t0);
        state.counters["cpu_ms"] = CpuMs() - c0;
        state.counters["splash_and_main_ms"] = mainBuilt - t0;
        state.counters["rss_mb"] = bench::StatusKb("VmRSS:") / 1024.0;
        DestroyBook();
        PaintWatch::Settle(100);
    }
}

// Decodes every picture of the book from the embedded resource, either as
// the layout loader does (the file read into a byte array, copied into a
// vector) or straight from the resource's memory, to show what the copies
// cost.
void DecodePictures(benchmark::State& state, bool copied) {
    QStringList files;
    for (QDirIterator it(":/pictures", {"*.bmp"}, QDir::Files); it.hasNext();) files << it.next();
    files.sort();
    if (files.isEmpty()) state.SkipWithError("no pictures in the resources");
    std::vector<TPicture> pictures(static_cast<std::size_t>(files.size()));
    long bytes = 0;
    for (auto _ : state) {
        const double c0 = CpuMs();
        const double t0 = NowMs();
        bytes = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile f(files[i]);
            if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read a picture");
            std::vector<std::uint8_t> copy;
            std::span<const std::uint8_t> data;
            if (copied) {
                const QByteArray raw = f.readAll();
                copy.assign(raw.begin(), raw.end());
                data = copy;
            } else {
                const uchar* mapped = f.map(0, f.size());
                if (!mapped) state.SkipWithError("a resource cannot be mapped");
                data = {mapped, static_cast<std::size_t>(f.size())};
            }
            // Icons are 4-bit; every other picture of the book is 8-bit.
            const auto kind = data.size() > 28 && data[28] == 4 ? TPicture::Kind::Icon16
                                                                : TPicture::Kind::Palette256;
            TPicture& picture = pictures[static_cast<std::size_t>(i)];
            picture.LoadFromData(data, kind, files[i].toStdString());
            bytes += ImageOf(picture).sizeInBytes();
        }
        SetMs(state, NowMs() - t0);
        state.counters["cpu_ms"] = CpuMs() - c0;
    }
    state.counters["pictures"] = static_cast<double>(files.size());
    state.counters["decoded_mb"] = bytes / (1024.0 * 1024.0);
}

void DecodeAllPictures(benchmark::State& state) {
    DecodePictures(state, true);
}
void DecodeAllPicturesMapped(benchmark::State& state) {
    DecodePictures(state, false);
}

// Every picture converted for the screen, as painting does on first view.
void ConvertAllPictures(benchmark::State& state) {
    QStringList files;
    for (QDirIterator it(":/pictures", {"*.bmp"}, QDir::Files); it.hasNext();) files << it.next();
    std::vector<QImage> images;
    for (const QString& f : files) images.emplace_back(f);
    for (auto _ : state) {
        const double t0 = NowMs();
        long bytes = 0;
        for (const QImage& image : images) {
            const QPixmap pixmap = QPixmap::fromImage(image);
            bytes += qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
        }
        SetMs(state, NowMs() - t0);
        state.counters["per_picture_ms"] = (NowMs() - t0) / static_cast<double>(images.size());
        state.counters["converted_mb"] = bytes / (1024.0 * 1024.0);
    }
}

// ------------------------------------------------------------- pages

// Slots of part 1's page window in turn, never the one on view.
int NextSlot(int& k) {
    return 2 + (k++ % 14);
}

bool OpenPart1() {
    return OpenSection(Sections()[0]);
}

void ShowPageGrab(benchmark::State& state) {
    int& k = SessionFor(state, "show_page_grab", OpenPart1).next;
    for (auto _ : state) {
        TImage* slot = PictureSlot(*book.part1, NextSlot(k));
        const double t0 = NowMs();
        ShowPage(*book.part1, *slot);
        const QPixmap shot = WindowOf(*book.part1)->grab();
        SetMs(state, NowMs() - t0);
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

void ShowPagePainted(benchmark::State& state) {
    int& k = SessionFor(state, "show_page_painted", OpenPart1).next;
    PaintWatch watch;
    for (auto _ : state) {
        TImage* slot = PictureSlot(*book.part1, NextSlot(k));
        watch.Reset();
        const double c0 = CpuMs();
        const double t0 = NowMs();
        ShowPage(*book.part1, *slot);
        if (!watch.WaitPainted(kPaintTimeoutMs, *book.part1)) state.SkipWithError("never painted");
        SetMs(state, NowMs() - t0);
        state.counters["cpu_ms"] = CpuMs() - c0;
    }
}

// The page turn: a click on a palette entry, through the window as the
// pointer would, until the page window has painted the new page. Sections
// change every fourteen entries (outside the timing).
void PaletteChoice(benchmark::State& state) {
    int& k = SessionFor(state, "palette_choice", [] { return true; }).next;
    const auto sections = Sections();
    PaintWatch watch;
    for (auto _ : state) {
        const SectionUi& s = sections[(k / 14) % sections.size()];
        const int entry = k % 14 + 1;
        ++k;
        if (entry == 1 && !OpenSection(s)) state.SkipWithError("a section did not open");
        TRadioButton* button = PaletteEntry(*s.palette, entry);
        watch.Reset();
        const double c0 = CpuMs();
        const double t0 = NowMs();
        ClickOn(button, 8, 8);
        const double handled = NowMs();
        if (!watch.WaitPainted(kPaintTimeoutMs, *s.window)) state.SkipWithError("never painted");
        SetMs(state, NowMs() - t0);
        state.counters["cpu_ms"] = CpuMs() - c0;
        state.counters["handler_ms"] = handled - t0;
        if (!button->Checked()) state.SkipWithError("the click did not choose the entry");
    }
}

// ------------------------------------------------------------- covering

// The covering step from the menu, until the main window has painted at its
// maximised size (the window manager's reply included).
void CoveringStep(benchmark::State& state) {
    SessionFor(state, "covering_step", [] { return true; });
    const int fullWidth = WindowOf(*book.main)->screen()->availableGeometry().width();
    const int normalWidth = WindowOf(*book.main)->width();
    PaintWatch watch;
    for (auto _ : state) {
        watch.Reset();
        const double t0 = NowMs();
        book.main->n6Click(nullptr);
        const double called = NowMs();
        double firstPaint = -1;
        const bool ok = PaintWatch::WaitFor(
            [&] {
                if (firstPaint < 0 && watch.Painted(*book.main)) firstPaint = NowMs();
                if (WindowOf(*book.main)->width() != fullWidth) return false;
                // A paint at the new size, not before it.
                if (!watch.Painted(*book.main) || watch.LastPaintWidth(*book.main) != fullWidth)
                    return false;
                return true;
            },
            kPaintTimeoutMs);
        SetMs(state, NowMs() - t0);
        if (!ok) state.SkipWithError("the main window was never painted maximised");
        state.counters["call_ms"] = called - t0;
        state.counters["first_paint_ms"] = firstPaint - t0;
        // Back to the cover, outside the timing.
        book.main->SetWindowState(wsNormal);
        book.main->Panel9->SendToBack();
        PaintWatch::WaitFor([&] { return WindowOf(*book.main)->width() == normalWidth; },
                            kPaintTimeoutMs);
        PaintWatch::Settle(100);
    }
}

// ------------------------------------------------------------- docking

// The contents window and a palette docked against another window, until
// window server has both where they were asked to be. The reference
// alternates between the page window and the main window, so every docking
// moves and resizes both.
void Docking(benchmark::State& state) {
    int& k = SessionFor(state, "docking", OpenPart1).next;
    for (auto _ : state) {
        const TForm& reference = k++ % 2 ? static_cast<const TForm&>(*book.main) : *book.part1;
        const double t0 = NowMs();
        DockContents(book, reference);
        DockPalette(book, *book.palette1, reference);
        const double called = NowMs();
        const bool ok = PaintWatch::WaitFor(
            [] {
                return bench::PlacedOnServer(*book.contents) &&
                       bench::PlacedOnServer(*book.palette1);
            },
            kPaintTimeoutMs);
        SetMs(state, NowMs() - t0);
        if (!ok) state.SkipWithError("the docked windows never got into place");
        state.counters["call_ms"] = called - t0;
        PaintWatch::Settle(50);
    }
}

// ------------------------------------------------------------- sound

// One recorder for the whole process: a recorder joining the sink changes
// its timing for a while, which must not fall into a sample.
bench::SinkListener& Sink() {
    static bench::SinkListener sink;
    return sink;
}

// The title song's first half second in the program's format, under the
// song's own name in a folder of its own, which the sound call searches
// first: the start is what is measured, and a whole song per sample would
// make the run long.
QString ShortTitleSong(const QTemporaryDir& dir) {
    QString source = qEnvironmentVariable("BOOK_TITLE_SONG");
    if (source.isEmpty()) source = QCoreApplication::applicationDirPath() + "/../rovtak.wav";
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray wav = f.readAll();
    const qsizetype data = wav.indexOf("data");
    if (!wav.startsWith("RIFF") || data < 0 || wav.size() < 44) return {};
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    const WaveFormat format{.rate = int(u32(24)), .channels = u16(22), .bits = u16(34)};
    const quint16 frameBytes = u16(32);
    if (frameBytes == 0) return {};
    const quint32 halfSecond = u32(28) / 2 / frameBytes * frameBytes;
    const QByteArray start = wav.mid(data + 8, std::min(halfSecond, u32(data + 4)));
    const QString out = dir.filePath("rovtak.wav");
    return WriteFile(out, WaveFile(format, start)) ? out : QString();
}

// From the title song command until its first sound reaches the sound
// server's null sink.
void TitleSong(benchmark::State& state) {
    static QTemporaryDir dir;
    static const QString song = ShortTitleSong(dir);
    if (song.isEmpty()) state.SkipWithError("no title song to shorten (BOOK_TITLE_SONG)");
    SessionFor(state, "title_song", [] { return true; });
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // As the program does once its main window has been painted; a reader's
    // first command comes later than the warm-up takes.
    book.main->WarmUpTitleSong();
    FinishSoundWarmUp(std::chrono::seconds(30));
    bench::SinkListener& sink = Sink();
    if (!sink.Ok()) state.SkipWithError("cannot record the sound server's null sink");
    for (auto _ : state) {
        sink.WaitQuiet(150, 3000);
        sink.Arm();
        const double t0 = NowMs();
        book.main->n15Click(nullptr);
        const double returned = NowMs();
        const double heard = sink.HeardAt();
        if (heard < 0) state.SkipWithError("no sound reached the sink");
        SetMs(state, heard - t0);
        state.counters["returned_ms"] = returned - t0;
    }
    QDir::setCurrent(cwd);
}

// From opening a wave file in the media engine until its sound reaches the
// null sink.
void MediaOpenToPlaying(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("tone.wav");
    if (!WriteFile(file, ToneWav(1.0))) state.SkipWithError("cannot write a wave file");
    // The program has warmed the media system up for its title song by then.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    StartSoundWarmUp("tone.wav");
    FinishSoundWarmUp(std::chrono::seconds(30));
    QDir::setCurrent(cwd);
    bench::SinkListener& sink = Sink();
    if (!sink.Ok()) state.SkipWithError("cannot record the sound server's null sink");
    TMediaEngine engine(TVideoOutput::Discard);
    for (auto _ : state) {
        sink.WaitQuiet(150, 3000);
        sink.Arm();
        const double t0 = NowMs();
        try {
            engine.Open(file.toStdString());
        } catch (const Exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        const double opened = NowMs();
        engine.Play();
        const double played = NowMs();
        const bool heard = PaintWatch::WaitFor([&] { return sink.HeardAt() >= 0; }, 3000);
        if (!heard) state.SkipWithError("no sound reached the sink");
        SetMs(state, sink.HeardAt() - t0);
        state.counters["open_ms"] = opened - t0;
        state.counters["play_ms"] = played - opened;
        engine.Close();
    }
}

// ------------------------------------------------------------- printing

int CupsJobs(int which) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, which);
    cupsFreeJobs(n, jobs);
    return std::max(n, 0);
}

bool CupsIdle(int timeoutMs) {
    const double until = NowMs() + timeoutMs;
    while (CupsJobs(CUPS_WHICHJOBS_ACTIVE) > 0) {
        if (NowMs() > until) return false;
        usleep(20000);
    }
    return true;
}

// The print-to-fit command with a chosen page on screen, until the job is
// handed to the print server (the command returns then). The server's own
// work on the job is left out and waited for between samples.
void PrintToFit(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) state.SkipWithError("no print server");
    SessionFor(state, "print", [] {
        if (!OpenPart1()) return false;
        PaintWatch watch;
        ClickOn(PaletteEntry(*book.palette1, 3), 8, 8);
        const bool ok = watch.WaitPainted(kPaintTimeoutMs, *book.part1);
        PaintWatch::Settle(100);
        return ok;
    });
    for (auto _ : state) {
        // The server's work on the previous job stays out of this sample.
        CupsIdle(30000);
        const int before = CupsJobs(CUPS_WHICHJOBS_ALL);
        const double t0 = NowMs();
        try {
            book.main->n4Click(nullptr);
        } catch (const Exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        SetMs(state, NowMs() - t0);
        if (CupsJobs(CUPS_WHICHJOBS_ALL) != before + 1)
            state.SkipWithError("the print server did not get the job");
    }
    CupsIdle(30000);
}

// ------------------------------------------------------------- reporting

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

void Register(const char* name, void (*fn)(benchmark::State&), int samples) {
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(samples)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->ReportAggregatesOnly(true);
}

// The console table, and one summary line per benchmark for scripts/bench.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    explicit SummaryReporter(std::FILE* out) : out_(out) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            Row& row = rows_[name];
            if (row.order < 0) {
                row.order = static_cast<int>(rows_.size());
                row.samples = r.repetitions;
            }
            if (r.error_occurred) row.error = r.error_message;
            const double v = r.GetAdjustedRealTime();
            // A single sample comes without aggregates.
            if (r.run_type == Run::RT_Iteration && r.repetitions <= 1) {
                row.median = row.min = row.max = v;
                for (const auto& [k, c] : r.counters) row.counters[k] = c.value;
            }
            if (r.run_type != Run::RT_Aggregate) continue;
            if (r.aggregate_name == "median") {
                row.median = v;
                for (const auto& [k, c] : r.counters) row.counters[k] = c.value;
            }
            if (r.aggregate_name == "min") row.min = v;
            if (r.aggregate_name == "max") row.max = v;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!out_) return;
        std::vector<std::pair<std::string, Row>> sorted(rows_.begin(), rows_.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        for (const auto& [name, row] : sorted) {
            if (!row.error.empty()) {
                std::fprintf(out_, "%s\terror\t%s\n", name.c_str(), row.error.c_str());
                continue;
            }
            std::fprintf(out_, "%s\t%.2f\t%.2f\t%.2f\t%lld", name.c_str(), row.median, row.min,
                         row.max, static_cast<long long>(row.samples));
            for (const auto& [k, v] : row.counters) std::fprintf(out_, "\t%s=%.2f", k.c_str(), v);
            std::fprintf(out_, "\n");
        }
        std::fflush(out_);
    }

  private:
    struct Row {
        int order = -1;
        long long samples = 0;
        double median = 0, min = 0, max = 0;
        std::map<std::string, double> counters;
        std::string error;
    };
    std::FILE* out_;
    std::map<std::string, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.Initialize();
    // An error box would stop the run: report it and go on.
    app.OnShowException = [](const String& message) {
        std::fprintf(stderr, "error box: %s\n", message.c_str());
    };
    benchmark::Initialize(&argc, argv);

    Register("startup/create_windows_first", CreateWindows, 1);
    Register("startup/create_windows", CreateWindows, 15);
    Register("pictures/decode_all", DecodeAllPictures, 15);
    Register("pictures/decode_all_mapped", DecodeAllPicturesMapped, 15);
    Register("pictures/convert_all", ConvertAllPictures, 5);
    Register("page/show_page_grab", ShowPageGrab, 60);
    Register("page/show_page_painted", ShowPagePainted, 60);
    Register("page/palette_choice", PaletteChoice, 140);
    Register("cover/covering_step", CoveringStep, 15);
    Register("dock/docking", Docking, 30);
    Register("sound/title_song_first", TitleSong, 1);
    Register("sound/title_song", TitleSong, 10);
    Register("media/open_to_playing_first", MediaOpenToPlaying, 1);
    Register("media/open_to_playing", MediaOpenToPlaying, 10);
    Register("print/print_to_fit_first", PrintToFit, 1);
    Register("print/print_to_fit", PrintToFit, 10);

    std::FILE* summary = nullptr;
    if (const char* path = std::getenv("BOOK_BENCH_SUMMARY")) summary = std::fopen(path, "a");
    SummaryReporter reporter(summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    EndSession();
    benchmark::Shutdown();
    if (summary) std::fclose(summary);
    return 0;
}
