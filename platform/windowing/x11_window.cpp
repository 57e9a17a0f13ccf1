/*
 * Talks to the X server over Qt's own xcb connection, to learn what the window manager has done
 * with a top-level window and to ask things of it. State is read through Property, which turns a
 * window property into a list of 32-bit values; requests to the manager go to the root window as
 * client messages. The waiting functions poll, sleeping a millisecond between tries, and block the
 * calling thread until the answer is there or the time is up.
 */
#include "platform/windowing/x11_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace x11 {

namespace {

// The connection belongs to Qt and must not be closed by callers.
xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->connection() : nullptr;
}

// Looking up an atom waits for the server's reply, so the answer is kept for later calls with the
// same name. The 0 passed to xcb_intern_atom has the server create an atom it does not know yet.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    static std::map<std::string, xcb_atom_t> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (auto* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr)) {
        atom = r->atom;
        free(r);
    }
    cache[name] = atom;
    return atom;
}

// A created native window, or none.
xcb_window_t Native(QWidget* w) {
    // For a top-level widget winId() creates the native window if there is none yet, so properties
    // can be set before it is first shown. Child widgets give 0.
    return w && w->isWindow() ? static_cast<xcb_window_t>(w->winId()) : 0;
}

// Reads at most 64 values. A missing property, another type or another format all give an empty
// list.
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t w, const char* name,
                               xcb_atom_t type) {
    std::vector<uint32_t> out;
    auto* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, Atom(c, name), type, 0, 64), nullptr);
    if (!r) return out;
    if (r->format == 32 && r->type == type) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        // The length is in bytes: 16 bytes make four values.
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

std::optional<Extents> ReadExtents(xcb_connection_t* c, xcb_window_t w) {
    const auto v = Property(c, w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    // Any other count means no frame is known yet, and WaitFrameExtents keeps polling. The middle
    // two values change places for Extents: 1, 2, 24, 3 becomes left 1, top 24, right 2, bottom 3.
    if (v.size() != 4) return std::nullopt;
    // left, right, top, bottom
    return Extents{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
}

// A client message about the window to the window manager, on the root window.
void AskWindowManager(xcb_connection_t* c, QWidget* window, const char* what, uint32_t data0 = 0,
                      uint32_t data1 = 0) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = Native(window);
    m.type = Atom(c, what);
    m.data.data32[0] = data0;
    m.data.data32[1] = data1;
    // The message reaches clients that selected these masks on the root window, and the window
    // manager is the one holding the redirect.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c);
}

}  // namespace

std::optional<Extents> FrameExtents(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    return ReadExtents(c, Native(window));
}

void AskFrameExtents(QWidget* window) {
    if (xcb_connection_t* c = Connection())
        AskWindowManager(c, window, "_NET_REQUEST_FRAME_EXTENTS");
}

std::optional<Extents> TakeFrameExtents(QWidget* window, int timeoutMs) {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    const auto e = WaitFrameExtents(window, timeoutMs);
    // Taken away again, so that the frame read once the window is mapped is
    // the real one and not this estimate still standing.
    xcb_delete_property(c, Native(window), Atom(c, "_NET_FRAME_EXTENTS"));
    xcb_flush(c);
    return e;
}

std::optional<Extents> WaitFrameExtents(QWidget* window, int timeoutMs) {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    const xcb_window_t w = Native(window);
    xcb_flush(c);
    // The window manager sets the property when it frames the window; there
    // is no event of ours to wait for without taking Qt's event queue.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The property is read at least once, even with a timeout of 0.
    do {
        if (auto e = ReadExtents(c, w)) return e;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::optional<WmState> State(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    const xcb_window_t w = Native(window);
    WmState s;
    bool vert = false, horz = false, hidden = false;
    // A missing property gives an empty loop, so a window without states comes back as neither
    // maximised nor minimised, not as nullopt.
    for (uint32_t a : Property(c, w, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
        vert |= a == Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        horz |= a == Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
        hidden |= a == Atom(c, "_NET_WM_STATE_HIDDEN");
    }
    const auto wmState = Property(c, w, "WM_STATE", Atom(c, "WM_STATE"));
    const bool iconic = !wmState.empty() && wmState[0] == 3;  // IconicState
    s.maximised = vert && horz;
    s.minimised = hidden || iconic;
    return s;
}

void Flush() {
    if (xcb_connection_t* c = Connection()) xcb_flush(c);
}

// False stands for a missing X connection as well as for time running out.
bool WaitMapped(QWidget* window, int timeoutMs) {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    const xcb_window_t w = Native(window);
    xcb_flush(c);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        // Viewable: mapped, and so is the frame the window manager put it in.
        if (auto* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
            const bool viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            if (viewable) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool Activate(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c) return false;
    // From an application, at no particular time.
    AskWindowManager(c, window, "_NET_ACTIVE_WINDOW", 1, XCB_CURRENT_TIME);
    // Says only that the request went out; the window manager may still decline it.
    return true;
}

void SetCloseBoxOnly(QWidget* window, bool resizable) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    // The Motif hints every window manager reads: flags, functions, decorations.
    enum : uint32_t { Functions = 1, Decorations = 2 };
    enum : uint32_t { FuncResize = 2, FuncMove = 4, FuncClose = 32 };
    enum : uint32_t { DecorBorder = 2, DecorResizeH = 4, DecorTitle = 8, DecorMenu = 16 };
    // A resizable window gets functions 4 + 32 + 2 = 38 and decorations 2 + 8 + 16 + 4 = 30, a
    // fixed one 36 and 26. Minimise and maximise are withheld by leaving their bits out.
    const uint32_t hints[5] = {
        Functions | Decorations, FuncMove | FuncClose | (resizable ? FuncResize : 0u),
        DecorBorder | DecorTitle | DecorMenu | (resizable ? DecorResizeH : 0u), 0, 0};
    const xcb_atom_t atom = Atom(c, "_MOTIF_WM_HINTS");
    // The property's type is the same atom as its name. All five values are replaced, so hints set
    // earlier are lost.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, Native(window), atom, atom, 32, 5, hints);
    xcb_flush(c);
}

}  // namespace x11
