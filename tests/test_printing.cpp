// Printing through a real print server: the printer of the run, the setup
// dialog, form printing and the main window's print commands. Each printed
// job is read back from the queue's PDF at 100 dpi and measured.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "platform/layout/layout.h"
#include "platform/printing/printer.h"
#include "platform/testing/stand_ins.h"
#include "platform/widgets/buttons.h"
#include "printing/print_commands.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/print_service.h"
#include "support/test_main.h"
#include "support/ui.h"

namespace {

// Compared word for word with what the error box shows in noDefaultPrinter().
const String kNoDefault = "There is no default printer currently selected";

// An empty string stands for a list without a current row, so tests can compare it without a null
// check.
QString Current(const QListWidget* list) {
    return list->currentItem() ? list->currentItem()->text() : QString();
}
// Picks the row whose whole text matches: "BookPDF" must not select "BookPDF2". When there is no
// such row the selection is cleared, so a missing printer does not leave the former choice in
// place unnoticed.
void Choose(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

// A window of plain colours, so what must come out is known without the
// code under test: teal ground, a red, a blue and a yellow panel.
class TPrintFixture : public TForm {
  public:
    // Builds the layout as text and loads it. Sizes follow the client area: at 400 x 300 the red
    // panel is 133 x 100 at (40, 30), the blue 133 x 75 at (200, 150) and the yellow 50 x 37 at
    // (350, 263), touching the right and bottom edges.
    TPrintFixture(TComponent* owner, int w, int h) : TForm(owner) {
        // The outer bevel is turned off because its lines would be drawn in colours that
        // Expected() does not know.
        auto panel = [](const char* name, QRect r, const char* color) {
            return "  object " + String(name) + ": TPanel\n    Left = " + std::to_string(r.x()) +
                   "\n    Top = " + std::to_string(r.y()) +
                   "\n    Width = " + std::to_string(r.width()) +
                   "\n    Height = " + std::to_string(r.height()) + "\n    Color = " + color +
                   "\n    BevelOuter = bvNone\n  end\n";
        };
        // Filled before the layout text is put together: the text and Expected() both read these
        // rectangles, so they cannot drift apart.
        panels = {{QRect(w / 10, h / 10, w / 3, h / 3), QColor(255, 0, 0)},
                  {QRect(w / 2, h / 2, w / 3, h / 4), QColor(0, 0, 255)},
                  {QRect(w - w / 8, h - h / 8, w / 8, h / 8), QColor(255, 255, 0)}};
        LoadFormFromText(*this,
                         "object Fixture: TPrintFixture\n  Left = 0\n  Top = 0\n"
                         "  ClientWidth = " +
                             std::to_string(w) + "\n  ClientHeight = " + std::to_string(h) +
                             "\n  Color = clTeal\n  PixelsPerInch = 96\n  TextHeight = 13\n" +
                             panel("Red", panels[0].first, "clRed") +
                             panel("Blue", panels[1].first, "clBlue") +
                             panel("Yellow", panels[2].first, "clYellow") + "end\n",
                         "fixture.layout");
    }
    String ClassName() const override { return "TPrintFixture"; }

    // A hidden window prints its teal ground alone, so the panels are left out then. They do not
    // overlap, so the order of the search does not matter.
    QColor Expected(int x, int y, bool visible) const {
        if (visible)
            for (const auto& [r, c] : panels)
                if (r.contains(x, y)) return c;
        return QColor(0, 128, 128);
    }
    std::vector<std::pair<QRect, QColor>> panels;
};

// The main window's layout names the setup dialog with its design place.
class TDialogHost : public TForm {
  public:
    explicit TDialogHost(TComponent* owner) : TForm(owner) {
        // Ties the name in the layout to the member. The member has no initial value, so this has
        // to come before the load that fills it.
        Field("PrinterSetupDialog1", PrinterSetupDialog1);
        LoadFormFromText(*this,
                         "object Host: TDialogHost\n  ClientWidth = 100\n  ClientHeight = 50\n"
                         "  PixelsPerInch = 96\n  TextHeight = 13\n"
                         "  object PrinterSetupDialog1: TPrinterSetupDialog\n"
                         "    Left = 8\n    Top = 16\n  end\nend\n",
                         "host.layout");
    }
    String ClassName() const override { return "TDialogHost"; }
    TPrinterSetupDialog* PrinterSetupDialog1;
};

// Each channel is compared on its own, so a colour passes when red, green and blue are each at
// most 24 off.
bool Near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Nearly white counts as paper, so that faint smoothing at an edge does not widen the ink box.
bool IsWhite(QRgb c) {
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

// The smallest rectangle holding every pixel that is not paper white.
QRect InkBox(const QImage& page) {
    // The limits start inside out, so the first inked pixel sets all four. If there is none,
    // `right` stays -1 and the result is a null rectangle.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        // Reads the row as 32-bit pixels, so the page must be in a 32-bit format.
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (!IsWhite(row[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // QRect's two corners are both inclusive: ink from column 10 to column 19 gives a width of 10.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Where the printed image must land on the 100 dpi raster: at the printable
// area's top-left, w x h printer dots, cut to the printable area.
struct Placement {
    QRectF image;      // the whole image, in raster pixels
    QRectF printable;  // in raster pixels
};

// Converts printer dots to raster pixels. At 1200 dpi, k is 1/12, so 9000 dots become 750 pixels.
// The image is returned uncut; the callers intersect it with the printable area or skip points
// outside it.
Placement Expect(int w, int h) {
    const TRect area = Printer()->PrintableArea();
    const double k = 100.0 / Printer()->XDpi();
    return {QRectF(area.Left * k, area.Top * k, w * k, h * k),
            QRectF(area.Left * k, area.Top * k, area.Width() * k, area.Height() * k)};
}

// QRect::right() is the last column inside, while QRectF::right() is the edge after it, hence the
// + 1. Each of the four sides may be one raster pixel off.
bool Within1(const QRect& got, const QRectF& want) {
    return std::abs(got.left() - want.left()) <= 1 && std::abs(got.top() - want.top()) <= 1 &&
           std::abs(got.right() + 1 - want.right()) <= 1 &&
           std::abs(got.bottom() + 1 - want.bottom()) <= 1;
}

// Compares the raster with `expected(x, y)` for the window's pixels at a grid
// of points whose surroundings have one colour (edges blur in the PDF).
template <class ColorAt>
void CheckPixels(const QImage& page, const Placement& at, int W, int H, ColorAt expected) {
    // Three raster pixels around each point, in window pixels.
    const int r = std::max(2, int(std::ceil(3 * W / at.image.width())));
    // Counts the points that were really compared, because both `continue` lines below could
    // otherwise skip the whole grid and let the check pass.
    int compared = 0;
    for (int gy = 1; gy < 24; ++gy)
        for (int gx = 1; gx < 24; ++gx) {
            // The grid has 23 x 23 points and leaves out the window's outermost edges: for W =
            // 400, gx = 12 gives x = 200.
            const int x = W * gx / 24, y = H * gy / 24;
            const QColor c = expected(x, y);
            // Looks at the square of 2r + 1 window pixels around the point. Coordinates are
            // clamped to the window, so a point near its border is judged by the pixels that
            // exist.
            bool uniform = true;
            for (int dy = -r; dy <= r && uniform; ++dy)
                for (int dx = -r; dx <= r && uniform; ++dx)
                    uniform =
                        expected(std::clamp(x + dx, 0, W - 1), std::clamp(y + dy, 0, H - 1)) == c;
            if (!uniform) continue;
            // Half a pixel is added to aim at the middle of the window pixel, then the position is
            // scaled from window size to raster size.
            const QPointF p(at.image.left() + (x + 0.5) * at.image.width() / W,
                            at.image.top() + (y + 0.5) * at.image.height() / H);
            // Leaves out points cut off by the printable area, and those within one raster pixel
            // of its edge, where rounding decides what is drawn.
            if (!at.printable.adjusted(1, 1, -1, -1).contains(p)) continue;
            const QColor got = page.pixelColor(p.toPoint());
            // A failure returns from this helper and not from the test that called it; the test is
            // still recorded as failed.
            QVERIFY2(Near(got, c), qPrintable(QString("window pixel %1,%2 is %3, printed %4")
                                                  .arg(x)
                                                  .arg(y)
                                                  .arg(c.name(), got.name())));
            ++compared;
        }
    // Eight points are the least that counts as a comparison, so a page of fine detail cannot pass
    // untested.
    QVERIFY2(compared >= 8, qPrintable(QString("only %1 points compared").arg(compared)));
}

// The one sheet the last job wrote to `pdf`, upright.
QImage PrintedSheet(const QString& pdf) {
    // The file is complete only when the server has finished the job, so the wait comes first. A
    // timeout or a page count other than one gives a null image, which the callers check for.
    if (!WaitForIdleServer()) return {};
    if (PdfPageCount(pdf) != 1) return {};
    return RasterisePdf(pdf);
}

// The sheet as the page was oriented: the print system turns a landscape
// page onto the upright sheet.
QImage AsOriented(const QImage& sheet) {
    // A quarter turn clockwise, and only for a sheet that is still upright; one that is already
    // wider than high is left as it is.
    if (Printer()->Orientation() == poLandscape && sheet.height() > sheet.width())
        return sheet.transformed(QTransform().rotate(90));
    return sheet;
}

// Whether everything printed lies where the printer can reach on the
// upright sheet, whatever the page's orientation.
bool InsideSheetMargins(const QImage& sheet) {
    const TPageGeometry g = Printer()->Geometry();
    const TRect& r = g.uprightPrintable;
    // The distances from the sheet's edges to the reachable area, in dots, scaled to the 100 dpi
    // raster.
    const QMarginsF m = QMarginsF(r.Left, r.Top, g.sheetWidth - r.Right, g.sheetHeight - r.Bottom) *
                        (100.0 / g.dpi);
    // Made one raster pixel larger on every side to allow for rounding.
    const QRectF reach =
        QRectF(0, 0, sheet.width(), sheet.height()).marginsRemoved(m).adjusted(-1, -1, 1, 1);
    const QRect ink = InkBox(sheet);
    // A blank sheet counts as inside; CheckPage finds missing ink by comparing the ink box.
    const bool inside = ink.isNull() || reach.contains(QRectF(ink).adjusted(0, 0, 1, 1));
    if (!inside)
        qWarning() << "printed" << ink << "on a sheet of" << sheet.size() << "reaching" << reach;
    return inside;
}

// Checks the job's page against the window printed w x h dots.
template <class ColorAt>
void CheckPage(const QString& pdf, int W, int H, int w, int h, ColorAt expected) {
    // W x H is the window in pixels, w x h the print in dots. The checks go from coarse to fine:
    // one sheet, ink within the margins, ink box in the right place, then colours. Each failed
    // step returns, so later steps can rely on the earlier ones.
    const QImage sheet = PrintedSheet(pdf);
    QVERIFY2(!sheet.isNull(), "no job of one sheet was printed");
    // Done before the turn below, because the margins are those of the upright sheet.
    QVERIFY(InsideSheetMargins(sheet));
    const QImage page = AsOriented(sheet);
    const Placement at = Expect(w, h);
    // An image larger than the page can only leave ink on the part inside the printable area.
    const QRectF visible = at.image.intersected(at.printable);
    const QRect ink = InkBox(page);
    QVERIFY2(Within1(ink, visible),
             qPrintable(QString("printed at %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(visible.x())
                            .arg(visible.y())
                            .arg(visible.width())
                            .arg(visible.height())));
    // Receives the uncut placement, so that window pixels map to the right scale even when part of
    // the image is cut off.
    CheckPixels(page, at, W, H, expected);
}

// Works out the fitted size separately from PrintedSize, trying the full height first. On 9000 x
// 13000 dots, 300 x 500 gives a width of 7800, which fits, so the height is 13000. For 400 x 300
// the width would be 17333, so it becomes 9000 with a height of 6750.
int Fit(int W, int H, bool wantWidth) {
    const int PW = Printer()->PageWidth(), PH = Printer()->PageHeight();
    const int w = MulDiv(W, PH, H);
    if (w < PW) return wantWidth ? w : PH;
    return wantWidth ? PW : MulDiv(H, PW, W);
}

// Returns null for a name the book does not have.
TForm* FormNamed(const QString& name) {
    for (const auto& [n, f] : BookEntries())
        if (QString::fromStdString(n) == name) return f;
    return nullptr;
}

// The index is shared with PageWindows(): palette i belongs to page window i, and the data rows
// use these numbers, with 4 for the letters.
std::array<TForm*, 5> Palettes() {
    return {book.palette1, book.palette2, book.palette3, book.palette4, book.lettersPalette};
}

std::array<TForm*, 5> PageWindows() {
    return {book.part1, book.part2, book.part3, book.part4, book.letters};
}

// Checks entry n of a palette as the reader would; the entry is made when
// the palette's layout does not have it yet.
void CheckEntry(TForm* palette, int n) {
    const String name = "RadioButton" + std::to_string(n);
    auto* b = dynamic_cast<TRadioButton*>(palette->FindComponent(name));
    if (!b) {
        // Given the palette as owner and the usual name, so it can be looked up like an entry that
        // came from the layout.
        b = new TRadioButton(palette);
        b->SetName(name);
        b->SetParent(palette);
    }
    // This also brings up the entry's page window, so a test that wants certain windows hidden has
    // to close them afterwards.
    b->SetChecked(true);
}

// A window's client area as the screen shows it, grabbed through the window
// system rather than painted by the code that prints it; null when hidden.
QImage ScreenImage(const TForm& form) {
    if (!form.Visible()) return {};
    QWidget* top = WindowOf(form);
    if (!QTest::qWaitForWindowExposed(top)) return {};
    // Lets pending paint events run, so the grab does not catch a window that is exposed but not
    // yet drawn.
    QCoreApplication::processEvents();
    // The client area may start below or beside the top-level window's corner; the grab needs its
    // offset inside that window.
    const QPoint at = WidgetOf(form)->mapTo(top, QPoint());
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), form.ClientWidth(), form.ClientHeight())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Runs a command the way the main window's handlers do; returns the message
// of the error box, or an empty string.
String Command(const std::function<void()>& command) {
    // Guard() catches what the command throws and passes the message to the hook, so no error box
    // blocks the test. The hook refers to this local string and is therefore removed before
    // returning. An empty result means the command succeeded.
    String shown;
    Application->OnShowException = [&](const String& m) { shown = m; };
    Application->Guard(command);
    Application->OnShowException = nullptr;
    return shown;
}

}  // namespace

// The tests share one print server, one Printer() and the scripted answers. init() and cleanup()
// reset the last two around each row, and tests that need the server ask NeedServer() first.
// Commands run through Command(), and the output is then read back from the queue's PDF.
class TestPrinting : public QObject {
    Q_OBJECT

    bool haveServer_ = false;
    // The reader at the setup dialog, where a test scripts it.
    TScriptedAnswers answers_;

    // Without a server the caller skips, unless BOOK_REQUIRE_PRINTING is set to a nonzero number,
    // when the run is aborted so that a missing server cannot go unnoticed. QSKIP returns from the
    // function it stands in, so it has to be in the test and not here.
    bool NeedServer() {
        if (haveServer_) return true;
        if (qEnvironmentVariableIntValue("BOOK_REQUIRE_PRINTING"))
            qFatal("no print server: scripts/services/cups.sh start_cups must run first");
        return false;
    }

  private slots:
    void initTestCase() {
        // The queue must come from the print server, not from the caller's
        // environment.
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        // Asked after both variables are gone, so the answer does not depend on them.
        haveServer_ = PrintServiceAvailable();
    }

    void init() {
        // Orientation, paper and queue live in the shared printer; dropping it keeps one row's
        // settings out of the next.
        SetPrinter(nullptr);
        answers_.printerSetup = nullptr;
    }

    void cleanup() {
        // The script usually refers to local variables of the test that has just ended, so it goes
        // first.
        answers_.printerSetup = nullptr;
        // Waiting here lets the last job finish, so that it neither changes the next row's job
        // count nor writes to the PDF that row reads.
        WaitForIdleServer();
        SetPrinter(nullptr);
        DestroyBook();
    }

    void setupDialogFromALayout() {
        // Owned by Application, so the test does not delete it, and a failed check cannot leave it
        // without an owner.
        auto* host = new TDialogHost(Application);
        QVERIFY(host->PrinterSetupDialog1);
        QCOMPARE(host->PrinterSetupDialog1->Owner(), static_cast<TComponent*>(host));
    }

    // The printed size by print scale, as MulDiv rounds it.
    void printedSize_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<QSize>("printed");
        // 9000 x 13000 dots printable at 1200 dpi.
        QTest::newRow("fit: a wide image takes the full width")
            << int(poPrintToFit) << QSize(400, 300) << 96 << QSize(9000, 6750);
        // 300 * 13000 / 500 = 7800, within the 9000 available, so the height is the limit.
        QTest::newRow("fit: a tall image takes the full height")
            << int(poPrintToFit) << QSize(300, 500) << 96 << QSize(7800, 13000);
        // The width is the limit: 383 * 9000 / 418 = 8246.4, rounded to 8246.
        QTest::newRow("fit: the page window")
            << int(poPrintToFit) << QSize(418, 383) << 96 << QSize(9000, 8246);
        // 1200 / 96 is 12.5 dots a pixel: 418 gives exactly 5225, while 383 gives 4787.5 and
        // rounds up to 4788.
        QTest::newRow("proportional: 1/96 inch a pixel, halves rounded up")
            << int(poProportional) << QSize(418, 383) << 96 << QSize(5225, 4788);
        // At 120 pixels per inch a pixel is 10 dots, so the same window prints smaller than on a
        // 96 ppi screen.
        QTest::newRow("proportional on a 120 ppi screen")
            << int(poProportional) << QSize(418, 383) << 120 << QSize(4180, 3830);
        QTest::newRow("none: a dot a pixel")
            << int(poNone) << QSize(418, 383) << 96 << QSize(418, 383);
    }
    void printedSize() {
        QFETCH(int, scale);
        QFETCH(QSize, image);
        QFETCH(int, ppi);
        QFETCH(QSize, printed);
        // A plain calculation with the page size and resolutions passed in, so these rows need
        // neither a printer nor a server.
        const auto [w, h] = PrintedSize(TPrintScale(scale), image.width(), image.height(), 9000,
                                        13000, 1200, 1200, ppi);
        QCOMPARE(QSize(w, h), printed);
    }

    // Every job asks for one copy of one page a side, unscaled by the
    // printing system, in the orientation and paper chosen.
    void jobOptions_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QStringList>("options");
        // Sent with every job, so that the defaults of a queue cannot add copies, put pages
        // together or scale the page; queueDefaultsDoNotChangeThePage() shows the effect.
        const QStringList common = {"copies=1", "number-up=1", "sides=one-sided",
                                    "fit-to-page=false", "print-scaling=none"};
        // An empty paper name must give no media option at all. In IPP, orientation 3 is portrait
        // and 4 is landscape.
        QTest::newRow("portrait, the printer's paper")
            << "" << false << common + QStringList{"orientation-requested=3"};
        QTest::newRow("landscape on A4")
            << "iso_a4_210x297mm" << true
            << common + QStringList{"orientation-requested=4", "media=iso_a4_210x297mm"};
    }
    void jobOptions() {
        QFETCH(QString, paper);
        QFETCH(bool, landscape);
        QFETCH(QStringList, options);
        QStringList got;
        for (const auto& [name, value] :
             JobOptions(paper.toStdString(), landscape ? poLandscape : poPortrait))
            got << QString::fromStdString(name + "=" + value);
        // Sorting both lists makes the order irrelevant, while a missing, extra or repeated option
        // still fails.
        got.sort();
        options.sort();
        QCOMPARE(got, options);
    }

    // A page that cannot be printed is reported with the printing system's
    // message; nothing is printed, least of all on another printer.
    void failedPrintsAreReported_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("the queue rejects jobs") << "reject"
                                                << "";
        QTest::newRow("the queue was deleted") << "delete"
                                               << "Printer selected is not valid";
    }
    void failedPrintsAreReported() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        QFETCH(QString, fault);
        QFETCH(QString, message);
        auto chosen = std::make_unique<ScopedPdfQueue>("BookChosen");
        QVERIFY(chosen->Ok());
        CreateBook();
        book.main->Show();
        TPrinterSettings settings;
        settings.queue = "BookChosen";
        // The queue is chosen while it still works and is broken afterwards, so the failure has to
        // come from printing and not from choosing.
        Printer()->Adopt(settings);
        if (fault == "reject")
            QVERIFY(RunPrintTool("cupsreject", {"BookChosen"}));
        else
            QVERIFY(RunPrintTool("lpadmin", {"-x", "BookChosen"}));
        // Notes the state of the default queue's file, which may not exist yet; a null time then
        // stands for its absence both before and after.
        const QFileInfo before(DefaultQueueOutput());
        const QDateTime stamp = before.exists() ? before.lastModified() : QDateTime();
        const int jobs = JobCount();

        const String shown = Command([] { PrintToFit(book); });

        // An empty expected message means that the server words the error itself, so only the
        // telling part of it is looked for.
        if (message.isEmpty())
            QVERIFY2(QString::fromStdString(shown).contains("not accepting jobs"), shown.c_str());
        else
            QCOMPARE(QString::fromStdString(shown), message);
        // The flag must be cleared after a failure, or each later command would be refused as
        // "Printing in progress".
        QVERIFY(!Printer()->Printing());
        QVERIFY(WaitForIdleServer());
        // The job count, the chosen queue's missing file and the default queue's unchanged time
        // together show that the page went nowhere.
        QCOMPARE(JobCount(), jobs);
        QVERIFY(!QFile::exists(chosen->Output()));
        const QFileInfo after(DefaultQueueOutput());
        QCOMPARE(after.exists() ? after.lastModified() : QDateTime(), stamp);
        // The failed queue stays selected: there is no silent change to the default printer.
        QCOMPARE(Printer()->PrinterName(), String("BookChosen"));
    }

    void placementAndSize_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("visible");
        QTest::newRow("fit reaches the full width")
            << int(poPrintToFit) << false << QSize(400, 300) << true;
        QTest::newRow("fit reaches the full height on a landscape page")
            << int(poPrintToFit) << true << QSize(400, 300) << true;
        QTest::newRow("fit reaches the full height of a tall window")
            << int(poPrintToFit) << false << QSize(300, 500) << true;
        QTest::newRow("proportional at the size on the screen")
            << int(poProportional) << false << QSize(400, 300) << true;
        // At 96 pixels per inch this window is about 10.4 x 12 inches, more than an A4 sheet in
        // both directions, so the image is cut and not shrunk.
        QTest::newRow("proportional cut off at the right and bottom")
            << int(poProportional) << false << QSize(1000, 1150) << true;
        QTest::newRow("none: one dot per pixel") << int(poNone) << false << QSize(400, 300) << true;
        QTest::newRow("hidden window: its background only")
            << int(poPrintToFit) << false << QSize(400, 300) << false;
    }

    void placementAndSize() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        QFETCH(int, scale);
        QFETCH(bool, landscape);
        QFETCH(QSize, client);
        QFETCH(bool, visible);
        auto* f = new TPrintFixture(Application, client.width(), client.height());
        f->SetPrintScale(TPrintScale(scale));
        if (visible) f->Show();
        // Set before printing, because the orientation decides the page width and height that
        // Fit() reads later on.
        if (landscape) Printer()->SetOrientation(poLandscape);

        PrintForm(*f);

        const int W = client.width(), H = client.height();
        int w = W, h = H;
        if (scale == poPrintToFit) {
            w = Fit(W, H, true);
            h = Fit(W, H, false);
            // A fitted image has to fill the page in at least one direction; this guards Fit()
            // itself against a wrong result.
            QVERIFY(w == Printer()->PageWidth() || h == Printer()->PageHeight());
        } else if (scale == poProportional) {
            // On the screen a pixel is 1/96 inch, so the width in dots is W * dpi / 96. For
            // poNone, w and h stay at one dot per pixel.
            w = MulDiv(W, Printer()->XDpi(), 96);
            h = MulDiv(H, Printer()->YDpi(), 96);
        }
        CheckPage(DefaultQueueOutput(), W, H, w, h,
                  [&](int x, int y) { return f->Expected(x, y, visible); });
    }

