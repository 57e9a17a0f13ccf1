/*
 * Builds the two colour tables and reduces full-colour drawings to indexed ones. The shared table
 * starts with the 16 base colours and is filled, skipping repeats, up to 256 entries, as many as
 * an 8-bit pixel can address. toIndexed() then stores the index of the nearest entry for each
 * pixel, so reordering a table changes the bytes of the pictures.
 */
#include "content/generator/palette.h"

#include <cstring>
#include <limits>
#include <unordered_map>

namespace contentgen {

namespace {

// Integer blend: num 0 gives a, num == den gives b. From text to paper at 1/8, red goes 46 + 200 *
// 1 / 8 = 71.
QRgb mix(QRgb a, QRgb b, int num, int den) {
    auto ch = [&](int x, int y) { return x + (y - x) * num / den; };
    return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

QList<QRgb> buildShared() {
    QList<QRgb> table = basePalette();
    auto add = [&table](QRgb c) {
        c |= 0xff000000;
        if (!table.contains(c)) table.append(c);
    };
    // The cube has 216 colours, but its 8 corners are base colours already: 16 + 208 = 224.
    static constexpr int kCube[] = {0x00, 0x33, 0x66, 0x99, 0xcc, 0xff};
    for (int r : kCube)
        for (int g : kCube)
            for (int b : kCube) add(qRgb(r, g, b));
    // 224 so far; the rest go to paper, night sky and greys.
    for (int i = 1; i < 8; ++i) add(mix(ink::kText, ink::kPaper, i, 8));
    for (QRgb c : {ink::kPaper, ink::kPaperShade, ink::kText, ink::kFaded, ink::kRule,
                   ink::kStarGold, ink::kStarBlue, ink::kNight0, ink::kNight1, ink::kNight2,
                   ink::kNight3, ink::kNight4, ink::kGarden, ink::kGardenLight, ink::kPale})
        add(c);
    // The ramp's 7 and the 15 inks make 246; these ten greys, none a multiple of 0x33 and so none
    // in the cube, complete the 256.
    for (int g : {0x11, 0x22, 0x44, 0x55, 0x77, 0x88, 0xaa, 0xbb, 0xdd, 0xee}) add(qRgb(g, g, g));
    Q_ASSERT(table.size() == 256);
    return table;
}

int nearest(QRgb c, const QList<QRgb>& palette) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < palette.size(); ++i) {
        // Weighted like the eye: green differences show most, blue least.
        const int dr = qRed(c) - qRed(palette[i]);
        const int dg = qGreen(c) - qGreen(palette[i]);
        const int db = qBlue(c) - qBlue(palette[i]);
        const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // Strictly less, so on a tie the lower index wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

QList<QRgb> basePalette() {
    return {ink::kBlack, ink::kMaroon,  ink::kGreen,  ink::kOlive, ink::kNavy, ink::kPurple,
            ink::kTeal,  ink::kGray,    ink::kSilver, ink::kRed,   ink::kLime, ink::kYellow,
            ink::kBlue,  ink::kFuchsia, ink::kAqua,   ink::kWhite};
}

QList<QRgb> sharedPalette() {
    static const QList<QRgb> table = buildShared();
    return table;
}

QImage toIndexed(const QImage& image, const QList<QRgb>& palette) {
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    QImage out(source.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    // The BMP writer copies whole scan lines, padding included: clear it so the
    // files are the same on every run.
    std::memset(out.bits(), 0, size_t(out.sizeInBytes()));
    std::unordered_map<QRgb, uchar> cache;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = in[x] | 0xff000000;
            auto it = cache.find(c);
            // Each distinct colour is searched for once. An index must fit a uchar, so the palette
            // may hold at most 256 entries.
            if (it == cache.end()) it = cache.emplace(c, uchar(nearest(c, palette))).first;
            dst[x] = it->second;
        }
    }
    return out;
}

}  // namespace contentgen
