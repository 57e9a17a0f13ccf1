// The media engine behind the player control: real wave, MIDI and video
// files played through a real sound server, and the completion reports.
#include <gst/gst.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <memory>
#include <set>
#include <thread>

#include "platform/media/media_engine.h"
#include "platform/media/media_thread.h"
#include "support/media_files.h"
#include "support/test_main.h"
#include "support/video_files.h"

// Plays small generated files through TMediaEngine and checks its mode, position and reports after
// each command. init builds a new engine for every test or row and hooks it to reports_ and
// modeChanges_, which gather what the engine calls back. The callbacks come through the event
// loop, so tests wait with QTRY macros or qWait before reading them. SinkRecorder listens to the
// sound output where a test has to know what was heard. The two declarations let the enumerations
// be stored in test tables.
Q_DECLARE_METATYPE(TMPNotifyValues)
Q_DECLARE_METATYPE(TMPModes)

namespace {

using Reports = QList<TMPNotifyValues>;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

class TestMediaEngine : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Held by pointer so that a test can destroy the engine in the middle of a play and make
    // another.
    std::unique_ptr<TMediaEngine> engine_;
    // The reports in order of arrival. Tests compare the whole list, so a surplus or swapped
    // report fails too.
    Reports reports_;
    // Counts changes the engine makes by itself. playsToTheEnd relies on Open and Play adding
    // nothing, so that the first count marks the end of the medium.
    int modeChanges_ = 0;

    QString File(const QString& name) const { return dir_.filePath(name); }
    // Commands run silently unless notify is set, in which case they ask for a report of their
    // own.
    void Open(const QString& name, bool notify = false) {
        engine_->Open(File(name).toStdString(), notify);
    }
    // Waits until the position has moved past ms while playing.
    bool PlayedPast(std::int64_t ms) {
        // Five seconds at most, so a play that does not move fails the test instead of hanging it.
        // The waits in between run the event loop, and the position is read once more for the
        // answer.
        QDeadlineTimer deadline(5000);
        while (engine_->Position() <= ms && !deadline.hasExpired()) QTest::qWait(5);
        return engine_->Position() > ms;
    }
    // Reports come from the event loop; give any that should not come the
    // same chance to arrive as those that should.
    void SettleReports() { QTest::qWait(60); }

  private slots:
    void initTestCase() {
        REQUIRE_SOUND_SERVER();
        QVERIFY(dir_.isValid());
        QVERIFY(WriteFile(File("half.wav"), ToneWav(0.5)));
        QVERIFY(WriteFile(File("long.wav"), ToneWav(3.0)));
        QVERIFY(WriteFile(File("cut.wav"), ToneWav(0.3, 2.0)));
        QVERIFY(WriteFile(File("chords.mid"), ChordsMidi()));
        QVERIFY(WriteFile(File("empty.wav"), ""));
        QVERIFY(WriteFile(File("text.wav"), "This is not a sound.\n"));
        QVERIFY(MakeAvi(File("clip.avi"), 50));
        QVERIFY(WriteFile(File("4gb-track.mid"), MidiOf(1, 96, 0xFFFFFFFF)));
        QVERIFY(WriteFile(File("no-division.mid"), MidiOf(1, 0)));
        QVERIFY(WriteFile(File("65535-tracks.mid"), MidiOf(65535, 96)));
        QVERIFY(MakeUndecodableMjpegAvi(File("huge.avi")));
    }
    void init() {
        engine_ = std::make_unique<TMediaEngine>(TVideoOutput::Discard);
        reports_.clear();
        modeChanges_ = 0;
        engine_->OnReport = [this](TMPNotifyValues v) { reports_ << v; };
        engine_->OnModeChange = [this] { ++modeChanges_; };
    }
    void cleanup() { engine_.reset(); }

