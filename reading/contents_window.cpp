#include "reading/contents_window.h"

#include "platform/layout/layout.h"
#include "reading/about_window.h"
#include "reading/opening.h"

TForm7::TForm7(TComponent* owner, BookWindows& book) : TForm(owner), book_(book) {
    TButton** buttons[] = {&Button1, &Button2, &Button3, &Button4,
                           &Button5, &Button6, &Button7, &Button8};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        Field("Button" + std::to_string(i + 1), *buttons[i]);
    Field("Panel1", Panel1);
    Field("Panel2", Panel2);
    Field("Panel3", Panel3);
    Field("Bevel1", Bevel1);
    Handler("Panel2Click", &TForm7::Panel2Click);
    Handler("Button1Click", &TForm7::Button1Click);
    Handler("Button2Click", &TForm7::Button2Click);
    Handler("Button3Click", &TForm7::Button3Click);
    Handler("Button4Click", &TForm7::Button4Click);
    Handler("Button5Click", &TForm7::Button5Click);
    Handler("Button6Click", &TForm7::Button6Click);
    Handler("Button7Click", &TForm7::Button7Click);
    Handler("Button8Click", &TForm7::Button8Click);
}

void TForm7::Build() {
    LoadFormLayout(*this, "TForm7");
    SetAccessibleName("차례");
}

void TForm7::Panel2Click(TObject*) {
    Button1->SetEnabled(true);
}

// The about window's upper rule spreads over its whole face: the letter.
void TForm7::Button1Click(TObject*) {
    TPanel* rule = book_.about->Panel2;
    rule->SetAlign(alClient);
    rule->BringToFront();
    book_.about->Show();
}

void TForm7::Button2Click(TObject*) {
    ContentsOpenPart(book_, 1);
}
void TForm7::Button3Click(TObject*) {
    ContentsOpenPart(book_, 2);
}
void TForm7::Button4Click(TObject*) {
    ContentsOpenPart(book_, 3);
}
void TForm7::Button5Click(TObject*) {
    ContentsOpenPart(book_, 4);
}
void TForm7::Button6Click(TObject*) {
    ContentsOpenPreface(book_);
}
void TForm7::Button7Click(TObject*) {
    ContentsOpenLettersAndScribbles(book_);
}
void TForm7::Button8Click(TObject*) {
    ContentsOpenAfterword(book_);
}
