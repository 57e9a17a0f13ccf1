// When a compositing window manager has first drawn a window on the screen,
// learnt through the extended frame counter of its synchronisation
// protocol: the program counts a frame as painted by setting the counter to
// an odd value and then to the next even one, and the compositor tells the
// window (_NET_WM_FRAME_DRAWN, with that value) once a frame of the screen
// holding it was drawn. A window mapped and taken down within a few
// frames may otherwise never reach the screen at all.

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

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

std::vector<uint32_t> Read(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    std::vector<uint32_t> out;
    if (auto* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 64), nullptr)) {
        if (r->format == 32 && r->type == type) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
    }
    return out;
}

xcb_sync_int64_t Int64(uint64_t v) {
    return {static_cast<int32_t>(v >> 32), static_cast<uint32_t>(v)};
}

}  // namespace

struct X11FrameCounters::Window {
    xcb_sync_counter_t counter = 0;
    uint64_t painted = 0;  // the even value of the last frame painted
    uint64_t drawn = 0;    // the last value the compositor said it drew
};

X11FrameCounters::X11FrameCounters(xcb_connection_t* c) : c_(c) {}
X11FrameCounters::~X11FrameCounters() = default;

bool X11FrameCounters::Follow(xcb_window_t w) {
    if (followed_.count(w)) return true;
    if (!sync_) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_sync_id);
        if (!ext || !ext->present) return false;
        if (auto* r = xcb_sync_initialize_reply(c_, xcb_sync_initialize(c_, 3, 1), nullptr)) {
            sync_ = true;
            std::free(r);
        }
        if (!sync_) return false;
        counterAtom_ = Intern(c_, "_NET_WM_SYNC_REQUEST_COUNTER");
        protocols_ = Intern(c_, "WM_PROTOCOLS");
        syncRequest_ = Intern(c_, "_NET_WM_SYNC_REQUEST");
        frameDrawn_ = Intern(c_, "_NET_WM_FRAME_DRAWN");
        frameTimings_ = Intern(c_, "_NET_WM_FRAME_TIMINGS");
    }
    // The toolkit's basic counter (for resizing) stays first; one of our
    // own where it keeps none, which is never asked for then.
    std::vector<uint32_t> counters = Read(c_, w, counterAtom_, XCB_ATOM_CARDINAL);
    Window f;
    f.counter = xcb_generate_id(c_);
    xcb_sync_create_counter(c_, f.counter, Int64(0));
    if (counters.empty()) {
        const xcb_sync_counter_t basic = xcb_generate_id(c_);
        xcb_sync_create_counter(c_, basic, Int64(0));
        counters.push_back(basic);
    }
    counters.resize(1);
    counters.push_back(f.counter);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, counterAtom_, XCB_ATOM_CARDINAL, 32,
                        uint32_t(counters.size()), counters.data());
    std::vector<uint32_t> protocols = Read(c_, w, protocols_, XCB_ATOM_ATOM);
    bool listed = false;
    for (uint32_t p : protocols) listed |= p == syncRequest_;
    if (!listed) {
        protocols.push_back(syncRequest_);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, protocols_, XCB_ATOM_ATOM, 32,
                            uint32_t(protocols.size()), protocols.data());
    }
    followed_[w] = f;
    xcb_flush(c_);
    return true;
}

void X11FrameCounters::Painted(xcb_window_t w) {
    const auto it = followed_.find(w);
    if (it == followed_.end()) return;
    Window& f = it->second;
    // Begun and ended at once: what was painted is all sent already.
    xcb_sync_set_counter(c_, f.counter, Int64(f.painted + 1));
    f.painted += 2;
    xcb_sync_set_counter(c_, f.counter, Int64(f.painted));
    xcb_flush(c_);
}

bool X11FrameCounters::Drawn(xcb_window_t w) const {
    const auto it = followed_.find(w);
    return it == followed_.end() || it->second.drawn >= it->second.painted;
}

bool X11FrameCounters::Saw(const xcb_client_message_event_t& m) {
    const auto it = followed_.find(m.window);
    if (it == followed_.end() || m.format != 32) return false;
    Window& f = it->second;
    const uint64_t value = uint64_t(m.data.data32[1]) << 32 | m.data.data32[0];
    if (m.type == frameDrawn_) {
        if (value > f.drawn) f.drawn = value;
        return true;
    }
    // The timings of such a frame, which nothing here needs: kept from the
    // toolkit, which would warn of a message it does not know.
    if (m.type == frameTimings_) return true;
    // A request to follow a change of size on the extended counter: the
    // window's picture is whole already, so answered at once, or the
    // compositor would hold it back until it gives up waiting.
    if (m.type == protocols_ && m.data.data32[0] == syncRequest_ && m.data.data32[4] == 1) {
        const uint64_t asked = uint64_t(m.data.data32[3]) << 32 | m.data.data32[2];
        if (asked > f.painted) f.painted = asked + (asked & 1);
        xcb_sync_set_counter(c_, f.counter, Int64(f.painted));
        xcb_flush(c_);
    }
    return false;
}
