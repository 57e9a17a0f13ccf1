// What can go wrong around the book and must not break it: a broken picture
// at start-up, a bad title song, media files cut short, and a print server
// that stops while a page is handed over.
#include <cups/cups.h>
#include <gst/gst.h>
#include <signal.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/startup.h"
#include "platform/layout/layout.h"
#include "platform/media/media_engine.h"
#include "platform/printing/printer.h"
#include "printing/print_commands.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/dedication_window.h"
#include "shell/main_window.h"
#include "shell/splash.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/media_files.h"
#include "support/print_service.h"
#include "support/test_main.h"
#include "support/ui.h"
#include "support/video_files.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A print server of this test alone, with one PDF queue as the default, that
// the test can stop at any moment. The program talks to it until the end of
// the scope.
class StoppablePrintServer {
  public:
    StoppablePrintServer() : previous_(qgetenv("CUPS_SERVER")) {
        if (!dir_.isValid() || !Run("bash", {"-c", "source \"$0\" && cups_write_config \"$1\"",
                                             BOOK_CUPS_SCRIPT, dir_.path()}))
            return;
        cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cupsd_.start("/usr/sbin/cupsd", {"-f", "-c", dir_.filePath("conf/cupsd.conf"), "-s",
                                         dir_.filePath("conf/cups-files.conf")});
        if (!cupsd_.waitForStarted(5000)) return;
        Use(dir_.filePath("cups.sock").toLocal8Bit());
        QDeadlineTimer deadline(10000);
        QByteArray out;
        while (!deadline.hasExpired() && cupsd_.state() == QProcess::Running &&
               !(Run("lpstat", {"-r"}, &out) && out.trimmed() == "scheduler is running"))
            QThread::msleep(20);
        ok_ = Run("lpadmin", {"-p", "Stoppable", "-E", "-v", "file://" + dir_.filePath("out.pdf"),
                              "-P", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}) &&
              Run("lpadmin", {"-d", "Stoppable"});
    }
    ~StoppablePrintServer() {
        Resume();
        Stop();
        Use(previous_);
    }
    bool Ok() const { return ok_; }
    QString Output() const { return dir_.filePath("out.pdf"); }
    // Stops the server as a hung one would be, and lets it go on.
    void Pause() { ::kill(pid_t(cupsd_.processId()), SIGSTOP); }
    void Resume() { ::kill(pid_t(cupsd_.processId()), SIGCONT); }
    void Stop() {
        if (cupsd_.state() == QProcess::NotRunning) return;
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }

  private:
    static bool Run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
        if (out) *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // libcups keeps the server it found per thread until told to look again.
    static void Use(const QByteArray& socket) {
        if (socket.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", socket);
        cupsSetServer(nullptr);
    }

    QTemporaryDir dir_;
    QProcess cupsd_;
    QByteArray previous_;
    bool ok_ = false;
};

// Sets an environment variable for a scope and puts back what was there on
// every way out, a failed check included, so later tests see the run's own.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), previous_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (previous_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, previous_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    QByteArray previous_;
};

}  // namespace

