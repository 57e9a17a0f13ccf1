#include "support/book_state.h"

#include <sstream>

#include "app/registry.h"
#include "app/startup.h"
#include "music/player_dialog.h"
#include "platform/application/application.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"
#include "shell/about_window.h"
#include "shell/dedication_window.h"
#include "shell/help_window.h"
#include "shell/main_window.h"

std::vector<std::pair<std::string, TForm*>> RegistryEntries() {
    return {{"Form5", Form5},
            {"Form7", Form7},
            {"Form8", Form8},
            {"Form10", Form10},
            {"Form11", Form11},
            {"Form12", Form12},
            {"Form13", Form13},
            {"Form1", Form1},
            {"Form2", Form2},
            {"Form3", Form3},
            {"Form4", Form4},
            {"Form6", Form6},
            {"BtnRightDlg", BtnRightDlg},
            {"Form14", Form14},
            {"FORM15", FORM15},
            {"form16", form16}};
}

std::string WindowState::Line() const {
    std::ostringstream s;
    s << (visible ? "visible " : "hidden ") << left << ',' << top << ' ' << width << 'x' << height
      << (maximized ? " maximized" : " normal");
    if (!panelColor.empty()) {
        s << " slots";
        for (int n : visibleSlots) s << ' ' << n;
        s << " panel " << panelColor;
    }
    return s.str();
}

std::string BookState::Text() const {
    std::string out;
    for (const auto& [name, st] : windows) out += name + ": " + st.Line() + "\n";
    return out;
}

std::vector<std::string> BookState::Visible() const {
    std::vector<std::string> out;
    for (const auto& [name, st] : windows)
        if (st.visible) out.push_back(name);
    return out;
}

BookState CaptureBookState() {
    BookState b;
    for (const auto& [name, form] : RegistryEntries()) {
        if (!form) continue;
        WindowState w;
        w.visible = form->Visible();
        w.left = form->Left();
        w.top = form->Top();
        w.width = form->Width();
        w.height = form->Height();
        w.maximized = form->WindowState() == wsMaximized;
        if (const auto* section = SectionOfWindow(*form)) {
            for (int n = 1; n <= section->slotCount; ++n)
                if (PictureSlot(*form, n)->Visible()) w.visibleSlots.push_back(n);
            auto* panel = dynamic_cast<TControl*>(form->FindComponent("Panel1"));
            w.panelColor = ColorToString(panel->Color());
        }
        b.windows[name] = w;
    }
    return b;
}

void CreateBook() {
    CreateBookWindows(*Application);
}

void DestroyBook() {
    Application->DestroyComponents();
    Form5 = nullptr;
    Form7 = nullptr;
    Form8 = nullptr;
    Form10 = nullptr;
    Form11 = nullptr;
    Form12 = nullptr;
    Form13 = nullptr;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form6 = nullptr;
    BtnRightDlg = nullptr;
    Form14 = nullptr;
    FORM15 = nullptr;
    form16 = nullptr;
}
