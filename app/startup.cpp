#include "app/startup.h"

#include <memory>
#include <type_traits>

#include "book/windows.h"
#include "music/player_dialog.h"
#include "platform/application/application.h"
#include "reading/about_window.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/splash.h"

void CreateBookWindows(
    TApplication& app, BookWindows& windows,
    const std::function<void(const char* entry, Tsplashscreen& splash)>& afterEach) {
    // Not through CreateForm: the splash must never become the main window.
    // Owned here, so it goes however start-up ends.
    auto splash = std::make_unique<Tsplashscreen>(&app);
    splash->Construct();
    // Shown without waiting for the window manager to map it and give it the
    // keyboard, as a window the reader opens would: no input is handled
    // before the message loop. Its captions are measured meanwhile.
    splash->SetVisible(true);
    splash->Update();
    ForEachBookWindow([&](const auto& row) {
        auto& entry = windows.*row.member;
        using Window = typename std::remove_reference_t<decltype(entry)>::Class;
        if constexpr (std::is_constructible_v<Window, TComponent*, BookWindows&>)
            app.CreateForm(entry, windows);
        else
            app.CreateForm(entry);
        if (afterEach) afterEach(row.entry, *splash);
    });
}

int RunBook(TApplication& app, BookWindows& windows) {
    app.Initialize();
    try {
        CreateBookWindows(app, windows);
    } catch (const std::exception& e) {
        app.ShowException(e.what());
        return 1;
    }
    // The title song is readied once the cover is on screen, not before, and
    // its first play then starts as fast as later ones.
    TForm5& cover = *windows.main;
    cover.AfterFirstPaint([&cover] { cover.WarmUpTitleSong(); });
    // A warm-up still running (a hanging sound server) is not waited for:
    // closing the book ends the program at once.
    app.Run();
    return 0;
}
