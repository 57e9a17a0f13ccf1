#pragma once

// The book's shortcuts as the X server names keys, to learn which of them
// another program (a window manager's desktop switching, say) has taken.

#include <cstdint>
#include <optional>
#include <vector>

struct TXKey {
    uint32_t keysym = 0;
    uint16_t modifiers = 0;  // the X server's mask: Shift 1, Control 4, Mod1 (Alt) 8
    bool operator==(const TXKey&) const = default;
};

// The X key of a stored shortcut (a key code with 0x4000 for Ctrl, 0x2000
// for Shift, 0x8000 for Alt); none for a key without an X name here.
std::optional<TXKey> XKeyOfShortCut(int shortCut);

// Every set of modifiers a shortcut still fires with: the toolkit does not
// count Caps Lock or Num Lock, so a grab of any of these takes the key from
// the reader in that state of the locks.
std::vector<uint16_t> LockVariants(uint16_t modifiers, uint16_t numLockMask);