    // Each kind of file opens as its device, plays in real time to the end,
    // is heard, and a play that asked for it reports completion.
    void playsToTheEnd_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("lengthMs");
        // The loudest sample the recorder must reach. It differs by kind of file, as a synthesised
        // chord is much quieter than the plain tone.
        QTest::addColumn<double>("minPeak");
        QTest::newRow("wave, notifying") << "half.wav" << true << false << 500 << 0.3;
        QTest::newRow("wave, not notifying") << "half.wav" << false << false << 500 << 0.3;
        QTest::newRow("midi") << "chords.mid" << true << false << 1000 << 0.02;
        QTest::newRow("video") << "clip.avi" << true << true << 2000 << 0.1;
    }
    void playsToTheEnd() {
        QFETCH(QString, file);
        QFETCH(bool, notify);
        QFETCH(bool, video);
        QFETCH(int, lengthMs);
        QFETCH(double, minPeak);
        Open(file);
        QVERIFY(engine_->IsOpen());
        QCOMPARE(engine_->Mode(), mpStopped);
        QCOMPARE(engine_->HasVideo(), video);
        // Stepping is offered for video alone, so the same column answers both questions.
        QCOMPARE(engine_->CanStep(), video);
        QVERIFY(engine_->CanPlay());
        QVERIFY(!engine_->CanRecord());
        QVERIFY(!engine_->CanEject());
        // Lengths may be off by up to 60 ms, since media systems do not report them to the
        // millisecond.
        QVERIFY2(std::abs(engine_->Length() - lengthMs) <= 60,
                 qPrintable(QString::number(engine_->Length())));
        QCOMPARE(engine_->Position(), 0);

        SinkRecorder recorder(File("monitor.raw"));
        // The recorder has to be listening before the play starts, or the beginning of a short
        // sound would be lost.
        QVERIFY(recorder.WaitUntilListening());
        QElapsedTimer clock;
        clock.start();
        engine_->Play(notify);
        QCOMPARE(engine_->Mode(), mpPlaying);
        // The wait allows three seconds beyond the length for starting the output.
        QTRY_COMPARE_WITH_TIMEOUT(modeChanges_, 1, lengthMs + 3000);
        // Guards against a play that rushes through the file: half a second of tone must take at
        // least 400 ms.
        QVERIFY2(clock.elapsed() >= lengthMs - 100, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(engine_->Mode(), mpStopped);
        QCOMPARE(engine_->Position(), engine_->Length());
        // Needed above all for the silent row, where an empty list proves nothing until a late
        // report has had time to arrive.
        SettleReports();
        QCOMPARE(reports_, notify ? Reports{nvSuccessful} : Reports{});
        const double peak = recorder.Peak();
        QVERIFY2(peak >= minPeak, qPrintable(QString::number(peak)));
    }

    // A notifying play cut off by a later command is aborted; one left
    // running by a later notifying command is superseded; commands the device
    // refuses leave it alone. The play is ended by a silent Stop afterwards.
    void reportsOfAWaitingPlay_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<Reports>("expected");
        QTest::addColumn<TMPModes>("modeAfter");
        // In the second list, nvAborted belongs to the play that was cut off and nvSuccessful to
        // the command itself, which asked for a report and was carried out.
        const Reports aborted{nvAborted}, abortedThenDone{nvAborted, nvSuccessful};
        QTest::newRow("stop") << "stop" << false << aborted << mpStopped;
        QTest::newRow("stop, notifying") << "stop" << true << abortedThenDone << mpStopped;
        QTest::newRow("pause") << "pause" << false << aborted << mpPaused;
        QTest::newRow("pause, notifying") << "pause" << true << abortedThenDone << mpPaused;
        QTest::newRow("next") << "next" << false << aborted << mpStopped;
        QTest::newRow("prev, notifying") << "prev" << true << abortedThenDone << mpStopped;
        QTest::newRow("close, notifying") << "close" << true << abortedThenDone << mpNotReady;
        QTest::newRow("open another") << "open" << false << aborted << mpStopped;
        QTest::newRow("open another, notifying") << "open" << true << abortedThenDone << mpStopped;
        // The first play is superseded by the second, and the second is then aborted by the Stop
        // that ends the test, which makes two reports.
        QTest::newRow("play again, notifying")
            << "play" << true << Reports{nvSuperseded, nvAborted} << mpPlaying;
        QTest::newRow("play again") << "play" << false << aborted << mpPlaying;
        // From here on the device refuses the command. It gives no report even when asked, the
        // sound goes on, and the one nvAborted comes from the closing Stop.
        QTest::newRow("step on sound, notifying") << "step" << true << aborted << mpPlaying;
        QTest::newRow("back on sound, notifying") << "back" << true << aborted << mpPlaying;
        QTest::newRow("record, notifying") << "record" << true << aborted << mpPlaying;
        QTest::newRow("eject, notifying") << "eject" << true << aborted << mpPlaying;
        QTest::newRow("resume while playing, notifying")
            << "resume" << true << aborted << mpPlaying;
    }
    void reportsOfAWaitingPlay() {
        QFETCH(QString, command);
        QFETCH(bool, notify);
        QFETCH(Reports, expected);
        QFETCH(TMPModes, modeAfter);
        Open("long.wav");
        engine_->Play(true);
        // Makes sure that the sound is really running before the command cuts in.
        QVERIFY(PlayedPast(50));

        if (command == "stop") engine_->Stop(notify);
        if (command == "pause") engine_->Pause(notify);
        if (command == "next") engine_->Next(notify);
        if (command == "prev") engine_->Prev(notify);
        if (command == "close") engine_->Close(notify);
        if (command == "open") Open("half.wav", notify);
        if (command == "play") engine_->Play(notify);
        if (command == "step") engine_->Step(notify);
        if (command == "back") engine_->Back(notify);
        if (command == "record") engine_->Record(notify);
        if (command == "eject") engine_->Eject(notify);
        if (command == "resume") engine_->Resume(notify);
        // The mode must be right as soon as the command returns, before the event loop has run.
        QCOMPARE(engine_->Mode(), modeAfter);
        // Reports never come from inside a command.
        QVERIFY(reports_.isEmpty());

        // Ends a play that is still going, so that its report is due now and not seconds later. It
        // is silent so as to add no report of its own.
        engine_->Stop();
        // Waits for the expected number first, then a little longer, so that both missing and
        // surplus reports are caught before the order is compared.
        QTRY_COMPARE(reports_.size(), expected.size());
        SettleReports();
        QCOMPARE(reports_, expected);
    }

    // Stop and Pause both hold the place: a later Play or Resume goes on from
    // there, and nothing moves meanwhile.
    void holdsThePlace_data() {
        QTest::addColumn<bool>("pause");
        QTest::newRow("pause, then resume") << true;
        QTest::newRow("stop, then play") << false;
    }
    void holdsThePlace() {
        QFETCH(bool, pause);
        Open("long.wav");
        engine_->Play();
        QVERIFY(PlayedPast(300));
        pause ? engine_->Pause() : engine_->Stop();
        QCOMPARE(engine_->Mode(), pause ? mpPaused : mpStopped);
        const std::int64_t held = engine_->Position();
        QVERIFY(held >= 300);
        // Long enough for a clock that was still running to show in the position.
        QTest::qWait(150);
        QCOMPARE(engine_->Position(), held);

        pause ? engine_->Resume() : engine_->Play();
        QCOMPARE(engine_->Mode(), mpPlaying);
        // A small step back of up to 40 ms is allowed. As held is at least 300, a restart from the
        // beginning would still fail.
        QVERIFY2(engine_->Position() >= held - 40,
                 qPrintable(QString::number(engine_->Position())));
        // Shows that the sound moves on and does not merely claim to be playing.
        QVERIFY(PlayedPast(held + 100));
    }

    // At the end of the medium, Play starts again from the beginning.
    void playAtTheEndRewinds_data() {
        QTest::addColumn<bool>("byNext");
        QTest::newRow("after playing to the end") << false;
        QTest::newRow("after Next") << true;
    }
    void playAtTheEndRewinds() {
        QFETCH(bool, byNext);
        Open("half.wav");
        // Two ways to reach the end, by jumping and by playing, must leave the engine in the same
        // state.
        if (byNext) {
            engine_->Next();
        } else {
            engine_->Play();
            QTRY_COMPARE_WITH_TIMEOUT(engine_->Mode(), mpStopped, 3000);
        }
        QCOMPARE(engine_->Position(), engine_->Length());
        engine_->Play(true);
        // The end lies at about 500 ms, so a position under 200 shows that the play went back to
        // the start.
        QVERIFY2(engine_->Position() < 200, qPrintable(QString::number(engine_->Position())));
        QTRY_COMPARE_WITH_TIMEOUT(reports_, Reports{nvSuccessful}, 3000);
        QCOMPARE(engine_->Position(), engine_->Length());
    }

    void nextAndPrevGoToTheEnds() {
        Open("long.wav");
        engine_->Next(true);
        QCOMPARE(engine_->Mode(), mpStopped);
        QCOMPARE(engine_->Position(), engine_->Length());
        engine_->Prev(true);
        QCOMPARE(engine_->Position(), 0);
        // Nothing was playing, so neither command aborts anything and each reports its own
        // success.
        QTRY_COMPARE(reports_, (Reports{nvSuccessful, nvSuccessful}));
    }

    // Step and Back move a tenth of the length, exactly (within one picture),
    // and stay within the medium.
    void stepAndBackOnVideo() {
        Open("clip.avi");
        // About 200 ms for the clip of 2000 ms.
        const std::int64_t tenth = engine_->Length() / 10;
        const std::int64_t frame = 40;
        auto near = [&](std::int64_t expected) {
            return std::abs(engine_->Position() - expected) <= frame;
        };
        engine_->Step();
        QVERIFY2(near(tenth), qPrintable(QString::number(engine_->Position())));
        // The one step here that asks for a report; its nvSuccessful is the first entry in the
        // list compared at the end.
        engine_->Step(true);
        QVERIFY2(near(2 * tenth), qPrintable(QString::number(engine_->Position())));
        engine_->Back();
        QVERIFY2(near(tenth), qPrintable(QString::number(engine_->Position())));
        engine_->Back();
        // One Back more than there were steps, so the last has nowhere to go and must stop at 0.
        engine_->Back();
        QCOMPARE(engine_->Position(), 0);
        engine_->Next();
        // The same at the other end: a step from the end stays there.
        engine_->Step();
        QCOMPARE(engine_->Position(), engine_->Length());
        engine_->Back();
        QVERIFY2(near(9 * tenth), qPrintable(QString::number(engine_->Position())));
        QCOMPARE(engine_->Mode(), mpStopped);

        // While playing, a step stops the picture a tenth further on.
        engine_->Prev();
        // Prev has put the clip at its start, so there is room for a play and a whole step before
        // the end.
        engine_->Play(true);
        QVERIFY(PlayedPast(200));
        const std::int64_t from = engine_->Position();
        engine_->Step();
        QCOMPARE(engine_->Mode(), mpStopped);
        // The play runs on between reading from and the step, so the upper limit allows two
        // pictures and the lower one.
        QVERIFY2(engine_->Position() >= from + tenth - frame &&
                     engine_->Position() <= from + tenth + 2 * frame,
                 qPrintable(QString::number(engine_->Position() - from)));
        QTRY_COMPARE(reports_, (Reports{nvSuccessful, nvAborted}));
    }

    void stepAndBackIgnoredOnSound() {
        Open("long.wav");
        // Both ask for a report, yet a refused command must give none, not even one of failure.
        engine_->Step(true);
        engine_->Back(true);
        QCOMPARE(engine_->Position(), 0);
        QCOMPARE(engine_->Mode(), mpStopped);
        SettleReports();
        QVERIFY(reports_.isEmpty());
    }

    // A file that cannot be played raises the device error with the media
    // system's text and leaves no file open, not even the one before.
    void openFails_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << "missing.wav";
        QTest::newRow("empty") << "empty.wav";
        QTest::newRow("text") << "text.wav";
    }
    void openFails() {
        QFETCH(QString, file);
        // A good file comes first, so the test can show that a failed open closes it too.
        Open("half.wav");
        try {
            Open(file, true);
            QFAIL("no error raised");
        } catch (const EMCIDeviceError& e) {
            QVERIFY(!e.Message().empty());
        }
        QVERIFY(!engine_->IsOpen());
        QCOMPARE(engine_->Mode(), mpNotReady);
        // The name is that of the file that failed, although nothing is open.
        QCOMPARE(engine_->FileName(), File(file).toStdString());
        QCOMPARE(engine_->Length(), 0);
        // With no file open Play does nothing. The empty list also covers the failed open, which
        // had asked for a report.
        engine_->Play(true);
        SettleReports();
        QVERIFY(reports_.isEmpty());
    }

    // Files the media system opens but cannot play, or would work on for
    // ever, are refused at once with what is wrong, and leave nothing
    // running: the process stays idle afterwards.
    void refusedAtOpen_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("says");
        QTest::newRow("midi track of 4 GB") << "4gb-track.mid"
                                            << "past the end of the file";
        QTest::newRow("midi without time division") << "no-division.mid"
                                                    << "cannot be computed";
        QTest::newRow("video of 100000 x 100000 that does not decode") << "huge.avi"
                                                                       << "no picture";
    }
    void refusedAtOpen() {
        QFETCH(QString, file);
        QFETCH(QString, says);
        QElapsedTimer clock;
        clock.start();
        try {
            Open(file, true);
            QFAIL("opened");
        } catch (const EMCIDeviceError& e) {
            const QString message = QString::fromStdString(e.Message());
            QVERIFY2(!message.isEmpty() && !message.contains("Unknown error"), qPrintable(message));
            QVERIFY2(message.contains(says), qPrintable(message));
        }
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!engine_->IsOpen());
        // A parser left looping would take a whole core.
        const double before = ProcessCpuSeconds();
        QTest::qWait(3000);
        const double busy = ProcessCpuSeconds() - before;
        QVERIFY2(busy < 0.3, qPrintable(QString("%1 s of CPU in 3 s").arg(busy)));
        SettleReports();
        QVERIFY(reports_.isEmpty());
    }

    // The open bound running out says so, and the next file opens.
    void openBoundSaysSo() {
        try {
            Open("65535-tracks.mid");
            QSKIP("this machine decoded 65535 tracks within the open bound");
        } catch (const EMCIDeviceError& e) {
            const QString message = QString::fromStdString(e.Message());
            QVERIFY2(message.contains("took too long to open"), qPrintable(message));
        }
        QVERIFY(!engine_->IsOpen());
        Open("half.wav");
        QVERIFY(engine_->IsOpen());
    }

    // The media threads are kept for the next file once their calls have
    // ended; one whose call hangs is never handed out again.
    void mediaThreadsAreReusedUnlessStuck() {
        // Kernel thread ids: unlike the library's, not handed out again soon.
        const auto threadOf = [](TMediaThread& t) {
            auto id = std::make_shared<pid_t>(0);
            return t.Run([id] { *id = gettid(); }, std::chrono::seconds(2)) ? *id : 0;
        };
        std::set<pid_t> seen;
        for (int i = 0; i < 20; ++i) {
            {
                TMediaThread t;
                const pid_t id = threadOf(t);
                QVERIFY(id != 0);
                seen.insert(id);
            }
            // Back in the pool once it has seen its owner go.
            QTRY_VERIFY(IdleMediaThreads() > 0);
        }
        QVERIFY2(seen.size() <= 4, qPrintable(QString::number(seen.size())));

        auto release = std::make_shared<std::atomic<bool>>(false);
        pid_t stuck = 0;
        {
            TMediaThread t;
            stuck = threadOf(t);
            QVERIFY(!t.Run(
                [release] {
                    while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                },
                std::chrono::milliseconds(50)));
            QVERIFY(t.Stuck());
        }
        for (int i = 0; i < 10; ++i) {
            TMediaThread t;
            QElapsedTimer clock;
            clock.start();
            const pid_t got = threadOf(t);
            QVERIFY(got != 0);
            QVERIFY(got != stuck);
            QVERIFY(clock.elapsed() < 1000);
        }
        *release = true;
    }

    // When the event loop ends, before any exit handler can run, the open
    // file's pipeline has been taken down and nothing of the media system
    // runs on: a teardown racing the exit handlers can crash the process.
    void theEndOfTheLoopTakesTheMediaDown() {
        // With a pipeline of an earlier test still going down, the end of
        // the loop would end this process at once.
        QTRY_VERIFY_WITH_TIMEOUT(MediaThreadsIdle(), 30000);
        Open("clip.avi");
        engine_->Play();
        QVERIFY(PlayedPast(100));
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!engine_->IsOpen());
        QVERIFY(MediaThreadsIdle());
    }

    void truncatedWavePlaysToTheEnd() {
        Open("cut.wav");
        engine_->Play(true);
        // The limit is longer than either length given to the file, so the test does not care
        // which of them the play follows.
        QTRY_COMPARE_WITH_TIMEOUT(reports_, Reports{nvSuccessful}, 4000);
        QCOMPARE(engine_->Mode(), mpStopped);
    }

    // The first file must fall silent when the second is opened.
    void openingAnotherStopsTheFirst() {
        Open("long.wav");
        engine_->Play(true);
        QVERIFY(PlayedPast(100));
        // Opened without Stop, so silencing the first file is left to Open itself.
        Open("half.wav");
        QCOMPARE(engine_->Mode(), mpStopped);
        QVERIFY(std::abs(engine_->Length() - 500) <= 60);
        // Listening begins after the change of file, so any sound recorded would be the first file
        // still playing.
        SinkRecorder recorder(File("monitor.raw"));
        QVERIFY(recorder.WaitUntilListening());
        QTest::qWait(300);
        // Exactly zero, because the second file has been opened but not played.
        QCOMPARE(recorder.Peak(), 0.0);
        QCOMPARE(reports_, Reports{nvAborted});
    }

    // Going away mid-play releases the device and calls nobody back.
    void destroyedWhilePlaying() {
        Open("long.wav");
        engine_->Play(true);
        QVERIFY(PlayedPast(100));
        // Stop leaves reports waiting in the event loop, and the new play adds one that has not
        // ended. Destroying the engine has to drop them all.
        engine_->Stop(true);  // a report is waiting in the event loop
        engine_->Play(true);
        engine_.reset();
        SettleReports();
        QVERIFY(reports_.isEmpty());

        // A new engine must be able to open and play at once, which shows that the device was
        // released.
        init();
        Open("half.wav");
        engine_->Play(true);
        QTRY_COMPARE_WITH_TIMEOUT(reports_, Reports{nvSuccessful}, 3000);
    }
};

BOOK_TEST_MAIN(TestMediaEngine)
#include "test_media_engine.moc"
