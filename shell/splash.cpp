#include "shell/splash.h"

#include "platform/layout/layout.h"
Tsplashscreen::Tsplashscreen(TComponent* owner) : TForm(owner) {
    TPanel** panels[] = {&Panel1, &Panel2, &Panel3, &Panel4,  &Panel5, &Panel6,
                         &Panel7, &Panel8, &Panel9, &Panel10, &Panel11};
    for (std::size_t i = 0; i < std::size(panels); ++i)
        Field("Panel" + std::to_string(i + 1), *panels[i]);
}

void Tsplashscreen::Build() {
    LoadFormLayout(*this, "Tsplashscreen");
}
