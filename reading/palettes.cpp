#include "reading/palettes.h"

TForm8::TForm8(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm8");
}
TForm10::TForm10(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm10");
}
TForm11::TForm11(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm11");
}
TForm12::TForm12(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm12");
}
TForm13::TForm13(TComponent* owner) : TForm(owner) {
    LoadLayout("TForm13");
}
