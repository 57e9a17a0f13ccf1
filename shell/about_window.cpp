/*
 * Fills the about window from the layout named TForm14 on construction.
 */
#include "shell/about_window.h"

TForm14::TForm14(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm14");
}
