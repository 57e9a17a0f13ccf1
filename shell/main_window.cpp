#include "shell/main_window.h"

TForm5::TForm5(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm5");
}
