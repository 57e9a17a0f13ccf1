#include "shell/help_window.h"

#include "platform/layout/layout.h"
Tform16::Tform16(TComponent* owner) : TForm(owner) {
    BOOK_FORM_BIND(TFORM16_FIELDS, BOOK_FORM_NO_HANDLERS)
}

void Tform16::Build() {
    LoadFormLayout(*this);
    SetAccessibleName("도움말");
    Image1->SetAccessibleName("도움말");
    // The page's words are the window's: read when it comes up.
    DescribeBy([this] { return Image1->AccessibleDescription(); });
}
