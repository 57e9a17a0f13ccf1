/*
 * Paints poem pages, cover, help, dedication, glyphs and icons into QImages with QPainter, and
 * returns as plain text the words that some of them show. Each drawing function makes its own
 * canvas, paints from back to front and hands the finished image back, so a later step covers an
 * earlier one. Scattered stars come from a Prng seeded with a picture name, and each number drawn
 * from it moves the sequence on: adding, dropping or reordering a draw changes everything placed
 * after it. Pictures and spoken texts read the same constants and the same help table, which keeps
 * the two in step.
 */
#include "content/generator/drawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/generator/palette.h"
#include "content/generator/prng.h"

namespace contentgen {

namespace {

using catalogue::Section;

// Words of the cover and the dedication: drawn, and read aloud.
const char* const kCoverTitle = "별무리 정원";
const char* const kCoverSubtitle = "버슬 시집";
// drawDedication places these three entries by index, each with its own size and height, while
// dedicationText walks the whole array. A fourth entry would be read aloud but not drawn until it
// gets a place there.
const char* const kDedication[] = {"이 시집을", "별을 헤던 모든 밤에게", "바칩니다"};
const char* const kSignature = "— 버슬";

// Sizes are in pixels, not points, so the text keeps its place in the fixed layouts whatever the
// screen resolution.
QFont font(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    // Hinting depends on the screen; without it the pictures are the same on
    // every machine that has the same font files.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont serif(int pixels, bool bold = false) {
    return font(kSerifFamily, pixels, bold);
}
QFont sans(int pixels, bool bold = false) {
    return font(kSansFamily, pixels, bold);
}

// A new QImage holds uninitialised memory, hence the fill. The 32-bit format matters too:
// ditheredSky writes whole QRgb values straight into the rows.
QImage canvas(int w, int h, QRgb ground) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

// The hints stay with the painter until changed. Functions that switch antialiasing off for crisp
// frame lines call this again before they draw curves or text.
void smooth(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// Walks round the star with outer and inner corners in turn, starting straight up when `turn` is
// 0, as y grows downwards. Five points give ten corners 36 degrees apart. It leaves the painter
// without a pen and with `colour` as brush, so callers set their own again.
void drawStar(QPainter& p, QPointF centre, double radius, int points, const QColor& colour,
              double turn = 0) {
    QPolygonF shape;
    for (int i = 0; i < points * 2; ++i) {
        // Four-pointed stars get a smaller inner radius, which makes them slim and sharp: at
        // radius 10 the inner corners lie at 3.2, against 4.5 for other stars.
        const double r = i % 2 == 0 ? radius : radius * (points == 4 ? 0.32 : 0.45);
        const double a = turn - std::numbers::pi / 2 + i * std::numbers::pi / points;
        shape << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(shape);
}

// Roughly normal spread, so clusters thin out towards their edges.
double spread(Prng& rng) {
    // With unit() between 0 and 1 the sum runs from 0 to 3, so the result lies between -1 and 1
    // and gathers around 0: three draws of 0.5 give exactly 0.
    return (rng.unit() + rng.unit() + rng.unit() - 1.5) / 1.5;
}

// `bright` colours the big stars and some of the dots, `dim` the other dots, `line` the strokes
// that join the big stars.
struct ClusterInks {
    QColor bright;
    QColor dim;
    QColor line;
};

// A star cluster whose layout comes only from `rng`, kept inside `area`.
void drawCluster(QPainter& p, Prng& rng, const QRectF& area, const ClusterInks& inks, int count) {
    // The save keeps the clip, pen and brush set here from leaking into what the caller draws
    // next; it must stay paired with the restore at the end.
    p.save();
    // The clip is needed because the two offsets can add up to 54% of the width from the middle,
    // while the edge is at 50%: in a box 104 wide, 56 pixels against 52.
    p.setClipRect(area);
    const QPointF centre = area.center() + QPointF(spread(rng) * area.width() * 0.12,
                                                   spread(rng) * area.height() * 0.12);
    // All positions are drawn before any painting, since the joining lines need both of their
    // ends.
    std::vector<QPointF> stars;
    for (int i = 0; i < count; ++i) {
        const QPointF at =
            centre + QPointF(spread(rng) * area.width() * 0.42, spread(rng) * area.height() * 0.42);
        stars.push_back(at);
    }
    // The first few stars become the figure of the cluster, the rest its background dots. The
    // minimum keeps the indexing inside the list when `count` is small; with a count of 0 nothing
    // is drawn.
    const int brightCount = std::min<int>(rng.range(4, 6), int(stars.size()));
    QPen linePen(inks.line, 0.7);
    p.setPen(linePen);
    // Joins the bright stars in the order they were placed, as an open chain. The lines come
    // before the stars so that the stars cover their ends.
    for (int i = 1; i < brightCount; ++i) p.drawLine(stars[i - 1], stars[i]);
    for (int i = 0; i < int(stars.size()); ++i) {
        if (i < brightCount) {
            const int points = rng.range(0, 2) == 0 ? 5 : 4;
            drawStar(p, stars[i], 3.5 + rng.unit() * 4.5, points, inks.bright, rng.unit() * 0.6);
        } else {
            const double r = 0.6 + rng.unit() * 1.2;
            // Set anew for each dot, because the pen made for the lines would otherwise outline it
            // when no star has cleared it.
            p.setPen(Qt::NoPen);
            p.setBrush(rng.range(0, 2) == 0 ? inks.bright : inks.dim);
            p.drawEllipse(stars[i], r, r);
        }
    }
    p.restore();
}

// A night sky darkening upwards. The palette has only a few night blues, so an
// ordered dither between neighbours stands in for a smooth gradient.
void ditheredSky(QImage& image, int horizon) {
    // Ordered from the top of the sky to the horizon; neighbours in this list are the pairs that
    // get mixed.
    static constexpr QRgb kSky[] = {ink::kNight0, ink::kNight1, ink::kNight2, ink::kNight3,
                                    ink::kNight4};
    // Holds each threshold from 0 to 15 once, spread so that neighbouring pixels switch colour at
    // very different mixtures.
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    constexpr int steps = int(std::size(kSky)) - 1;
    for (int y = 0; y < image.height(); ++y) {
        // Turns the row into a position between colours. With a horizon of 230, row 144 gives t =
        // 2.50, so band 2 and frac 0.50; frac * 16 is about 8.07, which exceeds the thresholds 0
        // to 7 plus a half, and 8 of every 16 pixels take kNight3, the others kNight2.
        const double t = std::min(1.0, double(y) / horizon) * steps;
        // From the horizon down t is 4, but band stops at 3 so that band + 1 stays in the table.
        // frac is then 1, and 16 beats even 15.5, which makes those rows plain kNight4.
        const int band = std::min(int(t), steps - 1);
        const double frac = t - band;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = kSky[frac * 16 > kBayer[y % 4][x % 4] + 0.5 ? band + 1 : band];
    }
}

// Two nested one-pixel rectangles without antialiasing, which would smear them over two rows. Qt
// draws such an outline one pixel beyond the given width, so 12 with w - 25 ends at w - 13 and
// leaves 12 free pixels on both sides; the inner one leaves 15.
void drawFrame(QPainter& p, int w, int h) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(ink::kRule), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(12, 12, w - 25, h - 25);
    p.drawRect(15, 15, w - 31, h - 31);
    smooth(p);
}

// `y` is the top of the line, not its baseline, and the text is centred between 0 and `width`.
// Font and pen stay changed afterwards.
void drawCentred(QPainter& p, const QFont& f, const QColor& colour, int y, int width,
                 const QString& text) {
    p.setFont(f);
    p.setPen(colour);
    const QFontMetrics fm(f);
    p.drawText(QRect(0, y, width, fm.height()), Qt::AlignHCenter | Qt::AlignTop, text);
}

// The four kinds of page in the letters section, read from the page's title.
QString letterKind(const catalogue::Page& page) {
    // Page 0 is told by its number, before its title is looked at.
    if (page.number == 0) return QStringLiteral("자서");
    QString title = QString::fromUtf8(page.title.data(), qsizetype(page.title.size()));
    // Spaces go first because a title may be spaced out for looks: "편  지" must give "편지", where
    // the first two characters alone would be one syllable and a space.
    title.remove(' ');
    return title.left(2);
}

}  // namespace

// Trims the title and turns each run of two or more spaces into exactly two, so a wide gap
// survives at one fixed width: "가     나" becomes "가  나", while a single space stays single. Page 0
// of the letters gets a fixed heading instead of its title.
QString displayTitle(const catalogue::SectionInfo& section, const catalogue::Page& page) {
    if (section.section == Section::Letters && page.number == 0) return QStringLiteral("자  서");
    QString title = QString::fromUtf8(page.title.data(), qsizetype(page.title.size())).trimmed();
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    title.replace(blanks, QStringLiteral("  "));
    return title;
}

// Letters pages are labelled by kind, other pages by part number and name. The number is the enum
// value plus one, so the order of the Section values decides what is printed.
QString sectionLabel(const catalogue::SectionInfo& section, const catalogue::Page& page) {
    if (section.section == Section::Letters) return letterKind(page);
    const QString name = QString::fromUtf8(section.name.data(), qsizetype(section.name.size()));
    return QStringLiteral("제 %1 부   %2").arg(int(section.section) + 1).arg(name);
}

// The page size comes from the catalogue, not from the verses. `seedName` alone seeds the ornament
// and the verse indent, so renaming a page moves both; an empty string in `verses` marks a break
// between stanzas.
QImage drawPage(const catalogue::SectionInfo& section, const catalogue::Page& page,
                const QString& seedName, const QStringList& verses) {
    const int w = catalogue::kPageWidth;
    const int h = catalogue::pageHeight(section.section, page.slot);
    Prng rng = Prng::forName(seedName);
    QImage image = canvas(w, h, ink::kPaper);
    QPainter p(&image);
    smooth(p);
    drawFrame(p, w, h);

    p.setFont(sans(11));
    p.setPen(QColor(ink::kFaded));
    p.drawText(QRect(28, 24, w - 56, 16), Qt::AlignLeft | Qt::AlignVCenter,
               sectionLabel(section, page));
    drawCentred(p, serif(24, true), QColor(ink::kText), 50, w, displayTitle(section, page));
    p.setPen(QPen(QColor(ink::kRule), 1));
    p.drawLine(QPointF(w / 2.0 - 30, 92.5), QPointF(w / 2.0 + 30, 92.5));

    // The ornament takes the right-hand column at a height of its own, the
    // verse the left, so neither overlaps the other.
    const int ornamentTop = rng.range(108, h - 170);
    // The box is 112 high and starts at h - 170 at the lowest, so it ends by h - 58, clear of the
    // page number at h - 38. The page must be at least 278 high for the range to hold.
    drawCluster(p, rng, QRectF(290, ornamentTop, 104, 112),
                {QColor(ink::kStarGold), QColor(ink::kRule), QColor(ink::kRule)},
                rng.range(22, 36));

    p.setFont(serif(13));
    p.setPen(QColor(ink::kText));
    const int lineHeight = 21;
    // The indent varies a little from page to page, but the text box always stops at 284, six
    // pixels short of the ornament at 290.
    const int verseLeft = 58 + rng.range(0, 10);
    // Runs down the page as lines are placed: ten lines and two breaks end at 116 + 10 * 21 + 2 *
    // 10 = 346.
    int y = 116;
    for (const QString& line : verses) {
        if (!line.isEmpty())
            p.drawText(QRect(verseLeft, y, 284 - verseLeft, lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, line);
        // A break takes half a line, 10 pixels after integer division, and draws nothing.
        y += line.isEmpty() ? lineHeight / 2 : lineHeight;
    }

    // Page 0 carries no number.
    if (page.number > 0)
        drawCentred(p, sans(11), QColor(ink::kFaded), h - 38, w,
                    QStringLiteral("- %1 -").arg(page.number));
    return image;
}

// One face for several grounds: the caller passes the colour that should show around the disc.
QImage drawEmblem(QRgb ground) {
    QImage image = canvas(32, 32, ground);
    QPainter p(&image);
    // No antialiasing: every ground pixel must stay exactly the ground colour.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(ink::kRed));
    p.drawEllipse(3, 3, 26, 26);
    p.setBrush(QColor(ink::kBlack));
    p.drawEllipse(9, 9, 4, 6);
    p.setPen(QPen(QColor(ink::kBlack), 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 200
    // over 140 degrees is the lower part of the oval, so the eye curves downwards, as the mouth
    // below does.
    p.drawArc(QRect(18, 9, 6, 6), 200 * 16, 140 * 16);  // the winking eye
    p.drawArc(QRect(9, 12, 14, 11), 205 * 16, 130 * 16);
    return image;
}

// Sky, star dots, cluster, garden, lettering and border go on in that order, each over the last.
// All random parts share one sequence, so changing the number of dots also moves the cluster and
// the flowers.
QImage drawCover() {
    const int w = 197, h = 267;
    QImage image = canvas(w, h, ink::kNight0);
    QPainter p(&image);
    smooth(p);
    Prng rng = Prng::forName(QStringLiteral("cover.bmp"));

    // Must come before anything else is painted, as it overwrites every pixel of the image.
    ditheredSky(image, 230);

    for (int i = 0; i < 70; ++i) {
        const QPointF at(rng.range(8, w - 8), rng.range(8, 200));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(rng.range(0, 3) == 0 ? ink::kPale : ink::kSilver));
        p.drawEllipse(at, 0.5 + rng.unit() * 0.7, 0.5 + rng.unit() * 0.7);
    }
    drawCluster(p, rng, QRectF(30, 18, 140, 96),
                {QColor(ink::kPale), QColor(ink::kSilver), QColor(ink::kNight4)}, 34);

    // The garden: two hills, a tree and flowers along the front.
    QPainterPath back;
    // Each hill is a curve from the left edge to the right, closed through the two bottom corners
    // so that the fill reaches the foot of the picture. The front hill is filled second and hides
    // the lower part of the back one.
    back.moveTo(0, 222);
    back.cubicTo(50, 196, 120, 206, w, 214);
    back.lineTo(w, h);
    back.lineTo(0, h);
    p.fillPath(back, QColor(ink::kGardenLight));
    QPainterPath front;
    front.moveTo(0, 238);
    front.cubicTo(70, 226, 140, 242, w, 232);
    front.lineTo(w, h);
    front.lineTo(0, h);
    p.fillPath(front, QColor(ink::kGarden));
    p.setPen(QPen(QColor(ink::kGarden), 3));
    // The trunk's foot lies inside the back hill and its top under the crown, which reaches down
    // to y 202, so no gap shows at either end.
    p.drawLine(QPointF(156, 214), QPointF(156, 196));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(ink::kGarden));
    p.drawEllipse(QPointF(156, 188), 13, 14);
    for (int i = 0; i < 22; ++i) {
        // The front hill's edge cannot dip below y 242, its lowest control point, so flower
        // centres from 242 down stand on the hill.
        const QPointF at(rng.range(10, w - 10), rng.range(242, h - 10));
        static const QRgb kFlowers[] = {ink::kPale, 0xffff99cc, ink::kYellow, 0xffcc99ff};
        // The range must match the number of colours in kFlowers; change the two together.
        p.setBrush(QColor(kFlowers[rng.range(0, 3)]));
        p.drawEllipse(at, 1.6, 1.6);
    }

    // Starts at y 126, below the cluster's box, which ends at 114. Small sky dots may still lie
    // there, so the lettering has to come after them.
    drawCentred(p, serif(26, true), QColor(ink::kPale), 126, w, QString::fromUtf8(kCoverTitle));
    drawCentred(p, serif(14), QColor(ink::kSilver), 164, w, QString::fromUtf8(kCoverSubtitle));

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(ink::kStarGold), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(5, 5, w - 11, h - 11);
    return image;
}

// Three strokes rise from the lower left as the tail of a shooting star. The star comes last, to
// lie over the strokes where they meet it.
QImage drawSlide() {
    QImage image = canvas(32, 32, ink::kPurple);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(ink::kSilver), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 29), QPointF(17, 15));
    p.setPen(QPen(QColor(ink::kWhite), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 29), QPointF(18, 18));
    p.drawLine(QPointF(3, 24), QPointF(15, 13));
    drawStar(p, QPointF(21, 11), 8.5, 5, QColor(ink::kYellow), 0.2);
    return image;
}

QImage drawGlyph(Glyph glyph) {
    QImage image = canvas(32, 32, ink::kSilver);
    QPainter p(&image);
    // Crisp pixels: at this size antialiasing only blurs the shapes.
    const QPen outline(QColor(ink::kBlack), 1);
    // Each case sets its own pen and brush, as a new painter has no fill. A value without a case
    // would come out as a plain silver square.
    switch (glyph) {
        case Glyph::Open: {
            p.setPen(outline);
            p.setBrush(QColor(ink::kNavy));
            // The cover goes first and the two white pages over it, leaving a navy rim at the foot
            // and sides.
            p.drawPolygon(QPolygon({{2, 10}, {16, 13}, {29, 10}, {29, 25}, {16, 28}, {2, 25}}));
            p.setBrush(QColor(ink::kWhite));
            p.drawPolygon(QPolygon({{4, 7}, {15, 10}, {15, 25}, {4, 22}}));
            p.drawPolygon(QPolygon({{17, 10}, {27, 7}, {27, 22}, {17, 25}}));
            p.setPen(QColor(ink::kGray));
            // Four text lines per page, three pixels apart, sloping down towards the spine like
            // the page edges: the first runs from y 11 to 13 on the left and from 13 to 11 on the
            // right.
            for (int i = 0; i < 4; ++i) {
                p.drawLine(6, 11 + 3 * i, 13, 13 + 3 * i);
                p.drawLine(19, 13 + 3 * i, 25, 11 + 3 * i);
            }
            break;
        }
        case Glyph::Close: {
            p.setPen(outline);
            p.setBrush(QColor(ink::kOlive));
            p.drawRect(1, 25, 29, 3);  // the shelf
            p.setBrush(QColor(ink::kMaroon));
            p.drawRect(4, 8, 5, 16);
            p.setBrush(QColor(ink::kTeal));
            p.drawRect(10, 11, 4, 13);
            p.setBrush(QColor(ink::kPurple));  // the book being put away
            p.drawRect(15, 5, 7, 19);
            p.setPen(QColor(ink::kYellow));
            p.drawPoint(18, 10);
            p.drawLine(17, 11, 19, 11);
            p.drawPoint(18, 12);
            // The pen is still yellow from the mark on the spine; the leaning book needs the black
            // outline back.
            p.setPen(outline);
            p.setBrush(QColor(ink::kNavy));
            p.drawPolygon(QPolygon({{23, 24}, {27, 9}, {30, 10}, {27, 24}}));
            break;
        }
        case Glyph::PlayerOpen: {
            p.setPen(outline);
            p.setBrush(QColor(ink::kOlive));
            p.drawPolygon(QPolygon({{2, 8}, {11, 8}, {13, 10}, {28, 10}, {28, 26}, {2, 26}}));
            // The front flap overlaps the folder's back, so it has to be painted after it.
            p.setBrush(QColor(ink::kYellow));
            p.drawPolygon(QPolygon({{2, 26}, {6, 14}, {31, 14}, {28, 26}}));
            p.setBrush(QColor(ink::kBlack));
            p.drawEllipse(12, 20, 4, 3);
            p.drawEllipse(19, 19, 4, 3);
            p.drawLine(15, 21, 15, 15);
            p.drawLine(22, 20, 22, 14);
            p.drawLine(15, 15, 22, 14);
            // A second stroke one pixel lower thickens the beam that joins the two stems.
            p.drawLine(15, 16, 22, 15);
            break;
        }
        case Glyph::PlayerCancel: {
            // Square caps lengthen each stroke by half the pen width, 2 pixels here, beyond the
            // given ends.
            p.setPen(QPen(QColor(ink::kRed), 4, Qt::SolidLine, Qt::SquareCap));
            p.drawLine(8, 8, 23, 23);
            p.drawLine(23, 8, 8, 23);
            break;
        }
        case Glyph::PlayerClose: {
            p.setPen(outline);
            p.setBrush(QColor(ink::kWhite));
            p.drawRect(3, 5, 25, 22);
            p.setBrush(QColor(ink::kNavy));
            p.drawRect(3, 5, 25, 5);
            p.setPen(QPen(QColor(ink::kBlack), 3, Qt::SolidLine, Qt::SquareCap));
            p.drawLine(10, 14, 20, 23);
            p.drawLine(20, 14, 10, 23);
            break;
        }
    }
    return image;
}

namespace {

// Lays out one column of the help page from the top down.
class HelpColumn {
  public:
    // Keeps a reference to the painter, which must outlive the column. `y_` is the next free row:
    // each call draws there and moves it down, so the order of calls is the order on the page. Two
    // columns can share one painter because every drawing method sets its own pen and font.
    HelpColumn(QPainter& p, int x, int y, int width) : p_(p), x_(x), y_(y), width_(width) {}

