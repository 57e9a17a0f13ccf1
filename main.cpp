#include <QGuiApplication>

#include "app/startup.h"
#include "platform/application.h"
#include "platform/window_system.h"

int main(int argc, char** argv) {
    ChooseWindowSystem();
    TApplication app(argc, argv);
    app.SetTitle("별무리 정원 - 버슬 시집");
    // Lets the desktop match the windows with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName("byeolmuri");
    return RunBook(app);
}