    // Which window the commands print: the first palette in section order
    // with a checked entry whose page window shows; when none of those
    // shows, the first with a checked entry; none checked gives the main
    // window.
    void windowChoice_data() {
        // A QPoint is used as a plain pair: x is the palette's index from 0 to 4 and y the entry's
        // number, so {2, 4} is entry 4 of part 3.
        QTest::addColumn<QList<QPoint>>("checked");  // palette index, entry
        QTest::addColumn<QList<int>>("shown");       // page windows by palette index
        QTest::addColumn<QString>("window");
        QTest::newRow("nothing checked") << QList<QPoint>{} << QList<int>{} << "Form5";
        QTest::newRow("nothing checked, pages shown")
            << QList<QPoint>{} << QList<int>{0, 2, 4} << "Form5";
        QTest::newRow("part 1, last entry") << QList<QPoint>{{0, 14}} << QList<int>{} << "Form1";
        QTest::newRow("part 1 while part 3 shows")
            << QList<QPoint>{{0, 14}} << QList<int>{2} << "Form1";
        QTest::newRow("part 3 and part 1, neither shown")
            << QList<QPoint>{{2, 2}, {0, 9}} << QList<int>{} << "Form1";
        // Part 1 comes first in section order, but its page is hidden, so the visible part 3 wins.
        QTest::newRow("part 3 and part 1, part 3 shown")
            << QList<QPoint>{{2, 2}, {0, 9}} << QList<int>{2} << "Form3";
        QTest::newRow("part 3 and part 1, both shown")
            << QList<QPoint>{{2, 2}, {0, 9}} << QList<int>{0, 2} << "Form1";
        QTest::newRow("part 2 and letters, neither shown")
            << QList<QPoint>{{4, 1}, {1, 7}} << QList<int>{} << "Form2";
        QTest::newRow("part 2 and letters, letters shown")
            << QList<QPoint>{{4, 1}, {1, 7}} << QList<int>{4} << "Form6";
        // Part 1's page is visible, but its palette has no checked entry, so it does not count.
        // Neither checked section shows, which leaves the first of them, part 2.
        QTest::newRow("part 2 and letters, part 1 shown")
            << QList<QPoint>{{4, 1}, {1, 7}} << QList<int>{0} << "Form2";
        QTest::newRow("part 4") << QList<QPoint>{{3, 1}} << QList<int>{} << "Form4";
        QTest::newRow("letters only") << QList<QPoint>{{4, 3}} << QList<int>{4} << "Form6";
        // The entries are checked from the last palette to the first and the windows shown in the
        // order 4, 2: the choice must follow section order and not the order of events.
        QTest::newRow("all five, parts 2 and 4 shown")
            << QList<QPoint>{{4, 2}, {3, 3}, {2, 4}, {1, 5}, {0, 6}} << QList<int>{3, 1} << "Form2";
    }

