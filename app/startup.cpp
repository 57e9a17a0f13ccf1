#include "app/startup.h"

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "book/windows.h"
#include "music/player_dialog.h"
#include "platform/application/application.h"
#include "platform/widgets/font.h"
#include "platform/widgets/menus.h"
#include "platform/windowing/window_manager.h"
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

namespace {

// Every picture is drawn in 256 colours of its own; a screen of a few bits
// with a shared colour map cannot hold them and the window system refuses
// thousands of paints.
constexpr int kLeastColorDepth = 15;

std::string TooFewColours(int depth) {
    const std::string bits = std::to_string(depth);
    return "The screen shows only " + bits +
           "-bit colour; the book's pictures need at least 16-bit colour. Start it on a "
           "screen with more colours.\n"
           "이 화면은 " +
           bits + "비트 색만 보여 줍니다. 책의 그림을 보려면 16비트 이상의 색이 필요합니다.";
}

const char* const kNoHangulFont =
    "No installed font can show Korean text, so the book's words would be empty boxes. "
    "Install a Korean font (the package fonts-nanum) and open the book again.\n"
    "한글을 보여 줄 글꼴이 없어 책의 글이 빈 네모로 보입니다. 한글 글꼴(fonts-nanum)을 "
    "설치한 뒤 책을 다시 펼쳐 주십시오.";

}  // namespace

std::string KeysHeldElsewhereMessage(const std::vector<int>& shortCuts) {
    if (shortCuts.empty()) return {};
    std::string keys;
    for (size_t i = 0; i < shortCuts.size(); ++i) {
        if (i) keys += i + 1 == shortCuts.size() ? " and " : ", ";
        keys += ShortCutToText(shortCuts[i]);
    }
    const bool one = shortCuts.size() == 1;
    std::string hangul;
    for (size_t i = 0; i < shortCuts.size(); ++i)
        hangul += (i ? ", " : "") + ShortCutToText(shortCuts[i]);
    return keys + (one ? " is" : " are") +
           " taken by the window manager (or another program) and never " +
           (one ? "reaches" : "reach") +
           " the book. "
           "The same commands are in the menu (Alt+Q opens it), and the contents window's "
           "buttons open the parts. To have the keys back, free them in the desktop's keyboard "
           "shortcuts (see the manual page, byeolmuri(1)).\n" +
           hangul +
           " 키는 창 관리자(또는 다른 프로그램)가 쓰고 있어 책에 닿지 않습니다. 같은 명령은 "
           "차례 메뉴(Alt+Q)에 있고, 차례 창의 단추로도 부를 열 수 있습니다.";
}

void SayOfKeysHeldElsewhere(TMainMenu& menu) {
    std::vector<int> shortCuts;
    std::function<void(TMenuItem*)> collect = [&](TMenuItem* item) {
        if (item->ShortCut()) shortCuts.push_back(item->ShortCut());
        for (TMenuItem* child : item->Items()) collect(child);
    };
    collect(menu.Items());
    const std::string said = KeysHeldElsewhereMessage(WindowManager().KeysHeldElsewhere(shortCuts));
    if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
}

int RunBook(TApplication& app, BookWindows& windows) {
    app.Initialize();
    if (const int depth = Screen->ColorDepth(); depth > 0 && depth < kLeastColorDepth) {
        std::fprintf(stderr, "%s\n", TooFewColours(depth).c_str());
        return 1;
    }
    // The book is still opened: its pictures carry most of its words.
    if (!HangulFontInstalled()) app.ShowException(kNoHangulFont);
    try {
        CreateBookWindows(app, windows);
    } catch (const std::exception& e) {
        app.ShowException(e.what());
        return 1;
    }
    // The title song is readied once the cover is on screen, not before, and
    // its first play then starts as fast as later ones.
    TForm5& cover = *windows.main;
    // Once, at start: the window manager takes its keys when it starts.
    SayOfKeysHeldElsewhere(*cover.MainMenu1);
    cover.AfterFirstPaint([&cover] { cover.WarmUpTitleSong(); });
    // A warm-up still running (a hanging sound server) is not waited for:
    // closing the book ends the program at once.
    app.Run();
    return 0;
}
