// The yardstick for start-up: the least a Qt Widgets program does to put a
// window on screen, at the size of the book's main window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window("A trivial Qt window");
    window.setWindowTitle("book bench reference");
    window.setAlignment(Qt::AlignCenter);
    window.resize(527, 395);
    window.show();
    return app.exec();
}
