#include "app/startup.h"
#include "book/windows.h"
#include "platform/application/application.h"
#include "platform/windowing/window_system.h"

int main(int argc, char** argv) {
    ChooseWindowSystem();
    // Made before the application object, so it outlives it.
    BookWindows windows;
    TApplication app(argc, argv);
    app.SetTitle("별무리 정원 - 버슬 시집");
    app.SetDesktopEntry("byeolmuri");
    return RunBook(app, windows);
}