    void windowChoice() {
        QFETCH(QList<QPoint>, checked);
        QFETCH(QList<int>, shown);
        QFETCH(QString, window);
        CreateBook();
        for (const QPoint& c : checked) CheckEntry(Palettes()[c.x()], c.y());
        // Checking an entry shows its page, as a click does: only the row's
        // own windows stay up.
        for (TForm* p : PageWindows()) p->Close();
        for (int i : shown) PageWindows()[i]->Show();
        // No printing happens here, so the choice is tested without a server.
        QCOMPARE(WindowToPrint(book), FormNamed(window));
    }

    // The commands on the book's own windows: the scales they leave, the
    // window they print and its pixels.
    void commands_data() {
        QTest::addColumn<QList<QPoint>>("checked");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("toFit");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("printed");
        QTest::newRow("nothing checked: the main window at its screen size")
            << QList<QPoint>{} << "Form5" << true << false << "Form5";
        QTest::newRow("part 3 to fit: full width")
            << QList<QPoint>{{2, 4}} << "Form3" << true << false << "Form3";
        QTest::newRow("part 3 to fit on landscape: full height")
            << QList<QPoint>{{2, 4}} << "Form3" << true << true << "Form3";
        QTest::newRow("part 3 small")
            << QList<QPoint>{{2, 4}} << "Form3" << false << false << "Form3";
        QTest::newRow("parts 3 and 1 with part 1 hidden: the page shown")
            << QList<QPoint>{{2, 4}, {0, 1}} << "Form3" << true << false << "Form3";
        // Here "Form5" means that no page window is up. Part 1 is chosen for its checked entry
        // and, being hidden, prints its ground alone.
        QTest::newRow("parts 3 and 1, neither shown: part 1's background only")
            << QList<QPoint>{{2, 4}, {0, 1}} << "Form5" << true << false << "Form1";
        QTest::newRow("letters small")
            << QList<QPoint>{{4, 1}} << "Form6" << false << false << "Form6";
    }