class TestFailures : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString home_;

    QString File(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        home_ = QDir::currentPath();
        // The title song is looked up in the current directory first.
        QVERIFY(QDir::setCurrent(dir_.path()));
        QVERIFY(WriteFile(File("good.wav"), ToneWav(0.3)));
        QVERIFY(MakeAvi(File("clip.avi"), 50));
    }
    void cleanupTestCase() { QDir::setCurrent(home_); }
    void cleanup() {
        QFile::remove(File("rovtak.wav"));
        ClearLayoutOverrides();
        Application->OnShowException = nullptr;
        SetPrinter(nullptr);
        DestroyBook();
    }

    // An author's picture that cannot be read ends start-up with one message
    // naming the layout, the line and the property; the splash goes and the
    // main window never appears.
    void brokenPictureAtStartUp_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray real = ReadAll(":/pictures/dedication.bmp");
        QVERIFY(real.size() > 1000);
        QTest::newRow("truncated") << real.left(real.size() / 2) << "picture data is truncated";
        QTest::newRow("cut inside the header") << real.left(30) << "not a BMP file";
        QTest::newRow("not a picture") << QByteArray(
                                              "GIF89a and then some text, long enough "
                                              "for a header but nothing like one.")
                                       << "not a BMP file";
        QTest::newRow("empty") << QByteArray() << "not a BMP file";
    }
    void brokenPictureAtStartUp() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir pictures;
        for (const QString& name : QDir(":/pictures").entryList(QDir::Files))
            QVERIFY(QFile::copy(":/pictures/" + name, pictures.filePath(name)));
        QFile::remove(pictures.filePath("dedication.bmp"));
        QVERIFY(WriteFile(pictures.filePath("dedication.bmp"), bytes));
        const QString layout = QString::fromUtf8(ReadAll(":/layouts/TFORM15.layout"));
        const int line = int(layout.left(layout.indexOf("'dedication.bmp'")).count('\n')) + 1;
        SetLayoutOverride("TFORM15", layout.toStdString(), pictures.path().toStdString());

        std::vector<String> boxes;
        Application->OnShowException = [&](const String& m) { boxes.push_back(m); };
        QList<QWidget*> shown;
        struct ShowSpy : QObject {
            QList<QWidget*>* shown;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Show && o->isWidgetType() &&
                    static_cast<QWidget*>(o)->isWindow())
                    shown->append(static_cast<QWidget*>(o));
                return false;
            }
        } spy;
        spy.shown = &shown;
        qApp->installEventFilter(&spy);
        const int status = RunBook(*Application, book);
        qApp->removeEventFilter(&spy);

        QVERIFY(status != 0);
        QCOMPARE(boxes.size(), std::size_t(1));
        const QRegularExpression expected(
            QString(
                "^TFORM15\\.layout:%1: FORM15(\\.\\w+)*\\.Picture: picture 'dedication\\.bmp': %2")
                .arg(line)
                .arg(QRegularExpression::escape(reason)));
        QVERIFY2(expected.match(QString::fromStdString(boxes[0])).hasMatch(), boxes[0].c_str());
        QVERIFY(!Application->FindComponent("splashscreen"));
        QVERIFY(book.main && !book.main->Visible());
        QVERIFY(!shown.contains(WindowOf(*book.main)));
        QVERIFY(!book.dedication && !book.help);
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!w->isVisible());
    }

    // The open-book command goes on whatever the title song is; a song that
    // cannot be played costs no waiting.
    void badTitleSong_data() {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("atMost");
        QTest::newRow("missing") << QByteArray() << false << 0.5;
        QTest::newRow("empty") << QByteArray() << true << 0.5;
        QTest::newRow("text") << QByteArray("This is not a song.\n") << true << 1.0;
        QTest::newRow("random bytes") << QByteArray(4096, '\x9c') << true << 1.0;
        QTest::newRow("a wave header alone") << ToneWav(0, 2.0) << true << 1.5;
        QTest::newRow("a wave cut short") << ToneWav(0.3, 3.0) << true << 2.0;
    }
    void badTitleSong() {
        QFETCH(QByteArray, song);
        QFETCH(bool, present);
        QFETCH(double, atMost);
        if (present) QVERIFY(WriteFile(File("rovtak.wav"), song));
        CreateBook();
        book.main->Show();
        QVERIFY(Activate(book.main));
        const double took = SecondsOf([] { book.main->BitBtn2->Click(); });
        QVERIFY2(took < atMost, qPrintable(QString::number(took)));
        QCOMPARE(CaptureBookState().Visible(),
                 (std::vector<std::string>{"FORM15", "Form1", "Form5", "Form7", "Form8"}));
        QCOMPARE(book.main->WindowState(), wsMaximized);
    }

    // With no sound server (and no card) nobody hears the song: the command
    // does not wait for its seven seconds, and completes.
    void noSoundServer() {
        QVERIFY(WriteFile(File("rovtak.wav"), ToneWav(7.0)));
        const ScopedEnv noServer("PULSE_SERVER", "unix:" + File("no-server").toLocal8Bit());
        CreateBook();
        book.main->Show();
        const double took = SecondsOf([] { book.main->BitBtn2->Click(); });
        QVERIFY2(took < 1.5, qPrintable(QString::number(took)));
        QVERIFY(book.part1->Visible() && book.dedication->Visible());
    }

    // With no sound server the player cannot open a sound, says so, and
    // still shows a video; once the server is back, the sound plays.
    void playerWithoutASoundServer() {
        REQUIRE_SOUND_SERVER();
        QVERIFY(WriteFile(File("chords.mid"), ChordsMidi()));
        TMediaEngine engine(TVideoOutput::Discard);
        QStringList refused;
        bool videoOpens = false;
        {
            const ScopedEnv noServer("PULSE_SERVER", "unix:" + File("no-server").toLocal8Bit());
            for (const char* name : {"good.wav", "chords.mid"}) {
                try {
                    engine.Open(File(name).toStdString());
                } catch (const EMCIDeviceError& e) {
                    refused << QString::fromStdString(e.Message());
                }
                QVERIFY(!engine.IsOpen());
            }
            engine.Open(File("clip.avi").toStdString());
            videoOpens = engine.IsOpen();
            engine.Close();
        }
        const QString noOutput =
            "There is no sound output: neither a sound server nor a sound card can be opened.";
        QCOMPARE(refused, QStringList({noOutput, noOutput}));
        QVERIFY(videoOpens);

        QList<TMPNotifyValues> reports;
        engine.OnReport = [&](TMPNotifyValues v) { reports << v; };
        engine.Open(File("good.wav").toStdString());
        engine.Play(true);
        QTRY_COMPARE_WITH_TIMEOUT(reports, QList<TMPNotifyValues>{nvSuccessful}, 5000);
    }

    // A media file that ends before its headers say it does: the device
    // refuses to open it, or plays what there is and reports the end; either
    // way the player plays the next file.
    void mediaCutShort_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("keep");
        QTest::addColumn<bool>("opens");
        QTest::newRow("wave cut inside its data") << "good.wav" << 0.5 << true;
        QTest::newRow("MIDI cut inside its track") << "chords.mid" << 0.6 << false;
        QTest::newRow("video cut in half") << "clip.avi" << 0.5 << true;
        QTest::newRow("video cut after its headers") << "clip.avi" << 0.05 << true;
    }
    void mediaCutShort() {
        REQUIRE_SOUND_SERVER();
        QFETCH(QString, source);
        QFETCH(double, keep);
        QFETCH(bool, opens);
        QVERIFY(WriteFile(File("chords.mid"), ChordsMidi()));
        const QByteArray whole = ReadAll(File(source));
        const QString cut = File("cut." + QFileInfo(source).suffix());
        QVERIFY(WriteFile(cut, whole.left(qsizetype(whole.size() * keep))));

        TMediaEngine engine(TVideoOutput::Discard);
        QList<TMPNotifyValues> reports;
        engine.OnReport = [&](TMPNotifyValues v) { reports << v; };
        try {
            engine.Open(cut.toStdString());
            QVERIFY(opens);
            engine.Play(true);
            QTRY_COMPARE_WITH_TIMEOUT(reports, QList<TMPNotifyValues>{nvSuccessful}, 10000);
            QCOMPARE(engine.Mode(), mpStopped);
        } catch (const EMCIDeviceError& e) {
            QVERIFY2(!opens, e.what());
            QVERIFY(!e.Message().empty());
            QVERIFY(!engine.IsOpen());
        }
        reports.clear();
        engine.Open(File("good.wav").toStdString());
        engine.Play(true);
        QTRY_COMPARE_WITH_TIMEOUT(reports, QList<TMPNotifyValues>{nvSuccessful}, 5000);
    }

    // The print server goes away while a page is being handed to it: the
    // command returns, the book is not left printing, and the next command
    // prints on the server that is there.
    void printServerStopsDuringAJob() {
        if (!QFile::exists("/usr/sbin/cupsd")) {
            if (qEnvironmentVariableIntValue("BOOK_REQUIRE_PRINTING")) QFAIL("no cupsd");
            QSKIP("no cupsd");
        }
        CreateBook();
        book.main->Show();
        book.part3->Show();
        book.palette3->Show();
        ClickOn(PaletteEntry(*book.palette3, 3), 10, 10);
        String shown;
        {
            StoppablePrintServer server;
            QVERIFY(server.Ok());
            bool stopped = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!Printer()->Printing()) return;
                poll.stop();
                server.Stop();
                stopped = true;
            });
            poll.start(0);
            Application->OnShowException = [&](const String& m) { shown = m; };
            const double took = SecondsOf([] { Application->Guard([] { PrintToFit(book); }); });
            QVERIFY(stopped);
            QVERIFY2(took < 30, qPrintable(QString::number(took)));
        }
        // Not left printing: the same printer takes the next command rather
        // than turning it away (its queue is gone, so it need not print).
        String next;
        Application->OnShowException = [&](const String& m) { next = m; };
        const double again = SecondsOf([] { Application->Guard([] { PrintSmall(book); }); });
        QVERIFY2(next != "Printing in progress", next.c_str());
        QVERIFY2(again < 30, qPrintable(QString::number(again)));
        Application->OnShowException = [&](const String& m) { shown = m; };
        // Whether the job was lost, and so reported, depends on the step it
        // had reached when the server went (tests/e2e/printing.sh stops the
        // server at a known step).
        qInfo("reported: '%s'", shown.c_str());
        QVERIFY(book.part3->Visible() && book.main->Visible());
        if (!PrintServiceAvailable()) return;
        // A fresh printer of the run finds the test run's own server again.
        SetPrinter(nullptr);
        const int jobs = JobCount();
        shown.clear();
        Application->Guard([] { PrintToFit(book); });
        QCOMPARE(shown, String());
        QVERIFY(WaitForIdleServer());
        QCOMPARE(JobCount(), jobs + 1);
    }

    // The print server stops answering while a page is sent: the book keeps
    // serving the reader meanwhile, the command gives up after its bound
    // with an error box that says so, and the page it gave up never prints
    // once the server goes on.
    void printServerHangs() {
        if (!QFile::exists("/usr/sbin/cupsd")) {
            if (qEnvironmentVariableIntValue("BOOK_REQUIRE_PRINTING")) QFAIL("no cupsd");
            QSKIP("no cupsd");
        }
        CreateBook();
        book.main->Show();
        StoppablePrintServer server;
        QVERIFY(server.Ok());
        String shown;
        Application->OnShowException = [&](const String& m) { shown = m; };
        // The printer of the run, found while the server answers.
        Application->Guard([] { PrintToFit(book); });
        QCOMPARE(shown, String());
        QVERIFY(WaitForIdleServer());
        const PrintJob printed = LastJob();
        const QDateTime stamp = QFileInfo(server.Output()).lastModified();
        QVERIFY(stamp.isValid());

        server.Pause();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(100);
        const double took = SecondsOf([] { Application->Guard([] { PrintSmall(book); }); });
        tick.stop();
        server.Resume();
        QVERIFY2(took >= kPrintServerBoundMs / 1000.0 && took < kPrintServerBoundMs / 1000.0 + 3,
                 qPrintable(QString::number(took)));
        QVERIFY2(ticks >= kPrintServerBoundMs / 200, qPrintable(QString::number(ticks)));
        QCOMPARE(shown, String("The print server did not answer within 10 seconds. The page was "
                               "not printed."));
        QVERIFY(!Printer()->Printing());

        // Once the server goes on, the worker takes the page given up as
        // far as a held job and cancels it.
        PrintJob after;
        QTRY_VERIFY_WITH_TIMEOUT(
            (after = LastJob()).id > printed.id && after.state >= IPP_JSTATE_CANCELED, 20000);
        QCOMPARE(after.state, int(IPP_JSTATE_CANCELED));
        QVERIFY(WaitForIdleServer());
        QCOMPARE(QFileInfo(server.Output()).lastModified(), stamp);
    }
};

BOOK_TEST_MAIN(TestFailures)
#include "test_failures.moc"
