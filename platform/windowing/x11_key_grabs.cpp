// Which of the book's keys another client of the X server holds: a passive
// grab of a key on the root window is refused (BadAccess) while another
// client has one, and a key so held goes to that client, never to a window
// of the book.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/windowing/key_grabs.h"
#include "platform/windowing/window_managers.h"

namespace {

constexpr uint8_t kBadAccess = 10;
constexpr uint32_t kXNumLock = 0xff7f;
constexpr uint16_t kMod2Mask = 0x10;

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

class Keyboard {
  public:
    explicit Keyboard(xcb_connection_t* c) : c_(c) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        min_ = setup->min_keycode;
        map_.reset(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, min_, uint8_t(setup->max_keycode - min_ + 1)), nullptr));
    }

    std::optional<xcb_keycode_t> KeyCode(uint32_t keysym) const {
        if (!map_) return std::nullopt;
        const int per = map_->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map_.get());
        const int n = xcb_get_keyboard_mapping_keysyms_length(map_.get());
        for (int i = 0; per && i < n; ++i)
            if (syms[i] == keysym) return xcb_keycode_t(min_ + i / per);
        return std::nullopt;
    }

    // The modifier Num Lock sets; Mod2 on almost every keyboard map.
    uint16_t NumLockMask() const {
        const auto numLock = KeyCode(kXNumLock);
        Reply<xcb_get_modifier_mapping_reply_t> m(
            xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
        if (!numLock || !m) return kMod2Mask;
        const int per = m->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(m.get());
        for (int mod = 0; mod < 8; ++mod)
            for (int k = 0; k < per; ++k)
                if (codes[mod * per + k] == *numLock) return uint16_t(1u << mod);
        return kMod2Mask;
    }

  private:
    xcb_connection_t* c_;
    xcb_keycode_t min_ = 0;
    Reply<xcb_get_keyboard_mapping_reply_t> map_;
};

}  // namespace

std::vector<int> X11KeysHeldElsewhere(xcb_connection_t* c, const std::vector<int>& shortCuts) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Keyboard keyboard(c);
    const uint16_t numLock = keyboard.NumLockMask();
    struct Try {
        size_t shortCut;
        xcb_keycode_t code;
        uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };
    // Every grab asked at once, then every answer read: one round trip.
    std::vector<Try> tries;
    for (size_t i = 0; i < shortCuts.size(); ++i) {
        const auto key = XKeyOfShortCut(shortCuts[i]);
        const auto code = key ? keyboard.KeyCode(key->keysym) : std::nullopt;
        if (!code) continue;
        for (uint16_t mods : LockVariants(key->modifiers, numLock))
            tries.push_back({i, *code, mods,
                             xcb_grab_key_checked(c, 1, root, mods, *code, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC)});
    }
    std::vector<bool> held(shortCuts.size());
    for (const Try& t : tries) {
        if (Reply<xcb_generic_error_t> e{xcb_request_check(c, t.cookie)}) {
            if (e->error_code == kBadAccess) held[t.shortCut] = true;
            continue;
        }
        // Ours for a moment only: let go at once, so the keys go on to
        // whichever window has the keyboard.
        xcb_ungrab_key(c, t.code, root, t.modifiers);
    }
    xcb_flush(c);
    std::vector<int> out;
    for (size_t i = 0; i < shortCuts.size(); ++i)
        if (held[i]) out.push_back(shortCuts[i]);
    return out;
}
