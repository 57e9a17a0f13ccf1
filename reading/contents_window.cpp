#include "reading/contents_window.h"

TForm7::TForm7(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm7");
}
