// Which window system the book asks the toolkit for, from the environment it
// starts in: X wherever an X server is reachable, Wayland only where none
// is, and whatever the reader set themselves.
#include <QTest>

#include "platform/windowing/window_system.h"

// Table-driven check of ChooseQtPlatform. Qt Test calls choice_data() first to fill a table, then
// runs choice() once for each row, which packs four of the strings into a SessionEnvironment and
// compares the answer with the fifth. The inputs travel in that struct, so a new case needs only a
// new row and no change to the process environment.
class TestWindowSystem : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs this slot with choice() by the _data suffix, so the two must be renamed
    // together. Values are streamed in the order the columns were added.
    void choice_data() {
        QTest::addColumn<QString>("qtPlatform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("expected");  // empty: the toolkit's own choice stands
        QTest::newRow("X desktop") << ""
                                   << ":0"
                                   << ""
                                   << "x11"
                                   << "xcb";
        QTest::newRow("X without a session type") << ""
                                                  << ":0"
                                                  << ""
                                                  << ""
                                                  << "xcb";
        // Qt tries a semicolon-separated platform list from left to right, so X comes first here
        // and Wayland remains as the fallback if xcb fails to start.
        QTest::newRow("Wayland desktop with XWayland") << ""
                                                       << ":0"
                                                       << "wayland-0"
                                                       << "wayland"
                                                       << "xcb;wayland";
        QTest::newRow("Wayland socket and X, no session type") << ""
                                                               << ":1"
                                                               << "wayland-1"
                                                               << ""
                                                               << "xcb;wayland";
        QTest::newRow("Wayland without an X server") << ""
                                                     << ""
                                                     << "wayland-0"
                                                     << "wayland"
                                                     << "wayland";
        // The session type alone is enough to select Wayland, with no socket named.
        QTest::newRow("Wayland session, default socket") << ""
                                                         << ""
                                                         << ""
                                                         << "wayland"
                                                         << "wayland";
        QTest::newRow("Wayland socket only") << ""
                                             << ""
                                             << "wayland-0"
                                             << ""
                                             << "wayland";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "";
        // Same last three inputs as "Wayland desktop with XWayland", which expects "xcb;wayland";
        // only the reader's own setting changes the result.
        QTest::newRow("reader chose Wayland") << "wayland"
                                              << ":0"
                                              << "wayland-0"
                                              << "wayland"
                                              << "";
        QTest::newRow("reader chose X") << "xcb"
                                        << ""
                                        << "wayland-0"
                                        << "wayland"
                                        << "";
        // A preset value other than the two window systems is left alone too, even with display
        // ":0" present.
        QTest::newRow("tests' offscreen") << "offscreen"
                                          << ":0"
                                          << ""
                                          << ""
                                          << "";
    }
    void choice() {
        // Each name and type fetched must match a column declared in choice_data(), or the test
        // aborts at run time.
        QFETCH(QString, qtPlatform);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, sessionType);
        QFETCH(QString, expected);
        // The fields are filled by position and all come from strings, so a swapped pair would
        // still compile.
        const SessionEnvironment env{qtPlatform.toStdString(), display.toStdString(),
                                     waylandDisplay.toStdString(), sessionType.toStdString()};
        QCOMPARE(QString::fromStdString(ChooseQtPlatform(env)), expected);
    }
};

// No application object is created, so the test needs no display of its own.
QTEST_APPLESS_MAIN(TestWindowSystem)
#include "test_window_system.moc"
