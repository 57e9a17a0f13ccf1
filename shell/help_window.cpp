#include "shell/help_window.h"

#include "platform/layout/layout.h"
Tform16::Tform16(TComponent* owner) : TForm(owner) {
    Field("Image1", Image1);
    Field("Bevel1", Bevel1);
    Field("Bevel2", Bevel2);
    Field("Bevel3", Bevel3);
    Field("Bevel4", Bevel4);
    Field("Bevel5", Bevel5);
}

void Tform16::Build() {
    LoadFormLayout(*this, "Tform16");
    SetAccessibleName("도움말");
    Image1->SetAccessibleName("도움말");
    // The page's words are the window's: read when it comes up.
    DescribeBy([this] { return Image1->AccessibleDescription(); });
}
