#include "shell/dedication_window.h"

TFORM15::TFORM15(TComponent* owner) : TForm(owner) {
    LoadLayout("TFORM15");
}
