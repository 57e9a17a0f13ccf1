#include "reading/page_windows.h"

#include "reading/pages.h"

namespace {

template <std::size_t N>
void SlotFields(TForm& form, std::array<TImage*, N>& images) {
    for (std::size_t n = 1; n < N; ++n) form.Field("Image" + std::to_string(n), images[n]);
}

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    Field("Panel1", Panel1);
    SlotFields(*this, Image);
    Field("Timer1", Timer1);
    Handler("Timer1Timer", &TForm1::Timer1Timer);
    LoadLayout("TForm1");
    NameSlots(*this);
    Image[16]->SetAccessibleName("빈 그림");
}

// The picture always fills the panel less its bevel, so this never turns
// the panel black; it is kept as the layout wires it.
void TForm1::Timer1Timer(TObject*) {
    if (Image[1]->Width() > Panel1->Width()) Panel1->SetColor(clBlack);
}

TForm2::TForm2(TComponent* owner) : TForm(owner) {
    Field("Panel1", Panel1);
    SlotFields(*this, Image);
    LoadLayout("TForm2");
    NameSlots(*this);
}

TForm3::TForm3(TComponent* owner) : TForm(owner) {
    Field("Panel1", Panel1);
    SlotFields(*this, Image);
    LoadLayout("TForm3");
    NameSlots(*this);
}

TForm4::TForm4(TComponent* owner) : TForm(owner) {
    Field("Panel1", Panel1);
    SlotFields(*this, Image);
    Field("Timer1", Timer1);
    LoadLayout("TForm4");
    NameSlots(*this);
}

TForm6::TForm6(TComponent* owner) : TForm(owner) {
    Field("Panel1", Panel1);
    SlotFields(*this, Image);
    Field("Timer1", Timer1);
    LoadLayout("TForm6");
    NameSlots(*this);
}
