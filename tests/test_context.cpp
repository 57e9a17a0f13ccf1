// The platform's state for a run belongs to the application object: a new
// application starts with nothing the one before it registered, learnt,
// chose or installed, and what the application made goes with it.

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <cstring>

#include "platform/application/application.h"
#include "platform/core/context.h"
#include "platform/core/properties.h"
#include "platform/layout/layout.h"
#include "platform/printing/printer.h"
#include "platform/testing/stand_ins.h"
#include "platform/testing/widgets.h"
#include "platform/windowing/frame_model.h"

namespace {

int argcCopy = 1;
char** argvCopy = nullptr;
const char* const kWithout = "--without-an-application";

class TPlainForm : public TForm {
  public:
    using TForm::TForm;
    BOOK_COMPONENT_NAME(TPlainForm)
};

// A window manager that notes when it goes; it reports nothing.
class TNotingWindowManager final : public TWindowManager {
  public:
    explicit TNotingWindowManager(bool& gone) : gone_(gone) {}
    ~TNotingWindowManager() override { gone_ = true; }
    bool Reports() const override { return false; }
    TMargins GuessFrame(TFormBorderStyle) const override { return {}; }
    std::optional<TMargins> Frame(QWidget*) override { return std::nullopt; }
    std::optional<TWmState> State(QWidget*) override { return std::nullopt; }
    void RequestFrameEstimate(QWidget*) override {}
    std::optional<TMargins> TakeFrameEstimate(QWidget*) override { return std::nullopt; }
    bool Mapped(QWidget*) override { return false; }
    bool AwaitShown(QWidget*, std::chrono::milliseconds) override { return false; }
    void Activate(QWidget*) override {}
    void Raise(QWidget*) override {}
    void Unminimise(QWidget*) override {}
    void ApplyHints(QWidget*, const TWmHints&) override {}
    void Flush() override {}

  private:
    bool& gone_;
};

// Shares of a context that note the order they go in.
struct Older {
    QStringList* gone = nullptr;
    ~Older() {
        if (gone) *gone << "older";
    }
};
struct Newer {
    QStringList* gone = nullptr;
    ~Newer() {
        if (!gone) return;
        // Still there while this one goes.
        *gone << (TContext::Current().Share<Older>().gone ? "newer, older still there" : "newer");
    }
};

}  // namespace

class TestContext : public QObject {
    Q_OBJECT

  private slots:
    // Everything one application registered, chose, learnt and installed,
    // the next one starts without.
    void eachApplicationStartsAfresh() {
        const String layout = "object Plain: TPlainForm\n  Caption = 'overridden'\nend\n";
        bool firstManagerGone = false;
        {
            TApplication first(argcCopy, argvCopy);
            first.Initialize();
            SetWindowManager(std::make_unique<TNotingWindowManager>(firstManagerGone));
            TPlainForm* plain = nullptr;
            first.CreateForm(plain);
            SetLayoutOverride("TPlainForm", layout);
            LoadFormLayout(*plain);
            DesktopFrames().Seen(bsSizeable, {9, 30, 9, 9});
            Printer()->SetOrientation(poLandscape);
            SetPlayersVideoOutput(TVideoOutput::Discard);
            TScriptedAnswers answers;
            answers.openFile = [](QFileDialog&) { return false; };

            QVERIFY(FindComponentClass("TButton"));
            QCOMPARE(MainForm(), plain);
            QCOMPARE(plain->Caption(), String("overridden"));
            QCOMPARE(DesktopFrames().Of(bsSizeable).knowledge, TFrameKnowledge::Known);
            QCOMPARE(DialogAnswers(), &answers);
            QVERIFY(!firstManagerGone);
        }
        // The window manager went with the application, not at the end of
        // the process.
        QVERIFY(firstManagerGone);

        TApplication second(argcCopy, argvCopy);
        // Nothing registered until it initialises.
        QVERIFY(!FindComponentClass("TButton"));
        QCOMPARE(MainForm(), nullptr);
        TPlainForm plain(&second);
        try {
            LoadFormLayout(plain);
            QFAIL("the first application's layout override was still in place");
        } catch (const ELayoutError& e) {
            QCOMPARE(e.Reason, String("layout not found"));
        }
        QCOMPARE(DesktopFrames().Of(bsSizeable).knowledge, TFrameKnowledge::Guessed);
        QCOMPARE(Printer()->Orientation(), poPortrait);
        QCOMPARE(PlayersVideoOutput(), TVideoOutput::Automatic);
        QCOMPARE(DialogAnswers(), nullptr);
        second.Initialize();
        QVERIFY(FindComponentClass("TButton"));
    }

    // Newest first, each while those made before it are still there.
    void sharesGoNewestFirst() {
        QStringList gone;
        {
            TContext context;
            TContext::Current().Share<Older>().gone = &gone;
            TContext::Current().Share<Newer>().gone = &gone;
            QCOMPARE(&TContext::Current(), &context);
        }
        QCOMPARE(gone, QStringList({"newer, older still there", "older"}));
    }

    // Nothing may keep state outside an application: asking ends the
    // program at once, with a word on why.
    void noApplicationNoState() {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kWithout});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(child.readAllStandardError().contains("no application object"), "no word on why");
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kWithout) == 0) {
        (void)FindComponentClass("TButton");
        return 0;
    }
    // The toolkit outlives the applications the tests make one after another.
    QApplication app(argc, argv);
    argvCopy = argv;
    TestContext tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_context.moc"
