#pragma once

// The one colour table every 8-bit picture of the book shares, and the
// 16-colour table of the icons. The 256-colour display mode the pages were made
// for shows these exact colours, so the drawings pick their inks from here.

#include <QImage>
#include <QList>
#include <QRgb>

namespace contentgen {

QList<QRgb> sharedPalette();  // exactly 256 distinct colours; the 16 base ones first
QList<QRgb> basePalette();    // the 16 base colours, for the icons

// Maps every pixel to its nearest palette colour without dithering, so flat
// grounds stay exactly one colour.
QImage toIndexed(const QImage& image, const QList<QRgb>& palette);

namespace ink {
inline constexpr QRgb kBlack = 0xff000000;
inline constexpr QRgb kMaroon = 0xff800000;
inline constexpr QRgb kGreen = 0xff008000;
inline constexpr QRgb kOlive = 0xff808000;
inline constexpr QRgb kNavy = 0xff000080;
inline constexpr QRgb kPurple = 0xff800080;
inline constexpr QRgb kTeal = 0xff008080;
inline constexpr QRgb kGray = 0xff808080;
inline constexpr QRgb kSilver = 0xffc0c0c0;
inline constexpr QRgb kRed = 0xffff0000;
inline constexpr QRgb kLime = 0xff00ff00;
inline constexpr QRgb kYellow = 0xffffff00;
inline constexpr QRgb kBlue = 0xff0000ff;
inline constexpr QRgb kFuchsia = 0xffff00ff;
inline constexpr QRgb kAqua = 0xff00ffff;
inline constexpr QRgb kWhite = 0xffffffff;

// Paper and the inks printed on it; the ramp between them is in the palette so
// antialiased type keeps smooth edges.
inline constexpr QRgb kPaper = 0xfff6efdc;
inline constexpr QRgb kPaperShade = 0xffe9dfc4;
inline constexpr QRgb kText = 0xff2e2620;
inline constexpr QRgb kFaded = 0xff8a7a66;
inline constexpr QRgb kRule = 0xffb4a07e;
inline constexpr QRgb kStarGold = 0xffd9a92e;
inline constexpr QRgb kStarBlue = 0xff3c5a9a;

inline constexpr QRgb kNight0 = 0xff070a1e;
inline constexpr QRgb kNight1 = 0xff0d1433;
inline constexpr QRgb kNight2 = 0xff152049;
inline constexpr QRgb kNight3 = 0xff1f2d60;
inline constexpr QRgb kNight4 = 0xff2b3c78;
inline constexpr QRgb kGarden = 0xff10301f;
inline constexpr QRgb kGardenLight = 0xff2c5a34;
inline constexpr QRgb kPale = 0xfffff4c8;
}  // namespace ink

}  // namespace contentgen
