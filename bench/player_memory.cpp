// Resident memory of the media player's engine over an evening of files:
// a wave, a video and a MIDI file opened in turn, each played for a moment
// and stopped, on the X server and sound server of the run.
//
//   book_player_memory [OPENS]     (100 by default)
//
// Prints key=value lines: rss_3_kb (after the first three opens, when each
// kind of file has been through once), rss_<N>_kb every ten opens,
// rss_end_kb, growth_kb (end minus rss_3_kb) and threads (the process's
// threads at the end).

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "platform/application/application.h"
#include "platform/media/media_engine.h"
#include "support/media_files.h"
#include "support/video_files.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.Initialize();
    const int opens = argc > 1 ? std::max(3, std::atoi(argv[1])) : 100;
    QTemporaryDir dir;
    const QStringList files{dir.filePath("tone.wav"), dir.filePath("clip.avi"),
                            dir.filePath("chords.mid")};
    if (!WriteFile(files[0], ToneWav(2.0)) || !MakeAvi(files[1], 50) ||
        !WriteFile(files[2], ChordsMidi())) {
        std::printf("error=the media files could not be made\n");
        return 1;
    }
    TMediaEngine engine;
    long rss3 = 0;
    for (int i = 1; i <= opens; ++i) {
        const QString& file = files[(i - 1) % files.size()];
        try {
            engine.Open(file.toStdString());
        } catch (const EMCIDeviceError& e) {
            std::printf("error=%s: %s\n", qPrintable(file), e.Message().c_str());
            return 1;
        }
        engine.Play();
        // Played until the position moves, so every part of the pipeline
        // has run; then stopped, as a reader does.
        QDeadlineTimer deadline(3000);
        while (engine.Position() < 150 && !deadline.hasExpired()) QTest::qWait(10);
        engine.Stop();
        QTest::qWait(20);
        if (i == 3) {
            rss3 = bench::StatusKb("VmRSS:");
            std::printf("rss_3_kb=%ld\n", rss3);
        }
        if (i % 10 == 0 || std::getenv("BOOK_BENCH_EVERY"))
            std::printf("rss_%d_kb=%ld\n", i, bench::StatusKb("VmRSS:"));
        std::fflush(stdout);
    }
    engine.Close();
    QTest::qWait(200);
    const long end = bench::StatusKb("VmRSS:");
    std::printf("rss_end_kb=%ld\ngrowth_kb=%ld\nthreads=%ld\n", end, end - rss3,
                bench::StatusKb("Threads:"));
    // Which threads there are, by name: what each open may leave behind.
    std::map<std::string, int> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        ++names[name];
    }
    for (const auto& [name, count] : names) std::printf("thread %s=%d\n", name.c_str(), count);
    return 0;
}
