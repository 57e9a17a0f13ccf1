// Windows: placement, centring, window state, closing, creation order and
// the error box.
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/layout/layout.h"
#include "support/test_main.h"

namespace {

// Drives real windows through their life on one shared Application and checks what they report
// against the numbers the layout text gives. Each test builds forms from small layout strings,
// either directly with the Application as owner or through CreateForm, then shows, moves or closes
// them and reads the result back. Values the form keeps itself are compared at once, while those
// that depend on the window system are polled. The forms belong to the Application and are
// destroyed after each test, so no form pointer may be used beyond its own test.
class TPlainForm : public TForm {
  public:
    // The extra text is pasted in among the form's properties, so it must be whole lines, each
    // ending in a newline. Passing it replaces the default, which also drops the screen centring:
    // such a form keeps Left 30 and Top 40.
    explicit TPlainForm(TComponent* owner, int w = 200, int h = 100,
                        const String& extra = "  Position = poScreenCenter\n")
        : TForm(owner) {
        Handler("FormCreate", &TPlainForm::FormCreate);
        LoadFormFromText(*this,
                         "object F: TPlainForm\n  Left = 30\n  Top = 40\n  ClientWidth = " +
                             std::to_string(w) + "\n  ClientHeight = " + std::to_string(h) + "\n" +
                             extra + "  PixelsPerInch = 96\n  TextHeight = 13\nend\n",
                         "plain.layout");
    }
    String ClassName() const override { return "TPlainForm"; }
    void FormCreate(TObject*) {
        if (onCreate) onCreate(this);
    }
    std::function<void(TPlainForm*)> onCreate;
};

// Entries for the creation-order test.
class TCreatedForm;
// CreateForm writes these and Entries reads them while a form is still being built. They outlive
// the forms, so the test sets them to null before and after use.
TCreatedForm* EntryA = nullptr;
TCreatedForm* EntryB = nullptr;
std::vector<String> seen;

// Loads its layout where a window class of the book does, in Build, and
// notes which entries are filled when the layout is read and when the
// creation handler runs.
class TCreatedForm : public TForm {
  public:
    // The handler is registered here because the layout read later in Build names FormCreate.
    explicit TCreatedForm(TComponent* owner) : TForm(owner) {
        Handler("FormCreate", &TCreatedForm::FormCreate);
    }
    String ClassName() const override { return "TCreatedForm"; }

  protected:
    // The entries are noted before the layout is loaded, so this line in the log shows what a
    // layout could already rely on.
    void Build() override {
        seen.push_back("layout: " + Entries());
        LoadFormFromText(*this,
                         "object F: TCreatedForm\n  ClientWidth = 100\n  ClientHeight = 50\n"
                         "  OnCreate = FormCreate\nend\n",
                         "created.layout");
    }

  private:
    void FormCreate(TObject*) { seen.push_back("create: " + Entries()); }
    // A is compared with this form, B only with null. While the second form is built the result is
    // therefore "A not this, B filled", though A still points to the first form.
    String Entries() const {
        return String(this == EntryA ? "A filled" : "A not this") +
               (EntryB ? ", B filled" : ", B empty");
    }
};

}  // namespace

