// Which window manager runs, as it names itself: for the few hints that
// one window manager reads unlike every other, where no hint serves both.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/windowing/window_managers.h"

namespace {

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (auto* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr)) {
        atom = r->atom;
        std::free(r);
    }
    return atom;
}

xcb_window_t CheckWindow(xcb_connection_t* c, xcb_window_t w, xcb_atom_t check) {
    xcb_window_t out = XCB_NONE;
    if (auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1),
                                         nullptr)) {
        if (r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) == 4)
            out = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        std::free(r);
    }
    return out;
}

}  // namespace

std::string X11WindowManagerName(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t check = Intern(c, "_NET_SUPPORTING_WM_CHECK");
    // The window names itself only while it also points at itself: one left
    // behind by a window manager gone may be anybody's now.
    const xcb_window_t w = CheckWindow(c, root, check);
    if (!w || CheckWindow(c, w, check) != w) return {};
    std::string name;
    if (auto* r = xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, w, Intern(c, "_NET_WM_NAME"), Intern(c, "UTF8_STRING"), 0, 64),
            nullptr)) {
        if (r->format == 8)
            name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                        size_t(xcb_get_property_value_length(r)));
        std::free(r);
    }
    return name;
}
