// Two small X clients for the end-to-end tests, which judge the book from
// outside, through the X server:
//
//   book_xwatch shows [--pixel X,Y] [--timeout-ms N]
//       Watches every top-level window created from now on and prints a line
//       each time one comes on screen or leaves it: "show|hide MS WINDOW PID
//       NAME" (ms since the watcher started, the client window's id and its
//       _NET_WM_PID, both decimal, and its _NET_WM_NAME as it is then). A
//       window is on screen while it is viewable: it and every window it lies
//       in (the frames and wrappers of the window manager) are mapped; a
//       client mapped inside a frame still unmapped shows nothing. With
//       --pixel, also "pixel MS RRGGBB" each time the screen's pixel there
//       changes, as the screen shows it (a compositing window manager's
//       frames, not the windows' own pictures), seen through the DAMAGE
//       extension. Prints "ready" first, once it watches. Ends after the timeout (60 s unless
//       given) or when the X server goes.
//   book_xwatch window NAME [--at X,Y,W,H] [--timeout-ms N]
//       A plain application window of another program, named NAME, 320 x 200
//       or where and as large as asked (as a user asks: the window manager
//       is to keep it there); prints its id (decimal) once mapped, and ends
//       when closed, after the timeout (120 s unless given) or when the X
//       server goes.
//   book_xwatch grab KEYSYM MODIFIERS [--timeout-ms N]
//       Another program's passive grab of a key on the root window, as a
//       window manager holds its own keys: the keysym and the X modifier
//       mask, in hex or decimal. Prints "grabbed" once the server has taken
//       it; ends after the timeout (120 s unless given) or when the X
//       server goes.
//
// Times are taken as the notices arrive; the watcher sleeps in poll() and
// makes no round trip between two of them, so a time is late by the
// scheduling delay only, never by a polling period.
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "book_xwatch: %s\n", why);
    std::exit(1);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string Name(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8) {
    auto* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmName, utf8, 0, 256), nullptr);
    std::string name;
    if (r && r->type == utf8)
        name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    xcb_get_property_value_length(r));
    std::free(r);
    return name;
}

long Pid(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmPid) {
    auto* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = 0;
    if (r && r->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(r) == 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(r));
    std::free(r);
    return pid;
}

int Shows(double timeoutMs, const int* pixel) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) Fail("cannot open the display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    uint8_t damageEvent = 0;
    long lastPixel = -1;
    auto readPixel = [&](double t) {
        auto* img =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(pixel[0]),
                                              int16_t(pixel[1]), 1, 1, ~0u),
                                nullptr);
        if (!img) return;
        long v = -1;
        if (xcb_get_image_data_length(img) >= 4) {
            const uint8_t* d = xcb_get_image_data(img);
            v = long(d[2]) << 16 | long(d[1]) << 8 | d[0];
        }
        std::free(img);
        if (v != lastPixel) std::printf("pixel %.2f %06lx\n", t, v);
        lastPixel = v;
    };
    if (pixel) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
        if (!ext || !ext->present) Fail("no DAMAGE extension");
        damageEvent = ext->first_event;
        std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        xcb_damage_create(c, xcb_generate_id(c), root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }
    const xcb_atom_t netWmPid = Atom(c, "_NET_WM_PID");
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    // A round trip: the selection is in force before "ready".
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const double t0 = NowMs();
    if (pixel) readPixel(0);
    std::printf("ready\n");
    std::fflush(stdout);

    // Every top-level window as created (frames among them, which have no
    // pid of the program: left to the reader), and every window one of them
    // now lies in, with its parent and whether it is mapped. They are kept
    // from the notices alone, so that no round trip delays the next notice
    // and its time.
    struct Known {
        xcb_window_t parent = XCB_WINDOW_NONE;
        bool mapped = false;
    };
    struct Client {
        bool shown = false;
        long pid = 0;
    };
    std::map<xcb_window_t, Known> known;
    std::map<xcb_window_t, Client> clients;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    auto learn = [&](xcb_window_t w) {
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        auto* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        known[w] = {t ? t->parent : root, a && a->map_state != XCB_MAP_STATE_UNMAPPED};
        std::free(a);
        std::free(t);
    };
    auto viewable = [&](xcb_window_t w) {
        for (int depth = 0; w != root && depth < 16; ++depth) {
            auto k = known.find(w);
            if (k == known.end() || !k->second.mapped) return false;
            w = k->second.parent;
        }
        return w == root;
    };
    auto update = [&](double t) {
        for (auto& [w, k] : clients) {
            const bool shown = viewable(w);
            if (shown == k.shown) continue;
            k.shown = shown;
            // Qt sets the pid before it first maps a window.
            if (shown && k.pid == 0) k.pid = Pid(c, w, netWmPid);
            std::printf("%s %.2f %u %ld %s\n", shown ? "show" : "hide", t, w, k.pid,
                        shown ? Name(c, w, netWmName, utf8).c_str() : "");
        }
    };

    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        const double left = t0 + timeoutMs - NowMs();
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(left) + 1);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const double t = NowMs() - t0;
            if (pixel && (ev->response_type & 0x7f) == damageEvent + XCB_DAMAGE_NOTIFY) {
                // Taken in full, so that the next drawing is told again.
                auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(ev);
                xcb_damage_subtract(c, e->damage, XCB_NONE, XCB_NONE);
                readPixel(t);
            }
            switch (ev->response_type & 0x7f) {
                case XCB_CREATE_NOTIFY: {
                    auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
                    if (e->parent != root || e->override_redirect) break;
                    // Mapped already before the selection took hold, it is
                    // still seen, if late.
                    learn(e->window);
                    clients[e->window];
                    break;
                }
                case XCB_REPARENT_NOTIFY: {
                    auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
                    auto k = known.find(e->window);
                    if (e->event != e->window || k == known.end()) break;
                    k->second.parent = e->parent;
                    for (xcb_window_t p = e->parent; p != root && !known.count(p);) {
                        learn(p);
                        p = known[p].parent;
                    }
                    break;
                }
                case XCB_MAP_NOTIFY: {
                    auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                    if (e->event == e->window && known.count(e->window))
                        known[e->window].mapped = true;
                    break;
                }
                case XCB_UNMAP_NOTIFY: {
                    auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
                    if (e->event == e->window && known.count(e->window))
                        known[e->window].mapped = false;
                    break;
                }
                case XCB_DESTROY_NOTIFY: {
                    auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
                    if (e->event != e->window || !known.count(e->window)) break;
                    known[e->window].mapped = false;
                    update(t);
                    known.erase(e->window);
                    clients.erase(e->window);
                    break;
                }
            }
            std::free(ev);
            update(t);
        }
        std::fflush(stdout);
        if (xcb_connection_has_error(c)) break;
    }
    xcb_disconnect(c);
    return 0;
}

