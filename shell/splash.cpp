/*
 * Loads the splash window's layout, then marks the form as a splash.
 */
#include "shell/splash.h"

#include "platform/layout/layout.h"
Tsplashscreen::Tsplashscreen(TComponent* owner) : TForm(owner) {
    BOOK_FORM_BIND(TSPLASHSCREEN_FIELDS, BOOK_FORM_NO_HANDLERS)
}

void Tsplashscreen::Build() {
    LoadFormLayout(*this);
    SetSplash(true);
}