    // Takes 24 rows in all. Starting at y 44, the text box covers rows 47 to 63 and the rule lies
    // at 64.5, the middle of row 64, so it stays one crisp row even with antialiasing on.
    void heading(const QString& text, const QString& key = {}) {
        y_ += 3;
        p_.setPen(QColor(ink::kNavy));
        p_.setFont(sans(13, true));
        p_.drawText(QRect(x_, y_, width_, 17), Qt::AlignLeft | Qt::AlignVCenter, text);
        if (!key.isEmpty()) {
            p_.setFont(sans(11));
            p_.drawText(QRect(x_, y_, width_, 17), Qt::AlignRight | Qt::AlignVCenter, key);
        }
        y_ += 18;
        p_.setPen(QPen(QColor(ink::kRule), 1));
        p_.drawLine(QPointF(x_, y_ - 0.5), QPointF(x_ + width_, y_ - 0.5));
        y_ += 3;
    }

    // Text and key share one row, set from opposite ends; nothing wraps, so together they must fit
    // the column width.
    void item(const QString& text, const QString& key) {
        p_.setPen(QColor(ink::kText));
        p_.setFont(sans(12));
        p_.drawText(QRect(x_ + 4, y_, width_ - 4, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        p_.setPen(QColor(ink::kMaroon));
        p_.setFont(sans(11));
        p_.drawText(QRect(x_, y_, width_, 16), Qt::AlignRight | Qt::AlignVCenter, key);
        y_ += 16;
    }

    void note(const QString& text, int indent = 14) {
        wrapped(text, indent, sans(11), ink::kFaded);
    }
    void para(const QString& text) { wrapped(text, 4, sans(12), ink::kText); }
    void gap(int pixels) { y_ += pixels; }
    int bottom() const { return y_; }

  private:
    // Measures with the same font, box and flags as it draws with, so `y_` moves by the height the
    // wrapped text really takes, plus one. The 400 is only generous room for wrapping, not space
    // that gets used up.
    void wrapped(const QString& text, int indent, const QFont& f, QRgb colour) {
        p_.setFont(f);
        p_.setPen(QColor(colour));
        const QRect box(x_ + indent, y_, width_ - indent, 400);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QRect used = QFontMetrics(f).boundingRect(box, flags, text);
        p_.drawText(box, flags, text);
        y_ += used.height() + 1;
    }

    QPainter& p_;
    int x_;
    int y_;
    int width_;
};

}  // namespace

namespace {

// The help page, column by column; drawn, and read aloud from the same lines.
struct HelpLine {
    // Gap and NextColumn are layout steps without words; the empty defaults let them, and a
    // heading without a key, leave fields out.
    enum Kind { Heading, Item, Note, Para, Gap, NextColumn } kind;
    const char* text = "";
    const char* key = "";
};
// Entries fill the left column until NextColumn and the right one from there on.
constexpr HelpLine kHelp[] = {
    {HelpLine::Heading, "차례", "Alt+Q"},
    {HelpLine::Item, "1부 사랑의 기술", "Ctrl+F1"},
    {HelpLine::Item, "2부 절망 학습", "Ctrl+F2"},
    {HelpLine::Item, "3부 멸망을 향한", "Ctrl+F3"},
    {HelpLine::Item, "4부 그리움을 넘으면..", "Ctrl+F4"},
    {HelpLine::Item, "자서", "Ctrl+A"},
    {HelpLine::Item, "낙서", "Ctrl+B"},
    {HelpLine::Item, "편지", "Ctrl+C"},
    {HelpLine::Item, "후기", "Ctrl+D"},
    {HelpLine::Item, "덮어 두기", "Ctrl+X"},
    {HelpLine::Note, "시집을 덮고 다른 창을 모두 감춥니다."},
    {HelpLine::Gap},
    {HelpLine::Heading, "인쇄", "Alt+P"},
    {HelpLine::Item, "인쇄 설정", "Ctrl+S"},
    {HelpLine::Note, "프린터와 용지를 고릅니다."},
    {HelpLine::Item, "인쇄 하기", "Ctrl+P"},
    {HelpLine::Note, "보고 있는 쪽을 용지에 맞춰 인쇄합니다."},
    {HelpLine::Item, "작게 인쇄 하기", "Ctrl+Z"},
    {HelpLine::Note, "보고 있는 쪽을 작게 인쇄합니다."},
    {HelpLine::NextColumn},
    {HelpLine::Heading, "연주", "Alt+M"},
    {HelpLine::Item, "타이틀 곡 다시 듣기", "F10"},
    {HelpLine::Item, "다른 곡 연주", "F3"},
    {HelpLine::Note, "WAV, MIDI, AVI 파일을 여는 연주기입니다."},
    {HelpLine::Gap},
    {HelpLine::Heading, "도움말", "Alt+H"},
    {HelpLine::Item, "도움말 보기", "F1"},
    {HelpLine::Note, "지금 보고 있는 이 쪽입니다."},
    {HelpLine::Item, "이 시집은....", "F2"},
    {HelpLine::Gap},
    {HelpLine::Heading, "읽는 법"},
    {HelpLine::Para,
     "· 표지에서 ‘펼쳐보기’를 누르면 시집이 열리고, ‘꽂아 두기’를 누르면 끝납니다."},
    {HelpLine::Para, "· 왼쪽의 차례 창에서 부를 엽니다."},
    {HelpLine::Para, "· 오른쪽 팔레트에서 읽을 시를 고릅니다."},
    {HelpLine::Para, "· 팔레트에서는 화살표 키로 앞뒤 시로 옮겨 갑니다."},
    {HelpLine::Para, "· F6 키는 차례 창으로 가고, 한 번 더 누르면 팔레트로 돌아옵니다."},
};

}  // namespace

// Flattens the table for reading aloud: a heading becomes an empty line and "차례 (Alt+Q)", an item
// "자서: Ctrl+A". The first line repeats the page title, which drawHelp draws apart from the table.
QString helpText() {
    QStringList lines{QStringLiteral("도움말")};
    for (const HelpLine& line : kHelp) {
        const QString text = QString::fromUtf8(line.text);
        const QString key = QString::fromUtf8(line.key);
        switch (line.kind) {
            case HelpLine::Heading:
                lines << QString() << (key.isEmpty() ? text : text + " (" + key + ")");
                break;
            case HelpLine::Item:
                lines << text + ": " + key;
                break;
            case HelpLine::Note:
            case HelpLine::Para:
                lines << text;
                break;
            // Spacing and columns mean nothing in running text, so the right column simply follows
            // the left.
            case HelpLine::Gap:
            case HelpLine::NextColumn:
                break;
        }
    }
    return lines.join('\n');
}

QString coverText() {
    return QString::fromUtf8(kCoverTitle) + '\n' + QString::fromUtf8(kCoverSubtitle);
}

QString dedicationText() {
    QStringList lines;
    for (const char* line : kDedication) lines << QString::fromUtf8(line);
    lines << QString::fromUtf8(kSignature);
    return lines.join('\n');
}

QImage drawHelp() {
    const int w = 425, h = 398;
    QImage image = canvas(w, h, ink::kPaper);
    QPainter p(&image);
    smooth(p);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(ink::kRule), 1));
    p.drawRect(8, 8, w - 17, h - 17);
    smooth(p);

