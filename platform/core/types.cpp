/*
 * Converts colours between the stored form, the RGB value used for drawing and the names found in
 * layouts. Plain colours have their bytes swapped, while system colours are looked up in a fixed
 * scheme. One name table serves both directions, so a name that is read in is written back
 * unchanged.
 */
#include "platform/core/types.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr std::uint32_t Swap(TColor c) {
    auto v = static_cast<std::uint32_t>(c);
    // Exchanges the red and blue bytes and drops the top one: clMaroon, 0x000080, becomes
    // 0x800000.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Windows' classic ("standard") scheme.
constexpr std::array<std::uint32_t, 25> kSystem = {
    0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000, 0xFFFFE1};

// Both searches take the first match, so a second name for the same value would be read but never
// written.
const std::pair<const char*, TColor> kNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
};

}  // namespace

std::uint32_t ColorToRGB(TColor c) {
    // The top bit makes a system colour negative. Its low byte is the index: clBtnFace is 15 and
    // gives 0xC0C0C0, already in RGB order and so not swapped. An index past the table gives
    // black.
    if (c < 0) {
        auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(c) & 0xFF);
        return index < kSystem.size() ? kSystem[index] : 0;
    }
    return Swap(c);
}

// The match is exact, including case, and out is left untouched when it fails.
bool IdentToColor(const String& name, TColor& out) {
    for (const auto& [n, c] : kNames) {
        if (name == n) {
            out = c;
            return true;
        }
    }
    return false;
}

String ColorToString(TColor c) {
    for (const auto& [n, v] : kNames) {
        if (v == c) return n;
    }
    // The dollar sign, eight digits and the terminator need 10 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
    return buf;
}
