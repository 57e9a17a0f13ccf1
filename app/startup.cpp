#include "app/startup.h"

#include <cstdio>

#include "app/registry.h"
#include "music/player_dialog.h"
#include "platform/application/application.h"
#include "platform/layout/layout.h"
#include "platform/media/sound.h"
#include "platform/widgets/font.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/palettes.h"
#include "shell/about_window.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/splash.h"

void CreateBookWindows(TApplication& app, const std::function<void(const char*)>& afterEach) {
    // Decoding the pictures takes the second core while this one builds the
    // windows.
    PrefetchLayoutPictures({"Tsplashscreen", "TForm5", "TForm7", "TForm8", "TForm10", "TForm11",
                            "TForm12", "TForm13", "TForm1", "TForm2", "TForm3", "TForm4", "TForm6",
                            "TBtnRightDlg", "TForm14", "TFORM15", "Tform16"});
    // Not through CreateForm: the splash must never become the main window.
    splashscreen = new Tsplashscreen(&app);
    try {
        splashscreen->Show();
        // While the window manager maps the splash.
        MeasureCaptions(*splashscreen);
        splashscreen->Update();
        auto step = [&](auto*& entry, const char* name) {
            app.CreateForm(entry);
            if (afterEach) afterEach(name);
        };
        step(Form5, "Form5");
        step(Form7, "Form7");
        step(Form8, "Form8");
        step(Form10, "Form10");
        step(Form11, "Form11");
        step(Form12, "Form12");
        step(Form13, "Form13");
        step(Form1, "Form1");
        step(Form2, "Form2");
        step(Form3, "Form3");
        step(Form4, "Form4");
        step(Form6, "Form6");
        step(BtnRightDlg, "BtnRightDlg");
        step(Form14, "Form14");
        step(FORM15, "FORM15");
        step(form16, "form16");
    } catch (...) {
        delete splashscreen;
        splashscreen = nullptr;
        throw;
    }
    delete splashscreen;
    splashscreen = nullptr;
}

int RunBook(TApplication& app) {
    app.Initialize();
    try {
        CreateBookWindows(app);
    } catch (const std::exception& e) {
        app.ShowException(e.what());
        return 1;
    }
    // The title song is readied once the cover is on screen, not before, and
    // its first play then starts as fast as later ones.
    Form5->AfterFirstPaint([] {
        if (Form5) Form5->WarmUpTitleSong();
    });
    app.Run();
    FinishSoundWarmUp();
    return 0;
}
