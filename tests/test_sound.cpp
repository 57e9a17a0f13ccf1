// The synchronous sound call, played through a real sound server.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/media/sound.h"
#include "support/media_files.h"
#include "support/test_main.h"

namespace {

const QString kDataFolder = QStringLiteral("byeolmuri");

// Plays and returns how long the call blocked, in milliseconds.
qint64 TimedPlay(const QString& name) {
    QElapsedTimer clock;
    clock.start();
    PlaySoundSync(name.toStdString());
    return clock.elapsed();
}

}  // namespace

class TestSound : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString previousDir_;
    // Files put beside the test program, removed after each test.
    QStringList programFolderFiles_;

    QString InProgramFolder(const QString& name, double seconds, const QString& sub = {}) {
        const QDir dir(QDir(QCoreApplication::applicationDirPath()).filePath(sub));
        if (!dir.exists() && !QDir().mkpath(dir.path())) return {};
        const QString path = dir.filePath(name);
        programFolderFiles_ << path;
        return WriteFile(path, ToneWav(seconds)) ? path : QString();
    }

  private slots:
    void initTestCase() {
        REQUIRE_SOUND_SERVER();
        QVERIFY(dir_.isValid());
        previousDir_ = QDir::currentPath();
        // One level down, so that names reaching out of the current folder
        // still land in the temporary one.
        QVERIFY(QDir(dir_.path()).mkpath("cwd"));
        QVERIFY(QDir::setCurrent(dir_.filePath("cwd")));
        // The first calls start the media system and load its plug-ins, the
        // file-type finders in full for a file that is no sound (0.3 s once);
        // the timings below are about the call itself.
        QVERIFY(WriteFile("warm-up.wav", ToneWav(0.05)));
        QVERIFY(WriteFile("warm-up.txt", "No sound."));
        PlaySoundSync("warm-up.wav");
        PlaySoundSync("warm-up.txt");
    }
    void cleanupTestCase() { QDir::setCurrent(previousDir_); }
    void cleanup() {
        for (const QString& f : programFolderFiles_) QFile::remove(f);
        programFolderFiles_.clear();
        // The data folder goes again, with its parent, when nothing else is in them.
        QDir up(QCoreApplication::applicationDirPath() + "/..");
        if (up.rmdir("share/" + kDataFolder)) up.rmdir("share");
    }

    // The song must hold the book still for its whole length: nothing is
    // repainted and no timer runs until it has ended, and it is really heard.
    void blocksUntilTheSoundHasEnded() {
        QVERIFY(WriteFile("second.wav", ToneWav(1.0)));
        bool fired = false;
        QElapsedTimer clock;
        qint64 firedAt = -1;
        QTimer::singleShot(10, [&] {
            fired = true;
            firedAt = clock.elapsed();
        });
        SinkRecorder recorder(dir_.filePath("monitor.raw"));
        QVERIFY(recorder.WaitUntilListening());

        clock.start();
        PlaySoundSync("second.wav");
        const qint64 blocked = clock.elapsed();

        QVERIFY2(blocked >= 900, qPrintable(QString::number(blocked)));
        QVERIFY2(blocked < 2500, qPrintable(QString::number(blocked)));
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
        QVERIFY(firedAt >= blocked);
        const double peak = recorder.Peak();
        QVERIFY2(peak > 0.2, qPrintable(QString::number(peak)));
    }

    // A machine without a sound server or card hears nothing: the call gives
    // the book back at once instead of holding it for the song's length;
    // with a sound output (the server's null sink) it still holds it for
    // the whole song.
    void silentMachine_data() {
        QTest::addColumn<bool>("output");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("no sound output") << false << 0 << 500;
        QTest::newRow("the null sink") << true << 2900 << 4500;
    }
    void silentMachine() {
        QFETCH(bool, output);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QVERIFY(WriteFile("three.wav", ToneWav(3.0)));
        const QByteArray previous = qgetenv("PULSE_SERVER");
        // The server's ALSA plug-in and its own sink both look here.
        if (!output) qputenv("PULSE_SERVER", "unix:" + dir_.filePath("no-server").toLocal8Bit());
        const qint64 blocked = TimedPlay("three.wav");
        if (previous.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", previous);
        QVERIFY2(blocked >= minMs && blocked < maxMs, qPrintable(QString::number(blocked)));
    }

    // Readying the media system for the song must not play it, and the song
    // is heard when it is asked for afterwards.
    void warmUpIsSilent() {
        QVERIFY(WriteFile("song.wav", ToneWav(0.5)));
        SinkRecorder silent(dir_.filePath("warm-up.raw"));
        QVERIFY(silent.WaitUntilListening());
        StartSoundWarmUp("song.wav");
        QVERIFY(FinishSoundWarmUp(std::chrono::seconds(10)));
        QTest::qWait(200);
        const double quiet = silent.Peak();
        QVERIFY2(quiet < 0.01, qPrintable(QString::number(quiet)));

        SinkRecorder heard(dir_.filePath("song.raw"));
        QVERIFY(heard.WaitUntilListening());
        PlaySoundSync("song.wav");
        const double peak = heard.Peak();
        QVERIFY2(peak > 0.2, qPrintable(QString::number(peak)));
    }

    // Nothing that cannot be played may hold the book up or fail it.
    void returnsAtOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        const QByteArray tone = ToneWav(1.0);
        QTest::newRow("missing") << "missing.wav" << QByteArray();
        QTest::newRow("empty") << "empty.wav" << QByteArray("");
        QTest::newRow("text") << "text.wav" << QByteArray("This is not a sound.\n");
        QTest::newRow("name with a folder") << "sub/tone.wav" << tone;
        QTest::newRow("name leaving the folder") << "../tone.wav" << tone;
        QTest::newRow("absolute path") << "@/tone.wav" << tone;
        QTest::newRow("parent reference") << "tone..wav" << tone;
    }
    void returnsAtOnce() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        name.replace("@", QDir::currentPath());
        if (!content.isNull()) {
            // The file exists wherever the name would reach, so only the
            // refusal keeps it silent.
            const QString path = QDir::current().absoluteFilePath(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QVERIFY(WriteFile(path, content));
        }
        const qint64 blocked = TimedPlay(name);
        QVERIFY2(blocked < 300, qPrintable(QString::number(blocked)));
    }

    // A bare name is looked up in the current folder, then in the program's,
    // then in the data folder an installed program has beside its own; the
    // files differ in length so the time tells which one played.
    void lookup_data() {
        QTest::addColumn<double>("currentSeconds");  // 0: no file there
        QTest::addColumn<double>("programSeconds");
        QTest::addColumn<double>("dataSeconds");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::newRow("current folder first") << 0.3 << 1.0 << 0.0 << 250 << 800;
        QTest::newRow("then the program's folder") << 0.0 << 1.0 << 0.0 << 900 << 2500;
        QTest::newRow("program's folder before the data folder")
            << 0.0 << 1.0 << 0.3 << 900 << 2500;
        QTest::newRow("then the data folder") << 0.0 << 0.0 << 1.0 << 900 << 2500;
    }
    void lookup() {
        QFETCH(double, currentSeconds);
        QFETCH(double, programSeconds);
        QFETCH(double, dataSeconds);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        const QString name = QString("lookup-%1.wav").arg(QCoreApplication::applicationPid());
        QFile::remove(name);
        if (currentSeconds > 0) QVERIFY(WriteFile(name, ToneWav(currentSeconds)));
        if (programSeconds > 0) QVERIFY(!InProgramFolder(name, programSeconds).isEmpty());
        if (dataSeconds > 0)
            QVERIFY(!InProgramFolder(name, dataSeconds, "../share/" + kDataFolder).isEmpty());
        const qint64 blocked = TimedPlay(name);
        QVERIFY2(blocked >= minMs && blocked < maxMs, qPrintable(QString::number(blocked)));
    }

    // Callers pass the name through a 100-character buffer: what lies
    // beyond it is not part of the name.
    void longNamesAreCut() {
        const QString name = QString(96, 'n') + ".wav";
        QCOMPARE(name.size(), int(kSoundNameLimit));
        QVERIFY(WriteFile(name, ToneWav(0.3)));
        QVERIFY2(TimedPlay(name + "-and-beyond.wav") >= 250, "the cut name was not played");
        QVERIFY(TimedPlay(QString(97, 'n') + ".wav") < 250);
    }
};

BOOK_TEST_MAIN(TestSound)
#include "test_sound.moc"
