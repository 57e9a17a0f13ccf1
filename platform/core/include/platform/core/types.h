/*
 * Colours are plain integers, geometry is small structs compared by value, and choices are
 * unscoped enums whose prefixed names all land in the global scope. Events are std::function
 * types, which may be empty, so TForm tests OnCreate before it calls it. Handlers get the sender
 * as a TObject; a key handler gets the key by reference, so it can change the caller's variable.
 */
#pragma once

// Value types shared by every component: colours, alignment, styles, events.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

using String = std::string;  // UTF-8

// A colour: 0x00BBGGRR, or a system colour with the top bit set.
using TColor = std::int32_t;

// Red sits in the low byte and blue in the high one, the reverse of 0xRRGGBB: 0x000080 is a dark
// red and 0xFF0000 is blue.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// The bits are joined as unsigned because 0x80000000 does not fit a signed 32-bit value; the cast
// then gives a negative TColor. SystemColor(15) is 0x8000000F, which no 24-bit colour can equal.
// The index must not be negative, or its own high bits would be set in the result too.
inline constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index));
}
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);

// The colour as 0xRRGGBB; system colours take the classic desktop scheme, so
// the book looks the same on every desktop theme.
std::uint32_t ColorToRGB(TColor c);
// "clTeal" -> clTeal; false when the name is unknown.
bool IdentToColor(const String& name, TColor& out);
String ColorToString(TColor c);

// Right and Bottom lie just outside the rectangle: {10, 10, 20, 20} is 10 wide and contains x = 19
// but not x = 20. Reversed edges are not swapped; they give a negative size and contain no point.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TRect&) const = default;
};

// A window's frame around its client area, or any four edges' widths.
struct TMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TMargins&) const = default;
    TMargins operator+(const TMargins& o) const {
        return {Left + o.Left, Top + o.Top, Right + o.Right, Bottom + o.Bottom};
    }
    TMargins operator-(const TMargins& o) const {
        return {Left - o.Left, Top - o.Top, Right - o.Right, Bottom - o.Bottom};
    }
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
// The order matters: LearnedMargins in platform/form.cpp uses the value as an index into a table
// of six frames, so bsSizeable, which is 2, picks the third. A new or moved style needs its row
// there.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPrintScale : std::uint8_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum TMouseButton { mbLeft, mbRight, mbMiddle };

struct TShiftState {
    bool shift = false, alt = false, ctrl = false, left = false, right = false, middle = false;
};

// Each style is one bit so that styles combine: bold with underline is 1 | 4 = 5. The result is an
// int, not a TFontStyle.
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The virtual destructor lets an object be deleted through this base, and makes dynamic_cast from
// a Sender possible.
class TObject {
  public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;

// An error raised by a platform operation; the application shows its message.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const String& message) : std::runtime_error(message) {}
    // The text comes back through a C string, so it ends at the first null character.
    String Message() const { return what(); }
};
