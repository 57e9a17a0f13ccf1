/*
 * Turns the tests' global window table into text that scenarios can compare. `CreateBook` fills
 * the table, `CaptureBookState` copies what `BookEntries` lists into plain values, and `Text`
 * prints them. A snapshot holds no window pointers, so it can outlive `DestroyBook`.
 */
#include "support/book_state.h"

#include <sstream>

#include "app/startup.h"
#include "platform/application/application.h"
#include "reading/pages.h"
#include "support/book_windows.h"

std::vector<std::pair<std::string, TForm*>> BookEntries() {
    std::vector<std::pair<std::string, TForm*>> out;
    ForEachBookWindow(
        [&](const auto& row) { out.emplace_back(row.entry, (book.*row.member).AsForm()); });
    return out;
}

std::string WindowState::Line() const {
    std::ostringstream s;
    s << (visible ? "visible " : "hidden ") << left << ',' << top << ' ' << width << 'x' << height
      << (maximized ? " maximized" : " normal");
    // A panel colour is what marks a page window here; other windows end after their state.
    if (!panelColor.empty()) {
        s << " slots";
        for (int n : visibleSlots) s << ' ' << n;
        s << " panel " << panelColor;
    }
    return s.str();
}

std::string BookState::Text() const {
    std::string out;
    // The map sorts by entry name, so the lines do not follow creation order.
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
    for (const auto& [name, form] : BookEntries()) {
        // A window not yet created is left out, not recorded as hidden.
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
            // Every section window must have a control named `Panel1`, as the result is used
            // directly.
            auto* panel = dynamic_cast<TControl*>(form->FindComponent("Panel1"));
            w.panelColor = ColorToString(panel->Color());
        }
        b.windows[name] = w;
    }
    return b;
}

void CreateBook() {
    CreateBookWindows(*Application, book);
}

void DestroyBook() {
    Application->DestroyComponents();
    // Emptied after the windows are destroyed, so that `BookEntries` does not return dangling
    // pointers.
    book = {};
}
