// A sound server that stops answering or goes away, and media files that
// would block: the title song and the media engine hold the book no longer
// than a short bound, and say when a play did not happen. Each test has a
// sound server of its own, which it stops (SIGSTOP) or kills for real.
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/media/media_engine.h"
#include "platform/media/sound.h"
#include "support/media_files.h"
#include "support/sound_service.h"
#include "support/test_main.h"

Q_DECLARE_METATYPE(TMPNotifyValues)

namespace {

// What the reader may wait for beyond what the book asks (the song's own
// length): the start of a sound and its end, or a command of the player,
// when the server hangs. Two to three seconds, with room for a loaded
// machine; a hanging server held the book for one to several minutes.
constexpr qint64 kSongOverrunMs = 3500;
constexpr qint64 kCommandMs = 4000;

using Reports = QList<TMPNotifyValues>;

}  // namespace

class TestSoundFaults : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString previousDir_;
    std::unique_ptr<PrivateSoundServer> server_;

    QString File(const QString& name) const { return dir_.filePath(name); }

    // Waits until the engine's position has moved past ms.
    static bool PlayedPast(TMediaEngine& engine, std::int64_t ms) {
        QDeadlineTimer deadline(5000);
        while (engine.Position() <= ms && !deadline.hasExpired()) QTest::qWait(5);
        return engine.Position() > ms;
    }

  private slots:
    void initTestCase() {
        REQUIRE_SOUND_SERVER();
        QVERIFY(dir_.isValid());
        previousDir_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
        QVERIFY(WriteFile(File("two.wav"), ToneWav(2.0)));
        QVERIFY(WriteFile(File("four.wav"), ToneWav(4.0)));
        QVERIFY(WriteFile(File("short.wav"), ToneWav(0.3)));
        QVERIFY(mkfifo(File("pipe.wav").toLocal8Bit().constData(), 0600) == 0);
    }
    void cleanupTestCase() {
        server_.reset();
        QDir::setCurrent(previousDir_);
    }
    void init() {
        // One server for the whole test, made anew only after one has died.
        if (!server_ || !server_->Answers()) {
            // The old one first: it puts back the address it found.
            server_.reset();
            server_ = std::make_unique<PrivateSoundServer>();
        }
        QVERIFY2(server_->Ok(), "the test's own sound server did not start");
        // The media system's first use (plug-ins, the sound output) is not
        // what is measured here.
        PlaySoundSync("short.wav");
    }
    void cleanup() {
        if (server_) server_->Continue();
    }

    // The song holds the book for its length, no more than a short bound
    // beyond, whether the server hangs before the song or while it plays;
    // the song still blocks while the server answers.
    void songWithAHangingServer_data() {
        QTest::addColumn<int>("stopAfterMs");  // -1: stopped before the song
        QTest::addColumn<qint64>("minMs");
        QTest::addColumn<qint64>("maxMs");
        QTest::newRow("stopped before the song") << -1 << qint64(0) << 2000 + kSongOverrunMs;
        QTest::newRow("stopped while it plays") << 700 << qint64(700) << 2000 + kSongOverrunMs;
        QTest::newRow("answering") << 0 << qint64(1900) << 2000 + kSongOverrunMs;
    }
    void songWithAHangingServer() {
        QFETCH(int, stopAfterMs);
        QFETCH(qint64, minMs);
        QFETCH(qint64, maxMs);
        if (stopAfterMs < 0) server_->Stop();
        std::unique_ptr<QThread> stopper;
        if (stopAfterMs > 0) {
            stopper.reset(QThread::create([this, stopAfterMs] {
                QThread::msleep(stopAfterMs);
                server_->Stop();
            }));
            stopper->start();
        }
        QElapsedTimer clock;
        clock.start();
        PlaySoundSync("two.wav");
        const qint64 blocked = clock.elapsed();
        if (stopper) stopper->wait();
        server_->Continue();
        QVERIFY2(blocked >= minMs && blocked <= maxMs, qPrintable(QString::number(blocked)));
    }

    // A play whose server stops answering is given up within a bound and
    // reported failed; the file stays open, stopped. Play fails within the
    // bound while the server hangs and plays the file once it answers
    // again; a file opened meanwhile is refused, and once the server
    // answers again, so does the player.
    void playerWithAHangingServer() {
        TMediaEngine engine(TVideoOutput::Discard);
        Reports reports;
        int modeChanges = 0;
        engine.OnReport = [&](TMPNotifyValues v) { reports << v; };
        engine.OnModeChange = [&] { ++modeChanges; };
        engine.Open(File("two.wav").toStdString());
        engine.Play(true);
        QVERIFY(PlayedPast(engine, 300));
        server_->Stop();
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 8000);
        QVERIFY2(clock.elapsed() <= kCommandMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(reports, Reports{nvFailure});
        QVERIFY(modeChanges > 0);
        QVERIFY(engine.IsOpen());
        QVERIFY(engine.CanPlay());
        QCOMPARE(engine.Mode(), mpStopped);
        QCOMPARE(engine.FileName(), File("two.wav").toStdString());

        reports.clear();
        clock.restart();
        engine.Play(true);
        QVERIFY2(clock.elapsed() <= kCommandMs, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(reports, Reports{nvFailure}, 1000);
        QVERIFY(engine.IsOpen());

        server_->Continue();
        QTRY_VERIFY_WITH_TIMEOUT(server_->Answers(), 10000);
        reports.clear();
        clock.restart();
        engine.Play(true);
        QCOMPARE(engine.Mode(), mpPlaying);
        QTRY_COMPARE_WITH_TIMEOUT(reports, Reports{nvSuccessful}, 6000);
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));

        engine.Play();
        QVERIFY(PlayedPast(engine, 300));
        server_->Stop();
        QTRY_COMPARE_WITH_TIMEOUT(engine.Mode(), mpStopped, 8000);

        clock.restart();
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, engine.Open(File("two.wav").toStdString()));
        QVERIFY2(clock.elapsed() <= kCommandMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!engine.IsOpen());

        server_->Continue();
        QTRY_VERIFY_WITH_TIMEOUT(server_->Answers(), 10000);
        engine.Open(File("short.wav").toStdString());
        reports.clear();
        engine.Play(true);
        QTRY_COMPARE_WITH_TIMEOUT(reports, Reports{nvSuccessful}, 5000);
    }

    // Opening another file while the server hangs in the middle of a play
    // is bounded too: the old file is let go without waiting for it.
    void openWhileAHangingServerPlays() {
        TMediaEngine engine(TVideoOutput::Discard);
        engine.Open(File("four.wav").toStdString());
        engine.Play();
        QVERIFY(PlayedPast(engine, 300));
        server_->Stop();
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, engine.Open(File("two.wav").toStdString()));
        QVERIFY2(clock.elapsed() <= kCommandMs, qPrintable(QString::number(clock.elapsed())));
        server_->Continue();
    }

    // A server that goes away in the middle of a play cuts it short: that is
    // a failure, not the end of the medium.
    void playCutOffByAServerThatDies() {
        TMediaEngine engine(TVideoOutput::Discard);
        Reports reports;
        engine.OnReport = [&](TMPNotifyValues v) { reports << v; };
        engine.Open(File("four.wav").toStdString());
        engine.Play(true);
        QVERIFY(PlayedPast(engine, 500));
        server_->Kill();
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 8000);
        QCOMPARE(reports, Reports{nvFailure});
        QCOMPARE(engine.Mode(), mpStopped);
    }

    // Files the media system would open with a blocking read (a pipe no one
    // writes to, a device) are refused at once with a reason, and the book
    // goes on.
    void filesThatWouldBlock_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("named pipe") << File("pipe.wav");
        QTest::newRow("device") << QString("/dev/zero");
    }
    void filesThatWouldBlock() {
        QFETCH(QString, path);
        TMediaEngine engine(TVideoOutput::Discard);
        QElapsedTimer clock;
        clock.start();
        try {
            engine.Open(path.toStdString());
            QFAIL("opened");
        } catch (const EMCIDeviceError& e) {
            QCOMPARE(QString::fromStdString(e.what()),
                     QString("File \"%1\" is not a regular file.").arg(path));
        }
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!engine.IsOpen());
    }
};

BOOK_TEST_MAIN(TestSoundFaults)
#include "test_sound_faults.moc"