    void commands() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        QFETCH(QList<QPoint>, checked);
        QFETCH(QString, shown);
        QFETCH(bool, toFit);
        QFETCH(bool, landscape);
        QFETCH(QString, printed);
        CreateBook();
        // The main window is up in every row, as it is for the reader, and can be the one that
        // gets printed.
        book.main->Show();
        FormNamed(shown)->Show();
        for (const QPoint& c : checked) CheckEntry(Palettes()[c.x()], c.y());
        // A checked entry shows its page window, as a click does: only the
        // row's own window stays up.
        for (TForm* p : PageWindows())
            if (p != FormNamed(shown)) p->Close();
        if (landscape) Printer()->SetOrientation(poLandscape);
        TForm* target = FormNamed(printed);
        const bool visible = target->Visible();
        // Checks the row's own set-up: the window to print may be visible only if it is the one
        // the row shows.
        QCOMPARE(visible, printed == shown);
        // Taken before the command, so the print is compared with what was on the screen when the
        // reader asked for it.
        const QImage screen = ScreenImage(*target);
        QVERIFY(!visible || !screen.isNull());
        const int jobs = JobCount();

        QCOMPARE(Command([toFit] { toFit ? PrintToFit(book) : PrintSmall(book); }), String());

        // The command sets the scale on all five page windows, not just on the one it prints.
        for (TForm* p : PageWindows())
            QCOMPARE(p->PrintScale(), toFit ? poPrintToFit : poProportional);
        // The main window is left out of that, so it prints at its screen size even with the
        // command that fits the page.
        QCOMPARE(static_cast<TForm*>(book.main)->PrintScale(), poProportional);
        QVERIFY(WaitForIdleServer());
        // Exactly one new job, so a command that prints twice fails even if the PDF looks right.
        QCOMPARE(JobCount(), jobs + 1);
        QCOMPARE(LastJob().queue, QString("BookPDF"));
        QCOMPARE(LastJob().title, QString());  // nothing names the document

