#include "shell/help_window.h"

Tform16::Tform16(TComponent* owner) : TForm(owner) {
    LoadLayout("Tform16");
}
