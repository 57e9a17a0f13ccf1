#include "reading/about_window.h"

#include "platform/layout/layout.h"
TForm14::TForm14(TComponent* owner) : TForm(owner) {
    BOOK_FORM_BIND(TFORM14_FIELDS, TFORM14_HANDLERS)
}

void TForm14::Build() {
    LoadFormLayout(*this);
    SetAccessibleName("이 시집은");
    // The dashed rules above and below.
    Panel2->SetDecorative(true);
    Panel3->SetDecorative(true);
    // Its lines from the top, read when it comes up; the hidden letter, a
    // rule spread over them all, leaves nothing to read.
    DescribeBy([this] {
        if (Panel2->Align() == alClient) return String();
        String lines;
        for (const TPanel* p : {Panel5, Panel1, Panel4}) {
            const String line = p->AccessibleName();
            if (line.empty()) continue;
            if (!lines.empty()) lines += "\n";
            lines += line;
        }
        return lines;
    });
}

// Only the panel's one-pixel edge is uncovered, so this is the pointer
// crossing the window's edge.
void TForm14::Panel1MouseMove(TObject*, TShiftState, int, int) {
    Close();
}