        const int W = target->ClientWidth(), H = target->ClientHeight();
        QVERIFY(!visible || screen.size() == QSize(W, H));
        // Starts from the proportional size, 1/96 inch a pixel, and replaces it when the target is
        // set to fit the page.
        int w = MulDiv(W, Printer()->XDpi(), 96), h = MulDiv(H, Printer()->YDpi(), 96);
        if (target->PrintScale() == poPrintToFit) {
            w = Fit(W, H, true);
            h = Fit(W, H, false);
            // The page windows are a little wider than high: they reach the full width in
            // portrait, and in landscape the height is the limit.
            QCOMPARE(landscape ? h : w,
                     landscape ? Printer()->PageHeight() : Printer()->PageWidth());
        }
        // What a hidden window is expected to print: its own colour over the whole client area.
        const QColor ground = QColor::fromRgb(ColorToRGB(target->Color()));
        CheckPage(DefaultQueueOutput(), W, H, w, h,
                  [&](int x, int y) { return visible ? screen.pixelColor(x, y) : ground; });
    }

    void noDefaultPrinter_data() {
        QTest::addColumn<int>("server");
        QTest::addColumn<bool>("withQueue");
        QTest::newRow("no queue") << int(ScopedPrintServer::Empty) << false;
        QTest::newRow("a queue, none the default") << int(ScopedPrintServer::Empty) << true;
        QTest::newRow("no server running") << int(ScopedPrintServer::NotRunning) << false;
    }

    void noDefaultPrinter() {
        QFETCH(int, server);
        QFETCH(bool, withQueue);
        CreateBook();
        book.main->Show();
        // With this entry checked and part 3 hidden, part 3 is the window to print, which the end
        // of the test relies on.
        CheckEntry(book.palette3, 2);
        auto* setup = new TPrinterSetupDialog(book.main);
        QStringList offered;
        bool dialogShown = false;
        // Only records the printers on offer; returning false cancels the dialog.
        answers_.printerSetup = [&](QDialog& d) {
            dialogShown = true;
            if (auto* printers = d.findChild<QListWidget*>("printers"))
                for (int i = 0; i < printers->count(); ++i) offered << printers->item(i)->text();
            return false;
        };
        {
            // Replaces the run's print server until the end of this block, so the checks after the
            // block run against the usual one again.
            ScopedPrintServer other{ScopedPrintServer::Kind(server)};
            QVERIFY(other.Ok());
            QTemporaryDir out;
            // Qt would quietly take the first printer when none is the default.
            if (withQueue)
                QVERIFY(
                    other.Admin({"-p", "Other", "-E", "-v", "file://" + out.filePath("o.pdf"), "-P",
                                 "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}));

            // PrintToFit runs before PrintSmall, so the scale left on the windows further down
            // must be the proportional one. Both must fail with the same message.
            QCOMPARE(Command([] { PrintToFit(book); }), kNoDefault);
            QCOMPARE(Command([] { PrintSmall(book); }), kNoDefault);
            // The setup dialog still opens, for the reader to choose a
            // printer or a file.
            QCOMPARE(Command([&] { PrinterSetup(*setup); }), String());
            QVERIFY(dialogShown);
            // Printing to a file is offered even without a queue or a server, and comes last;
            // other tests pick it as the last row.
            QCOMPARE(offered, withQueue ? QStringList({"Other", "Print to File (PDF)"})
                                        : QStringList({"Print to File (PDF)"}));
            // The scales the last command set stay set.
            for (TForm* p : PageWindows()) QCOMPARE(p->PrintScale(), poProportional);
            // With no server running there is nobody to ask for a job count.
            if (server == ScopedPrintServer::Empty) QCOMPARE(JobCount(), 0);
            QVERIFY(!QFile::exists(out.filePath("o.pdf")));
        }
        // The book goes on, and finds a printer installed since.
        QVERIFY(book.main->Visible() && book.part3 && WindowToPrint(book) == book.part3);
        // Returns instead of skipping, because the first part has already been tested without the
        // run's server.
        if (!haveServer_) return;
        book.part3->Show();
        QCOMPARE(Command([] { PrintToFit(book); }), String());
        QCOMPARE(Printer()->PrinterName(), String("BookPDF"));
        QVERIFY(!PrintedSheet(DefaultQueueOutput()).isNull());
    }

    void printerNotValid() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        CreateBook();
        TPrinterSettings settings;
        // The folder does not exist, so the page cannot be written; it has to be reported and not
        // sent to a queue instead.
        settings.fileName = "/nonexistent-folder/page.pdf";
        Printer()->Adopt(settings);
        const int jobs = JobCount();
        QCOMPARE(Command([] { PrintToFit(book); }), String("Printer selected is not valid"));
        QVERIFY(!Printer()->Printing());
        QCOMPARE(JobCount(), jobs);
        // The command sets the scales before it starts to print, so they stay changed although the
        // print failed.
        QCOMPARE(book.part1->PrintScale(), poPrintToFit);
    }

    // The dialog as the reader sees it: a modal setup dialog on the current
    // printer, with printer, paper and orientation, OK and Cancel, and
    // nothing that would print more than one page.
    void setupDialogShowsCurrentPrinter() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        CreateBook();
        book.main->Show();
        // Landscape is not the usual choice, so finding it checked shows that the dialog starts
        // from the printer's settings.
        Printer()->SetOrientation(poLandscape);
        auto* setup = new TPrinterSetupDialog(book.main);
        QString chosen, title, paper;
        QStringList buttons, visibleEditors, orientations;
        bool landscapeChecked = false;
        bool modal = false;
        // PrinterSetup does not return until the dialog is closed, so the dialog has to be
        // examined from a timer that runs in its event loop. No scripted answer is set in this
        // test.
        QTimer poll;
        // Waits for the modal dialog the command shows, then cancels it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The dialog may not be up yet; the timer then simply tries again.
            if (!d) return;
            poll.stop();
            modal = d->isModal();
            title = d->windowTitle();
            if (auto* printers = d->findChild<QListWidget*>("printers"))
                if (printers->isVisible()) chosen = Current(printers);
            if (auto* size = d->findChild<QListWidget*>("paperSize"))
                if (size->isVisible()) paper = Current(size);
            for (auto* b : d->findChildren<QAbstractButton*>())
                if (b->isVisible()) {
                    if (qobject_cast<QRadioButton*>(b)) {
                        // The ampersand marks the keyboard shortcut and is not part of what the
                        // reader sees.
                        orientations << b->text().remove('&');
                        if (b->isChecked()) landscapeChecked = b->objectName() == "landscape";
                    } else {
                        buttons << b->text().remove('&');
                    }
                }
            // Copies, page ranges and the like are numbers to enter.
            for (auto* e : d->findChildren<QAbstractSpinBox*>())
                if (e->isVisible()) visibleEditors << e->objectName();
            // Closes the dialog as Cancel would; without it the command below would not return.
            d->reject();
        });
        poll.start(10);
        QCOMPARE(Command([&] { PrinterSetup(*setup); }), String());
        // Stays false if the timer never found a dialog, so this also shows that one was opened.
        QVERIFY(modal);
        QCOMPARE(title, QString("Print Setup"));
        QCOMPARE(chosen, QString("BookPDF"));
        QCOMPARE(paper, QString("A4"));
        // Sorted because the order in which the children are found does not matter here.
        orientations.sort();
        QCOMPARE(orientations, QStringList({"Landscape", "Portrait"}));
        QVERIFY(landscapeChecked);
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Browse...", "Cancel", "OK"}));
        QCOMPARE(visibleEditors, QStringList());
        // Cancelling must leave the current printer as it was.
        QCOMPARE(Printer()->PrinterName(), String("BookPDF"));
    }

    // A queue's own defaults (two copies, two pages a sheet, fit to page,
    // turned) do not change the page: one sheet, the image as large and
    // where the print scale says, in the orientation chosen; after the setup
    // dialog's OK, and as the system's default printer.
    void queueDefaultsDoNotChangeThePage_data() {
        QTest::addColumn<bool>("throughTheDialog");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("chosen in the setup dialog") << true << false;
        QTest::newRow("chosen in the setup dialog, landscape") << true << true;
        QTest::newRow("the system's default printer") << false << false;
    }
    void queueDefaultsDoNotChangeThePage() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        QFETCH(bool, throughTheDialog);
        QFETCH(bool, landscape);
        ScopedPdfQueue odd("BookOdd",
                           {"-o", "copies-default=2", "-o", "number-up-default=2", "-o",
                            "fit-to-page-default=true", "-o", "orientation-requested-default=4"});
        QVERIFY(odd.Ok());
        // Makes BookPDF the default again on every way out, including the early return of a failed
        // check. It is declared after `odd` and so runs before `odd` is destroyed.
        struct DefaultBack {
            ~DefaultBack() { RunPrintTool("lpadmin", {"-d", "BookPDF"}); }
        } back;
        CreateBook();
        book.main->Show();
        if (throughTheDialog) {
            auto* setup = new TPrinterSetupDialog(book.main);
            // Chooses the queue and the orientation and returns true, which stands for OK. If a
            // control is missing it cancels, and the printer name checked below is then wrong.
            answers_.printerSetup = [&](QDialog& d) {
                auto* printers = d.findChild<QListWidget*>("printers");
                auto* turned = d.findChild<QRadioButton*>("landscape");
                if (!printers || !turned) return false;
                Choose(printers, "BookOdd");
                turned->setChecked(landscape);
                return true;
            };
            QCOMPARE(Command([&] { PrinterSetup(*setup); }), String());
        } else {
            // Here no dialog is used: the queue becomes the server's default, and Printer() has to
            // find it.
            QVERIFY(RunPrintTool("lpadmin", {"-d", "BookOdd"}));
        }
        QCOMPARE(Printer()->PrinterName(), String("BookOdd"));
        // The queue's own default is 4, landscape, so a portrait result shows that it was not
        // taken over.
        QCOMPARE(Printer()->Orientation(), landscape ? poLandscape : poPortrait);
        auto* f = new TPrintFixture(Application, 400, 300);
        f->SetPrintScale(poPrintToFit);
        f->Show();
        const int jobs = JobCount();

        QCOMPARE(Command([f] { PrintForm(*f); }), String());

        QVERIFY(WaitForIdleServer());
        QCOMPARE(JobCount(), jobs + 1);
        // Two copies or a second page would show up in this count.
        QCOMPARE(PdfPageCount(odd.Output()), 1);
        // A page put two to a sheet or fitted once more would be smaller or elsewhere, and
        // CheckPage allows one raster pixel.
        CheckPage(odd.Output(), 400, 300, Fit(400, 300, true), Fit(400, 300, false),
                  [&](int x, int y) { return f->Expected(x, y, true); });
    }

    // The page carries the picture the reader sees, pixel for pixel: the
    // window's client area grabbed from the screen against the picture the
    // printed file holds, and against the page read back at three raster
    // pixels per window pixel (away from edges, which the rasteriser
    // smooths when it enlarges).
    void printedPixelsAreTheScreens() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        CreateBook();
        book.main->Show();
        book.part3->Show();
        book.palette3->Show();
        // A poem page: a picture with text and fine ornaments.
        ClickOn(PaletteEntry(*book.palette3, 4), 10, 10);
        QVERIFY(PaletteEntry(*book.palette3, 4)->Checked());
        QVERIFY(QTest::qWaitForWindowExposed(WidgetOf(*book.part3)));
        QCoreApplication::processEvents();
        QWidget* window = WidgetOf(*book.part3);
        const QImage screen = window->screen()
                                  ->grabWindow(window->winId(), 0, 0, book.part3->ClientWidth(),
                                               book.part3->ClientHeight())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        // The grab must have one image pixel per window pixel, or the comparisons below would pair
        // the wrong points.
        QCOMPARE(screen.size(), QSize(book.part3->ClientWidth(), book.part3->ClientHeight()));

        QCOMPARE(Command([] { PrintSmall(book); }), String());

        QVERIFY(WaitForIdleServer());
        QCOMPARE(PdfPageCount(DefaultQueueOutput()), 1);
        // Takes a function that fetches the printed colour for a window pixel and returns false to
        // leave that pixel out. The result is text, so a failed comparison shows how many pixels
        // differ and by how much.
        const auto differences = [&](auto at) {
            int worst = 0, differing = 0;
            for (int y = 0; y < screen.height(); ++y)
                for (int x = 0; x < screen.width(); ++x) {
                    QRgb got;
                    if (!at(x, y, got)) continue;
                    const QRgb want = screen.pixel(x, y);
                    const int d = std::max({std::abs(qRed(want) - qRed(got)),
                                            std::abs(qGreen(want) - qGreen(got)),
                                            std::abs(qBlue(want) - qBlue(got))});
                    // The worst difference also records those of 1 or 2 that the count ignores.
                    worst = std::max(worst, d);
                    differing += d > 2;
                }
            return QString("%1 pixels differ, the worst by %2").arg(differing).arg(worst);
        };
        // Leaving out every pixel gives the text for no difference at all, with a worst of 0.
        // Comparing with it therefore demands an exact match, not one within 2.
        const QString none = differences([](int, int, QRgb&) { return false; });

        // Reads the picture stored in the PDF itself, before any rasteriser has scaled or smoothed
        // it.
        const QList<QImage> stored = PdfImages(DefaultQueueOutput());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].size(), screen.size());
        QCOMPARE(differences([&](int x, int y, QRgb& got) {
                     got = stored[0].pixel(x, y);
                     return true;
                 }),
                 none);

        // Printed small, a window pixel is 1/96 inch: 3 x 3 pixels at 288 dpi.
        const int dpi = 288;
        const QImage page = RasterisePdf(DefaultQueueOutput(), dpi);
        QVERIFY(!page.isNull());
        const TRect area = Printer()->PrintableArea();
        // Turns printer dots into raster pixels; at 1200 dpi this would be 0.24.
        const double k = double(dpi) / Printer()->XDpi();
        int compared = 0;
        const QString onPage = differences([&](int x, int y, QRgb& got) {
            // Uses a pixel only if its eight neighbours have the same colour, as smoothing could
            // otherwise mix in another. At the border the coordinates are clamped.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint n(std::clamp(x + dx, 0, screen.width() - 1),
                                   std::clamp(y + dy, 0, screen.height() - 1));
                    if (screen.pixel(n) != screen.pixel(x, y)) return false;
                }
            // (x + 0.5) * 288 / 96 is 3x + 1.5, which aims at the middle one of the three raster
            // pixels that a window pixel covers.
            const QPoint at(int(area.Left * k + (x + 0.5) * dpi / 96.0),
                            int(area.Top * k + (y + 0.5) * dpi / 96.0));
            if (!page.rect().contains(at)) return false;
            got = page.pixel(at);
            ++compared;
            return true;
        });
        // More than half of the window must have been compared, so the strict match below cannot
        // rest on a few points.
        QVERIFY2(compared > screen.width() * screen.height() / 2,
                 qPrintable(QString::number(compared)));
        QCOMPARE(onPage, none);
    }

    void setupDialog_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("toFile");
        // The row still chooses another queue before it cancels, so that there is a choice to be
        // thrown away.
        QTest::newRow("cancel after choosing another queue") << false << false;
        QTest::newRow("OK with another queue") << true << false;
        QTest::newRow("OK with printing to a PDF file") << true << true;
    }

    void setupDialog() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        QFETCH(bool, ok);
        QFETCH(bool, toFile);
        ScopedPdfQueue other("BookPDF2");
        QVERIFY(other.Ok());
        QTemporaryDir dir;
        const QString file = dir.filePath("chosen.pdf");
        CreateBook();
        book.main->Show();
        auto* setup = new TPrinterSetupDialog(book.main);
        Printer()->SetOrientation(poLandscape);
        // Plays the reader: picks the file entry, which is the last row, or the second queue, and
        // then answers OK or Cancel through its return value.
        answers_.printerSetup = [&](QDialog& d) {
            auto* printers = d.findChild<QListWidget*>("printers");
            if (!printers) return false;
            if (toFile)
                printers->setCurrentRow(printers->count() - 1);
            else
                Choose(printers, "BookPDF2");
            if (toFile)
                if (auto* name = d.findChild<QLineEdit*>("filename")) name->setText(file);
            return ok;
        };
        const QFileInfo before(DefaultQueueOutput());
        const QDateTime stamp = before.exists() ? before.lastModified() : QDateTime();

        QCOMPARE(Command([&] { PrinterSetup(*setup); }), String());

        if (!ok) {
            // After Cancel the queue, the orientation set beforehand and the empty file name must
            // all be as before.
            QCOMPARE(Printer()->PrinterName(), String("BookPDF"));
            QCOMPARE(Printer()->Orientation(), poLandscape);
            QVERIFY(Printer()->OutputFileName().empty());
        } else if (toFile) {
            QCOMPARE(Printer()->OutputFileName(), file.toStdString());
        } else {
            QCOMPARE(Printer()->PrinterName(), String("BookPDF2"));
        }
        const int jobs = JobCount();
        QCOMPARE(Command([] { PrintSmall(book); }), String());
        QVERIFY(WaitForIdleServer());
        // Printing to a file does not go through the server, so that row adds no job; the other
        // two add one each.
        QCOMPARE(JobCount(), jobs + (ok && toFile ? 0 : 1));
        if (!toFile || !ok) QCOMPARE(LastJob().queue, QString(ok ? "BookPDF2" : "BookPDF"));
        // Where the page must have gone: the default queue after Cancel, otherwise the chosen file
        // or the second queue.
        const QString where = !ok ? DefaultQueueOutput() : toFile ? file : other.Output();
        QCOMPARE(PdfPageCount(where), 1);
        if (ok) {
            const QFileInfo after(DefaultQueueOutput());
            // When something else was chosen, the default queue's file must be untouched.
            QCOMPARE(after.exists() ? after.lastModified() : QDateTime(), stamp);
        }
    }

    // The paper chosen stays chosen when the reader picks another printer
    // that has it, and the file; OK makes it the paper of the run.
    void setupDialogKeepsThePaper() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        ScopedPdfQueue other("BookPDF2");
        QVERIFY(other.Ok());
        CreateBook();
        book.main->Show();
        auto* setup = new TPrinterSetupDialog(book.main);
        // Gathers the paper on view after each step: at the start, on the second queue, on the
        // file entry and back on the first queue.
        QStringList shown;
        answers_.printerSetup = [&](QDialog& d) {
            auto* printers = d.findChild<QListWidget*>("printers");
            auto* paper = d.findChild<QListWidget*>("paperSize");
            if (!printers || !paper) return false;
            shown << Current(paper);
            // Chosen on the first printer, before any change of printer, so that each later step
            // has to carry it over.
            Choose(paper, "A5");
            Choose(printers, "BookPDF2");
            shown << Current(paper);
            printers->setCurrentRow(printers->count() - 1);
            shown << Current(paper);
            Choose(printers, "BookPDF");
            shown << Current(paper);
            return true;
        };
        QCOMPARE(Command([&] { PrinterSetup(*setup); }), String());
        // The printer's own A4 comes first; falling back to it at any later step would show as
        // another A4.
        QCOMPARE(shown, QStringList({"A4", "A5", "A5", "A5"}));
        // The list shows "A5", while the settings hold the standard name that is sent as the media
        // option.
        QCOMPARE(Printer()->Settings().paper, String("iso_a5_148x210mm"));
        QCOMPARE(Printer()->PrinterName(), String("BookPDF"));
    }

    // What each printer is doing, where it is and what its owner wrote of
    // it, as the print server says: a stopped queue, one that turns jobs
    // away, and one that is idle.
    void setupDialogSaysWhatEachPrinterDoes() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        // -L gives the queue a location and -D a description, which the dialog shows as its
        // comment.
        ScopedPdfQueue stopped("BookStopped", {"-L", "Room 2", "-D", "The one by the door"});
        ScopedPdfQueue rejecting("BookRejecting");
        QVERIFY(stopped.Ok() && rejecting.Ok());
        // cupsdisable stops a queue from printing, while cupsreject makes it turn new jobs away;
        // the dialog has to tell the two apart.
        QVERIFY(RunPrintTool("cupsdisable", {"BookStopped"}));
        QVERIFY(RunPrintTool("cupsreject", {"BookRejecting"}));
        CreateBook();
        book.main->Show();
        auto* setup = new TPrinterSetupDialog(book.main);
        QStringList shown;
        answers_.printerSetup = [&](QDialog& d) {
            auto* printers = d.findChild<QListWidget*>("printers");
            if (!printers) return false;
            for (const char* name : {"BookStopped", "BookRejecting", "BookPDF"}) {
                Choose(printers, name);
                QStringList line = {Current(printers)};
                // A label that is missing adds nothing, so the line comes out shorter and the
                // comparison fails.
                for (const char* label : {"status", "location", "comment"})
                    if (auto* l = d.findChild<QLabel*>(label)) line << l->text();
                shown << line.join(" | ");
            }
            // Cancels, because this test only looks; a stopped queue must not become the printer
            // of the run.
            return false;
        };
        QCOMPARE(Command([&] { PrinterSetup(*setup); }), String());
        // The print server names a queue's description after it unless told.
        QCOMPARE(shown, QStringList({"BookStopped | Stopped | Room 2 | The one by the door",
                                     "BookRejecting | Idle, not accepting jobs |  | BookRejecting",
                                     "BookPDF | Idle |  | BookPDF"}));
    }

    // The keyboard as the reader meets it: on the printers when the dialog
    // opens, then the file's name (for the file), its browse button and the
    // papers.
    void setupDialogKeyboardOrder() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        CreateBook();
        book.main->Show();
        auto* setup = new TPrinterSetupDialog(book.main);
        QStringList order;
        answers_.printerSetup = [&](QDialog& d) {
            // A dialog that never takes the keyboard shows in the order.
            if (!QTest::qWaitFor([&] { return d.isActiveWindow() && QApplication::focusWidget(); }))
                order << "never active";
            auto* printers = d.findChild<QListWidget*>("printers");
            // Selects the file entry, because the file's name and its browse button take their
            // turn in the order for that entry.
            printers->setCurrentRow(printers->count() - 1);
            for (int i = 0; i < 4; ++i) {
                order << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                      : QString("none"));
                // Tab goes to whichever widget has the focus at that moment, so the list records
                // the path a reader would follow.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            return false;
        };
        QCOMPARE(Command([&] { PrinterSetup(*setup); }), String());
        QCOMPARE(order, QStringList({"printers", "filename", "browse", "paperSize"}));
    }

    // A command given while a page is being handed over is turned away; the
    // first job goes on, and the reader's windows keep being served.
    void printingInProgress() {
        if (!NeedServer()) QSKIP("no print server of this test run");
        CreateBook();
        book.main->Show();
        book.part3->Show();
        CheckEntry(book.palette3, 5);
        auto* setup = new TPrinterSetupDialog(book.main);
        QStringList refused;
        bool servedDuringJob = false;
        String nameDuringJob;
        QTimer poll;
        // With an interval of 0 the timer fires whenever the event loop has nothing else to do,
        // which gives it a chance to run while the page is being handed over.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!Printer()->Printing()) return;
            // Stopped before the commands below, so they are tried once.
            poll.stop();
            // Reaching this line shows that events are still served while the job is under way.
            servedDuringJob = true;
            // Printing, opening the setup dialog and replacing the printer must each be refused,
            // as all three would interfere with the running job.
            refused << QString::fromStdString(Command([] { PrintSmall(book); }))
                    << QString::fromStdString(Command([&] { PrinterSetup(*setup); }))
                    << QString::fromStdString(Command([] { SetPrinter(nullptr); }));
            // Asked during the job and compared afterwards: the refused SetPrinter(nullptr) must
            // not have changed the printer in use.
            nameDuringJob = Printer()->PrinterName();
        });
        poll.start(0);
        const int jobs = JobCount();
        // Taken before the command, as the picture the first job has to carry.
        const QImage screen = ScreenImage(*book.part3);
        QCOMPARE(screen.size(), QSize(book.part3->ClientWidth(), book.part3->ClientHeight()));

        QCOMPARE(Command([] { PrintToFit(book); }), String());

        QVERIFY(servedDuringJob);
        QCOMPARE(refused, QStringList({"Printing in progress", "Printing in progress",
                                       "Printing in progress"}));
        QCOMPARE(nameDuringJob, Printer()->PrinterName());
        // The refused command had already set its scale.
        QCOMPARE(book.part1->PrintScale(), poProportional);
        QVERIFY(WaitForIdleServer());
        // The refused PrintSmall must not have added a job of its own.
        QCOMPARE(JobCount(), jobs + 1);
        const int W = screen.width(), H = screen.height();
        // The first job must still fit the page, although the refused command set the windows to
        // proportional while it was running.
        CheckPage(DefaultQueueOutput(), W, H, Fit(W, H, true), Fit(W, H, false),
                  [&](int x, int y) { return screen.pixelColor(x, y); });
    }
};

BOOK_TEST_MAIN(TestPrinting)
#include "test_printing.moc"