void SetText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, prop, type, 8, text.size(), text.data());
}

int Window(const std::string& name, const int (&at)[4], bool placed, double timeoutMs) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) Fail("cannot open the display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, at[0], at[1], at[2], at[3], 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    SetText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, name);
    SetText(c, w, Atom(c, "_NET_WM_NAME"), utf8, name);
    SetText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string("other\0Other\0", 12));
    const uint32_t pid = getpid();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    const xcb_atom_t normal = Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &normal);
    // WM_HINTS: input, normal state; the window manager gives the keyboard.
    const uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    if (placed) {
        // WM_NORMAL_HINTS: a position and size the user gave.
        uint32_t size[18] = {1 | 2, uint32_t(at[0]), uint32_t(at[1]), uint32_t(at[2]),
                             uint32_t(at[3])};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
    }
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    xcb_map_window(c, w);
    xcb_flush(c);

    const double t0 = NowMs();
    const int fd = xcb_get_file_descriptor(c);
    bool told = false;
    for (;;) {
        const double left = t0 + timeoutMs - NowMs();
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(left) + 1);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !told) {
                std::printf("%u\n", w);
                std::fflush(stdout);
                told = true;
            } else if (type == XCB_CLIENT_MESSAGE) {
                auto* e = reinterpret_cast<xcb_client_message_event_t*>(ev);
                if (e->type == protocols && e->data.data32[0] == deleteWindow) {
                    std::free(ev);
                    xcb_disconnect(c);
                    return 0;
                }
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(c)) break;
    }
    xcb_disconnect(c);
    return 0;
}

int Grab(uint32_t keysym, uint16_t modifiers, double timeoutMs) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) Fail("cannot open the display");
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const uint8_t first = setup->min_keycode;
    auto* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, first, uint8_t(setup->max_keycode - first + 1)), nullptr);
    if (!map) Fail("no keyboard map");
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int n = xcb_get_keyboard_mapping_keysyms_length(map);
    int code = -1;
    for (int k = 0; k < n && code < 0; ++k)
        if (syms[k] == keysym) code = first + k / map->keysyms_per_keycode;
    std::free(map);
    if (code < 0) Fail("no key has that keysym");
    if (xcb_generic_error_t* e =
            xcb_request_check(c, xcb_grab_key_checked(c, 1, root, modifiers, xcb_keycode_t(code),
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))) {
        std::free(e);
        Fail("the key is grabbed already");
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    const double t0 = NowMs();
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        const double left = t0 + timeoutMs - NowMs();
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(left) + 1);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) std::free(ev);
        if (xcb_connection_has_error(c)) break;
    }
    xcb_disconnect(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        Fail(
            "usage: book_xwatch shows | window NAME [--at X,Y,W,H] | grab KEYSYM MODIFIERS"
            " [--timeout-ms N]");
    const std::string mode = argv[1];
    int i = 2;
    std::string name;
    if (mode == "window") {
        if (argc < 3) Fail("window needs a name");
        name = argv[i++];
    } else if (mode == "grab") {
        if (argc < 4) Fail("grab needs a keysym and modifiers");
        i = 4;
    } else if (mode != "shows") {
        Fail("unknown mode");
    }
    double timeoutMs = mode == "shows" ? 60000 : 120000;
    int at[4] = {100, 100, 320, 200};
    int pixel[2] = {0, 0};
    bool placed = false, watchPixel = false;
    for (; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--timeout-ms") == 0) {
            timeoutMs = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--pixel") == 0 && mode == "shows") {
            if (std::sscanf(argv[i + 1], "%d,%d", &pixel[0], &pixel[1]) != 2)
                Fail("--pixel takes X,Y");
            watchPixel = true;
        } else if (std::strcmp(argv[i], "--at") == 0 && mode == "window") {
            if (std::sscanf(argv[i + 1], "%d,%d,%d,%d", &at[0], &at[1], &at[2], &at[3]) != 4 ||
                at[2] <= 0 || at[3] <= 0)
                Fail("--at takes X,Y,W,H");
            placed = true;
        } else {
            Fail("unknown option");
        }
    }
    if (i != argc) Fail("an option without its value");
    if (mode == "grab")
        return Grab(uint32_t(std::strtoul(argv[2], nullptr, 0)),
                    uint16_t(std::strtoul(argv[3], nullptr, 0)), timeoutMs);
    return mode == "window" ? Window(name, at, placed, timeoutMs)
                            : Shows(timeoutMs, watchPixel ? pixel : nullptr);
}