    drawCentred(p, serif(20, true), QColor(ink::kText), 14, w, QStringLiteral("도움말"));
    Prng rng = Prng::forName(QStringLiteral("help.bmp"));
    // The box ends at y 42, just above the columns, which start at 44.
    drawCluster(p, rng, QRectF(300, 12, 90, 30),
                {QColor(ink::kStarGold), QColor(ink::kRule), QColor(ink::kPaperShade)}, 12);

    const int top = 44;
    const int colWidth = 190;
    HelpColumn left(p, 16, top, colWidth);
    // The columns cover x 16 to 206 and 219 to 409. The dividing line at 212.5 is the exact middle
    // of the gap and of a pixel column.
    HelpColumn right(p, w - 16 - colWidth, top, colWidth);
    HelpColumn* column = &left;
    for (const HelpLine& line : kHelp) {
        const QString text = QString::fromUtf8(line.text);
        const QString key = QString::fromUtf8(line.key);
        switch (line.kind) {
            case HelpLine::NextColumn:
                column = &right;
                break;
            case HelpLine::Heading:
                column->heading(text, key);
                break;
            case HelpLine::Item:
                column->item(text, key);
                break;
            case HelpLine::Note:
                column->note(text);
                break;
            case HelpLine::Para:
                column->para(text);
                break;
            case HelpLine::Gap:
                column->gap(6);
                break;
        }
    }

