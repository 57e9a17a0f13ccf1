// A dense screen (device pixel ratio 2): page pictures are drawn crisp, every
// source pixel a 2 x 2 block of its own colour, and every window keeps the
// size in logical pixels it has at 96 dpi.
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <cstdio>
#include <string>

#include "book/page_catalogue.h"
#include "platform/application/application.h"
#include "platform/testing/widgets.h"
#include "reading/pages.h"
#include "support/book_state.h"
#include "support/book_windows.h"

namespace {

// One line per window: its client area in the layer's model, and the
// toolkit's top-level and client widgets, all in logical pixels.
QStringList ClientSizes() {
    // Runs in two processes: the test calls it at ratio 2, and main calls it in the 96-dpi child,
    // which prints the lines. The two lists are compared as text, so the order of the windows and
    // the format have to be the same in both.
    QStringList lines;
    CreateBook();
    for (const auto& [name, f] : BookEntries()) {
        f->Show();
        lines << QString("%1 client %2x%3 window %4x%5 widget %6x%7")
                     .arg(QString::fromStdString(name))
                     .arg(f->ClientWidth())
                     .arg(f->ClientHeight())
                     .arg(WindowOf(*f)->width())
                     .arg(WindowOf(*f)->height())
                     .arg(WidgetOf(*f)->width())
                     .arg(WidgetOf(*f)->height());
        f->Hide();
    }
    DestroyBook();
    return lines;
}

// The same book started on the plain 96-dpi screen.
QStringList ClientSizesAt96Dpi(QString& error) {
    // Starts this same executable again with two variables added to the environment: one picks the
    // 96-dpi screen, the other makes main print the sizes and return before a test runs. A second
    // process is needed because Qt chooses its platform once, when the application object is
    // built.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" BOOK_OFFSCREEN_96DPI);
    env.insert("BOOK_PRINT_CLIENT_SIZES", "1");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    // A child that cannot start or runs past 60 seconds makes waitForFinished return false. The
    // caller then gets an empty list, with what the child wrote to stderr in error.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        error = p.readAllStandardError();
        return {};
    }
    // main ends the last line with a newline, so splitting leaves an empty piece that has to go
    // before the lists can be equal.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

class TestHiDpi : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Both tests rest on this ratio; if the check fails, Qt Test skips them.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        // Qt scales by the device pixel ratio; the layouts see 96 dpi.
        QCOMPARE(Screen->PixelsPerInch(), 96);
    }
    void cleanup() {
        // pagesAreDrawnCrisp leaves its book open, also when a check returns early, and relies on
        // this to close it before the next row.
        if (book.main) DestroyBook();
    }

    void windowsKeepTheirLogicalSize() {
        QString error;
        const QStringList expected = ClientSizesAt96Dpi(error);
        QVERIFY2(!expected.isEmpty(), qPrintable(error));
        QCOMPARE(ClientSizes(), expected);
    }

    // Every page of every section, as the reader sees it.
    void pagesAreDrawnCrisp_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("slot");
        for (std::size_t s = 0; s < std::size(catalogue::kSections); ++s)
            for (const auto& p : catalogue::kSections[s].pages)
                QTest::addRow("%s %d", std::string(catalogue::kSections[s].pictureStem).c_str(),
                              p.number)
                    << int(s) << p.slot;
    }
    void pagesAreDrawnCrisp() {
        QFETCH(int, section);
        QFETCH(int, slot);
        CreateBook();
        TForm* w = PageWindowOf(book, catalogue::Section(section));
        QVERIFY(w);
        TImage* image = PictureSlot(*w, slot);
        ShowPage(*w, *image);
        const QPixmap grab = WidgetOf(*w)->grab();
        QCOMPARE(grab.devicePixelRatio(), 2.0);
        // Both sides are in device pixels: a client area of 300 x 200 has to give a grab of 600 x
        // 400.
        QCOMPARE(grab.size(), 2 * QSize(w->ClientWidth(), w->ClientHeight()));
        const QImage shot = grab.toImage().convertToFormat(QImage::Format_RGB32);

        const QImage& source = ImageOf(image->Picture());
        // The slot's top left corner in the window's logical pixels: where its parent lies, plus
        // its own place in that parent.
        const QPoint origin = WidgetOf(*image->Parent())->mapTo(WidgetOf(*w), QPoint(0, 0)) +
                              QPoint(image->Left(), image->Top());
        // Centred pictures overhang their slot: only what the slot shows.
        const int dx = (image->Width() - source.width()) / 2;
        // A slot 100 high and a picture 120 high give dy = -10: y runs from 0 to 99 and reads
        // source rows 10 to 109. A picture 80 high gives 10, and y runs from 10 to 89.
        const int dy = (image->Height() - source.height()) / 2;
        int wrong = 0;
        QString first;
        for (int y = std::max(0, dy); y < std::min(image->Height(), dy + source.height()); ++y) {
            const int sy = y - dy;
            // Logical row y covers two device rows, this one and the one below it.
            const auto* top =
                reinterpret_cast<const QRgb*>(shot.constScanLine(2 * (origin.y() + y)));
            const auto* bottom =
                reinterpret_cast<const QRgb*>(shot.constScanLine(2 * (origin.y() + y) + 1));
            for (int x = std::max(0, dx); x < std::min(image->Width(), dx + source.width()); ++x) {
                const QRgb want = source.pixel(x - dx, sy) & RGB_MASK;
                const int gx = 2 * (origin.x() + x);
                const QRgb block[] = {top[gx], top[gx + 1], bottom[gx], bottom[gx + 1]};
                for (QRgb got : block) {
                    if ((got & RGB_MASK) == want) continue;
                    // A source pixel counts once, however many of its four device pixels differ,
                    // and only the first such pixel is described.
                    if (wrong++ == 0)
                        first = QString("source %1,%2 is #%3, drawn #%4")
                                    .arg(x - dx)
                                    .arg(sy)
                                    .arg(want, 6, 16, QChar('0'))
                                    .arg(got & RGB_MASK, 6, 16, QChar('0'));
                    break;
                }
            }
        }
        QVERIFY2(wrong == 0, qPrintable(QString("%1 pixels not crisp; %2").arg(wrong).arg(first)));
    }
};

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.Initialize();
    // This comes after Initialize, since ClientSizes creates windows, and before qExec, whose
    // report would mix with the sizes on stdout.
    if (qEnvironmentVariableIsSet("BOOK_PRINT_CLIENT_SIZES")) {
        std::fputs(qPrintable(ClientSizes().join('\n') + '\n'), stdout);
        return 0;
    }
    TestHiDpi tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_hidpi.moc"