class TestForms : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // forms left open do not reach the next test.
    void cleanup() { Application->DestroyComponents(); }

    void screenCentreIsArmedForOneShowing() {
        auto* f = new TPlainForm(Application);
        QCOMPARE(f->Position(), poScreenCenter);
        QCOMPARE(f->Left(), 30);  // stored place until shown
        f->Show();
        // On a 1024 by 768 screen this gives 412 and, for the top, 334. The sums use the client
        // size alone, so they hold only where the window frame adds nothing.
        QCOMPARE(f->Left(), (1024 - 200) / 2);
        QCOMPARE(f->Top(), (768 - 100) / 2);
        QCOMPARE(f->Position(), poDesigned);
        QCOMPARE(WindowOf(*f)->geometry(), QRect(f->Left(), f->Top(), 200, 100));
        f->Hide();
        f->SetLeft(10);
        f->Show();
        QCOMPARE(f->Left(), 10);  // not centred again
        // Re-armed while visible: centred at once, then designed again.
        f->SetPosition(poScreenCenter);
        QCOMPARE(f->Left(), 412);
        QCOMPARE(f->Position(), poDesigned);
        f->SetLeft(10);
        f->SetPosition(poDesigned);  // the value it has: nothing happens
        QCOMPARE(f->Left(), 10);
    }

    void centringTruncatesAndStaysOnScreen_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        // (1024 - 201) / 2 is 411.5 and (768 - 101) / 2 is 333.5; both lose the half.
        QTest::newRow("odd width and height") << 201 << 101 << 411 << 333;
        // The plain sums would be -38 and -66, which are held at 0 so that the top left corner
        // stays visible.
        QTest::newRow("wider than the screen") << 1100 << 900 << 0 << 0;
    }
    void centringTruncatesAndStaysOnScreen() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, left);
        QFETCH(int, top);
        auto* f = new TPlainForm(Application, w, h);
        f->Show();
        QCOMPARE(f->Left(), left);
        QCOMPARE(f->Top(), top);
    }

    // The frame reads back at once, before the window system answers.
    void maximiseReadsBackAtOnce() {
        auto* f = new TPlainForm(Application, 200, 100, "  BorderStyle = bsSizeable\n");
        f->Show();
        const TRect before = f->BoundsRect();
        f->SetWindowState(wsMaximized);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect's right and bottom name the last pixel inside, TRect's the first one beyond, hence
        // the added 1.
        QCOMPARE(f->BoundsRect(),
                 (TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}));
        QCOMPARE(f->WindowState(), wsMaximized);
        // The window system answers later, so its state is polled, unlike the form's own values.
        QTRY_VERIFY(WindowOf(*f)->windowState() & Qt::WindowMaximized);
        QCOMPARE(f->ClientWidth(), area.width());
        f->SetWindowState(wsNormal);
        QCOMPARE(f->BoundsRect(), before);
        QTRY_COMPARE(WindowOf(*f)->geometry(), QRect(before.Left, before.Top, 200, 100));

        // A hidden window takes the state now and shows it when shown.
        auto* g = new TPlainForm(Application, 200, 100, "  BorderStyle = bsSizeable\n");
        // This form has never been shown, so its width must come from the screen area and not from
        // a window system report.
        g->SetWindowState(wsMaximized);
        QCOMPARE(g->Width(), area.width());
        QVERIFY(!g->Visible());
        g->Show();
        QTRY_VERIFY(WindowOf(*g)->windowState() & Qt::WindowMaximized);
        QCOMPARE(g->Width(), area.width());
    }

    void showBringsToFrontAndCloseHides() {
        TPlainForm* m = nullptr;
        TPlainForm* o = nullptr;
        // The first form made through CreateForm becomes the main form, so m has to come before o.
        Application->CreateForm(m);
        Application->CreateForm(o);
        QCOMPARE(Application->MainForm(), m);
        m->Show();
        o->Show();
        QVERIFY(o->Visible());
        o->Close();
        QVERIFY(!o->Visible());
        QVERIFY(!Application->Terminated());
        o->Close();  // closing a hidden window changes nothing
        QVERIFY(!o->Visible());
        // The close box does what Close does.
        o->Show();
        // This closes the native window directly, without calling the form's Close, as a click on
        // the close box would.
        WindowOf(*o)->close();
        QVERIFY(!o->Visible());
        QVERIFY(!Application->Terminated());
        // The main window ends the application instead, and stays as it is.
        WindowOf(*m)->close();
        QVERIFY(Application->Terminated());
        QVERIFY(m->Visible());
    }

    // Deferred work runs once, and only after the window has been painted.
    void afterFirstPaintRunsOnceAfterThePaint() {
        TPlainForm* f = nullptr;
        Application->CreateForm(f);
        int runs = 0;
        f->AfterFirstPaint([&] { ++runs; });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);  // hidden: never painted
        f->Show();
        QTRY_COMPARE(runs, 1);
        // A forced repaint and a second showing each give the deferred work a chance to run again;
        // the count must stay at 1.
        WidgetOf(*f)->repaint();
        f->Hide();
        f->Show();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void createFormFillsTheEntryBeforeTheLayoutAndTheCreationHandler() {
        seen.clear();
        EntryA = EntryB = nullptr;
        // Constructed directly, like the splash: never the main form.
        auto* splash = new TPlainForm(Application);
        // Owning a form is not enough to make it the main one; only CreateForm does that here.
        QVERIFY(!Application->MainForm());
        Application->CreateForm(EntryA);
        Application->CreateForm(EntryB);
        QCOMPARE(Application->MainForm(), static_cast<TForm*>(EntryA));
        QVERIFY(Application->MainForm() != splash);
        // The order shows that each form reads its layout and runs its creation handler before the
        // next one is begun.
        QCOMPARE(seen, (std::vector<String>{
                           "layout: A filled, B empty", "create: A filled, B empty",
                           "layout: A not this, B filled", "create: A not this, B filled"}));
        EntryA = EntryB = nullptr;
    }

    void anErrorLeavingAHandlerGoesToTheErrorBox() {
        std::vector<String> boxes;
        // The handler holds a reference to the local list, so it is taken off again before the
        // test returns.
        Application->OnShowException = [&](const String& m) { boxes.push_back(m); };
        int after = 0;
        Application->Guard([] { throw Exception("Printing in progress"); });
        // A second guarded call shows that the error ended only its own handler.
        Application->Guard([&] { ++after; });
        Application->OnShowException = nullptr;
        QCOMPARE(boxes, std::vector<String>{"Printing in progress"});
        QCOMPARE(after, 1);
    }

    void runShowsTheMainFormCentredAndEndsOnTerminate() {
        TPlainForm* m = nullptr;
        Application->CreateForm(m);
        bool wasVisible = false;
        // The timer can fire only once Run is handling events. It notes whether the form is
        // visible, then closes the main form, which is what lets Run return.
        QTimer::singleShot(0, [&] {
            wasVisible = m->Visible();
            m->Close();
        });
        Application->Run();
        QVERIFY(wasVisible);
        // The place is still readable after closing: (1024 - 200) / 2, from the default centred
        // layout.
        QCOMPARE(m->Left(), 412);
        QVERIFY(Application->Terminated());
    }
};

BOOK_TEST_MAIN(TestForms)
#include "test_forms.moc"