    // Drawn after the table, since only then do both columns know how far down they reach; the
    // longer one sets the length.
    p.setPen(QPen(QColor(ink::kRule), 1));
    p.drawLine(QPointF(w / 2.0, top + 4),
               QPointF(w / 2.0, std::max(left.bottom(), right.bottom())));
    return image;
}

// The dedication window centres this picture and covers all but its middle
// with its strips, top band and dedication line: at 96 dpi only about
// x 117..308, y 129..269 shows, at the design resolution x 66..360,
// y 91..307. The words and ornaments stay inside the smaller area; the rule
// around them lies just outside it, so it frames the card where more shows
// and hides under the strips where less does. The small signature picture
// covers the lower right corner (from x 259, y 253 at 96 dpi).
QImage drawDedication() {
    const int w = 425, h = 400;
    QImage image = canvas(w, h, ink::kPaper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(ink::kRule), 1));
    p.setBrush(Qt::NoBrush);
    // Lies 9 pixels outside the smaller visible area on each side, and the inner rectangle 6
    // pixels.
    p.drawRect(108, 120, 209, 158);
    p.drawRect(111, 123, 203, 152);
    smooth(p);
    Prng rng = Prng::forName(QStringLiteral("dedication.bmp"));
    drawCluster(p, rng, QRectF(166, 135, 94, 30),
                {QColor(ink::kStarGold), QColor(ink::kRule), QColor(ink::kRule)}, 18);

