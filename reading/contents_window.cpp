#include "reading/contents_window.h"

#include "platform/layout/layout.h"
#include "reading/about_window.h"
#include "reading/opening.h"
#include "reading/palettes.h"

namespace {

// The buttons that open a section, each by the contents window's own rules.
const struct {
    const char* handler;
    void (*open)(const BookWindows&);
} kSectionButtons[] = {
    {"Button2Click", [](const BookWindows& b) { ContentsOpenPart(b, 1); }},
    {"Button3Click", [](const BookWindows& b) { ContentsOpenPart(b, 2); }},
    {"Button4Click", [](const BookWindows& b) { ContentsOpenPart(b, 3); }},
    {"Button5Click", [](const BookWindows& b) { ContentsOpenPart(b, 4); }},
    {"Button6Click", ContentsOpenPreface},
    {"Button7Click", ContentsOpenLettersAndScribbles},
    {"Button8Click", ContentsOpenAfterword},
};

}  // namespace

TForm7::TForm7(TComponent* owner, BookWindows& book) : TForm(owner), book_(book) {
    BOOK_FORM_BIND(TFORM7_FIELDS, TFORM7_HANDLERS)
    for (const auto& button : kSectionButtons)
        Handler(button.handler, [this, open = button.open](TObject*) {
            open(book_);
            KeyboardAfterOpening(book_);
        });
    OnKeyDown = [this](TObject*, int& key, TShiftState) { RouteContentsKey(book_, *this, key); };
}

void TForm7::Build() {
    LoadFormLayout(*this);
    SetAccessibleName("차례");
    // The bar is worked by a click only; a reader reviewing the window
    // by its parts finds it by this name.
    Panel2->SetAccessibleName("아래 막대");
    Panel3->SetAccessibleName("위 막대");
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
