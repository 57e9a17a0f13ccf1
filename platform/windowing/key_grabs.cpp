#include "platform/windowing/key_grabs.h"

namespace {

constexpr int kCtrl = 0x4000, kShift = 0x2000, kAlt = 0x8000;
constexpr uint16_t kShiftMask = 1, kLockMask = 2, kControlMask = 4, kMod1Mask = 8;
// The keysyms of F1, of the digit 0 and of the small letter a; F1 to F24
// and the letters follow on without gaps.
constexpr uint32_t kXF1 = 0xffbe, kX0 = 0x30, kXa = 0x61;

}  // namespace

std::optional<TXKey> XKeyOfShortCut(int shortCut) {
    const int key = shortCut & 0xFF;
    if (!key || shortCut & ~(0xFF | kCtrl | kShift | kAlt)) return std::nullopt;
    TXKey x;
    if (key >= 112 && key <= 135)  // F1 to F24
        x.keysym = kXF1 + uint32_t(key - 112);
    else if (key >= 'A' && key <= 'Z')
        x.keysym = kXa + uint32_t(key - 'A');
    else if (key >= '0' && key <= '9')
        x.keysym = kX0 + uint32_t(key - '0');
    else
        return std::nullopt;
    if (shortCut & kCtrl) x.modifiers |= kControlMask;
    if (shortCut & kShift) x.modifiers |= kShiftMask;
    if (shortCut & kAlt) x.modifiers |= kMod1Mask;
    return x;
}

std::vector<uint16_t> LockVariants(uint16_t modifiers, uint16_t numLockMask) {
    std::vector<uint16_t> out{modifiers, uint16_t(modifiers | kLockMask)};
    if (numLockMask && numLockMask != kLockMask && !(modifiers & numLockMask)) {
        out.push_back(modifiers | numLockMask);
        out.push_back(modifiers | numLockMask | kLockMask);
    }
    return out;
}