    drawCentred(p, serif(13), QColor(ink::kText), 168, w, QString::fromUtf8(kDedication[0]));
    drawCentred(p, serif(17, true), QColor(ink::kText), 187, w, QString::fromUtf8(kDedication[1]));
    drawCentred(p, serif(13), QColor(ink::kText), 212, w, QString::fromUtf8(kDedication[2]));

    // A garland of small stars under the words.
    for (int i = -3; i <= 3; ++i) {
        const double x = w / 2.0 + i * 15;
        // Every second star hangs 3 pixels lower. The test against 0 also works left of the
        // middle, where C++ gives -1 for an odd negative `i`.
        const double y = 238 + (i % 2 == 0 ? 0 : 3);
        drawStar(p, QPointF(x, y), i == 0 ? 5 : 3, 5, QColor(i == 0 ? ink::kStarGold : ink::kRule));
    }
    // The signature, ending where the small picture's flourish begins.
    p.setFont(serif(11));
    p.setPen(QColor(ink::kFaded));
    // Right-aligned to x 254, five pixels before the small picture's left edge at 259.
    p.drawText(QRect(150, 250, 104, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(kSignature));
    return image;
}

// Drawn at the top left of its 95 x 40 picture control, which the window
// cuts to 71 x 26 at the design resolution and 46 x 17 at 96 dpi: the
// flourish keeps to the smaller.
QImage drawDedicationSmall() {
    const int w = 95, h = 40;
    QImage image = canvas(w, h, ink::kPaper);
    QPainter p(&image);
    smooth(p);
    QPainterPath flourish;
    flourish.moveTo(4, 11);
    flourish.cubicTo(8, 3, 13, 3, 12, 9);
    flourish.cubicTo(11, 14, 18, 13, 20, 8);
    flourish.cubicTo(22, 4, 25, 13, 28, 10);
    flourish.cubicTo(30, 8, 31, 12, 35, 10);
    p.setPen(QPen(QColor(ink::kText), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(flourish);
    p.setPen(QPen(QColor(ink::kFaded), 1.0));
    p.drawLine(QPointF(5, 13.5), QPointF(34, 13));
    // The rightmost part of the drawing: it ends at about x 42.5, inside the 46 pixels that remain
    // visible at 96 dpi.
    drawStar(p, QPointF(39, 6), 3.5, 5, QColor(ink::kStarGold), 0.15);
    return image;
}

// A round star chart: disc, rings and spokes first, then scattered dots, four clusters and a star
// over the point where the spokes meet.
QImage drawDedicationHidden() {
    const int size = 320;
    QImage image = canvas(size, size, ink::kNight0);
    QPainter p(&image);
    smooth(p);
    const QPointF c(size / 2.0, size / 2.0);
    p.setPen(QPen(QColor(ink::kNight4), 1));
    p.setBrush(QColor(ink::kNight1));
    p.drawEllipse(c, 150, 150);
    // Without clearing the brush, the rings would be filled like the disc, the larger one covering
    // the smaller.
    p.setBrush(Qt::NoBrush);
    for (int r : {50, 100}) p.drawEllipse(c, r, r);
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6;
        p.drawLine(c, c + QPointF(150 * std::cos(a), 150 * std::sin(a)));
    }
    Prng rng = Prng::forName(QStringLiteral("dedication-hidden.bmp"));
    for (int i = 0; i < 160; ++i) {
        const double a = rng.unit() * 2 * std::numbers::pi;
        // The square root spreads the dots evenly over the disc: a draw of 0.25 gives radius 73,
        // half of 146, and that inner circle holds a quarter of the area. Without it they would
        // crowd the centre. The limit of 146 keeps even the largest dot inside the circle of 150.
        const double r = std::sqrt(rng.unit()) * 146;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(rng.range(0, 4) == 0 ? ink::kPale : ink::kSilver));
        const double dot = 0.5 + rng.unit() * 1.1;
        p.drawEllipse(c + QPointF(r * std::cos(a), r * std::sin(a)), dot, dot);
    }
    for (int k = 0; k < 4; ++k) {
        const double a = k * std::numbers::pi / 2 + 0.5;
        const QPointF at = c + QPointF(88 * std::cos(a), 88 * std::sin(a));
        // The box corners lie about 48 from its centre, so at most 136 from the middle of the
        // chart: the clusters cannot cross its edge.
        drawCluster(p, rng, QRectF(at - QPointF(34, 34), QSizeF(68, 68)),
                    {QColor(ink::kPale), QColor(ink::kSilver), QColor(ink::kNight4)}, 12);
    }
    drawStar(p, c, 7, 4, QColor(ink::kStarGold));
    return image;
}

QImage drawIcon(Icon icon) {
    QImage image = canvas(32, 32, kIconGround);
    QPainter p(&image);
    // Only the 16 base colours, without antialiasing, so nothing needs mapping.
    const QPen outline(QColor(ink::kBlack), 1);
    switch (icon) {
        case Icon::Book: {
            p.setPen(outline);
            p.setBrush(QColor(ink::kWhite));
            p.drawRect(9, 4, 19, 24);  // the page edges
            p.setBrush(QColor(ink::kPurple));
            // Covers most of the page block, leaving only its columns 26 to 28 visible on the
            // right.
            p.drawRect(6, 3, 19, 25);
            p.setBrush(QColor(ink::kTeal));
            p.drawRect(6, 3, 4, 25);
            p.setPen(QColor(ink::kYellow));
            p.drawLine(17, 10, 17, 16);
            p.drawLine(14, 13, 20, 13);
            p.drawLine(15, 11, 19, 15);
            p.drawLine(19, 11, 15, 15);
            p.setPen(QColor(ink::kAqua));
            p.drawLine(13, 21, 22, 21);
            break;
        }
        case Icon::Dedication: {
            p.setPen(outline);
            p.setBrush(QColor(ink::kWhite));
            p.drawRect(5, 3, 21, 26);
            p.setPen(QColor(ink::kGray));
            for (int y = 8; y <= 14; y += 3) p.drawLine(9, y, 22, y);
            // The heart is two discs and a triangle in one colour; an outline would show the seams
            // where they overlap.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(ink::kRed));
            p.drawEllipse(10, 17, 6, 6);
            p.drawEllipse(15, 17, 6, 6);
            p.drawPolygon(QPolygon({{10, 21}, {21, 21}, {15, 27}}));
            break;
        }
        case Icon::Player: {
            p.setPen(outline);
            p.setBrush(QColor(ink::kTeal));
            p.drawEllipse(2, 2, 27, 27);
            p.setBrush(QColor(ink::kBlack));
            p.drawEllipse(8, 19, 6, 5);
            p.drawEllipse(18, 17, 6, 5);
            // A width of 1 with the outline gives a stem two pixels wide.
            p.drawRect(13, 8, 1, 14);
            p.drawRect(23, 6, 1, 14);
            p.drawPolygon(QPolygon({{13, 8}, {24, 6}, {24, 9}, {13, 11}}));
            break;
        }
    }
    return image;
}

}  // namespace contentgen
