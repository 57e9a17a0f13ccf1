/*
 * Holds a palette bitmap as a QImage, with a QPixmap made from it on demand. Both load functions
 * run ValidateBitmap over the raw bytes before they use any header field, and they replace the old
 * picture only once the new image exists. LoadFromLastingData can lay the image directly over the
 * caller's bytes and otherwise falls back to decoding a copy. A moved-from picture has no image
 * container, so the accessors then use a shared empty one.
 */
#include "platform/core/picture.h"

#include <QImage>
#include <QPixmap>
#include <cstring>

namespace {

// Little-endian: the bytes 36 04 00 00 give 0x436, or 1078. The caller makes sure that four bytes
// are there.
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t(d[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

}  // namespace

String ValidateBitmap(std::span<const std::uint8_t> d, TPicture::Kind kind) {
    // 54 bytes are the 14 of the file header and the 40 of the smallest info header accepted,
    // which covers every fixed offset read below.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return "not a BMP file";
    const std::uint32_t offBits = U32(d, 10);
    const std::uint32_t infoSize = U32(d, 14);
    // Summed in 64 bits, so that a huge header size cannot wrap round and pass.
    if (infoSize < 40 || 14 + std::uint64_t(infoSize) > d.size()) return "unsupported BMP header";
    const auto width = static_cast<std::int32_t>(U32(d, 18));
    const auto height = static_cast<std::int32_t>(U32(d, 22));
    const std::uint16_t planes = U16(d, 26);
    const std::uint16_t bits = U16(d, 28);
    const std::uint32_t compression = U32(d, 30);
    const std::uint32_t clrUsed = U32(d, 46);
    // A negative height is allowed: it marks rows stored from the top down.
    if (width <= 0 || height == 0 || width > 16384 || height > 16384 || height < -16384)
        return "bad picture size";
    if (planes != 1) return "bad plane count";
    const unsigned wantBits = kind == TPicture::Kind::Palette256 ? 8 : 4;
    if (bits != wantBits) {
        return "picture has " + std::to_string(bits) + " bits per pixel, expected " +
               std::to_string(wantBits);
    }
    if (compression != 0) return "compressed pictures are not supported";
    const std::uint32_t maxColors = 1u << bits;
    if (clrUsed > maxColors) return "colour table too large";
    // Zero stands for a full table, 256 colours at 8 bits and 16 at 4.
    const std::uint32_t colors = clrUsed ? clrUsed : maxColors;
    if (kind == TPicture::Kind::Palette256 && colors != 256)
        return "picture has " + std::to_string(colors) + " colours, expected 256";
    // Each colour takes four bytes: with a 40-byte header and 256 colours the pixels start at 14 +
    // 40 + 1024 = 1078 or later.
    if (14 + std::uint64_t(infoSize) + 4ull * colors > offBits)
        return "colour table overlaps pixels";
    // Rows are padded to whole 32-bit units: 10 pixels at 4 bits make 40 bits, hence two units or
    // 8 bytes.
    const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    const std::uint64_t rows = height < 0 ? -std::int64_t(height) : height;
    if (offBits + stride * rows > d.size()) return "picture data is truncated";
    return {};
}

struct TPicture::Images {
    QImage image;
    QPixmap pixmap;  // made from the image when first asked for
};

const TPicture::Images& TPicture::None() {
    static const Images none;
    return none;
}

TPicture::TPicture() : images_(std::make_unique<Images>()) {}
TPicture::~TPicture() = default;
TPicture::TPicture(const TPicture& other)
    : images_(std::make_unique<Images>(other.images_ ? *other.images_ : None())),
      file_(other.file_),
      text_(other.text_) {}
TPicture& TPicture::operator=(const TPicture& other) {
    // The copy is finished before it is moved in, so a failing copy leaves this picture unchanged.
    if (this != &other) *this = TPicture(other);
    return *this;
}
TPicture::TPicture(TPicture&& other) noexcept = default;
TPicture& TPicture::operator=(TPicture&& other) noexcept = default;

bool TPicture::Empty() const {
    return Image().isNull();
}
int TPicture::Width() const {
    return Image().width();
}
int TPicture::Height() const {
    return Image().height();
}
const QImage& TPicture::Image() const {
    return (images_ ? *images_ : None()).image;
}
void TPicture::ReleasePixmap() {
    if (images_) images_->pixmap = QPixmap();
}
bool TPicture::HasPixmap() const {
    return images_ && !images_->pixmap.isNull();
}

void TPicture::LoadFromData(std::span<const std::uint8_t> data, Kind kind, const String& file) {
    if (String why = ValidateBitmap(data, kind); !why.empty()) throw Exception(why);
    QImage img;
    if (!img.loadFromData(data.data(), static_cast<int>(data.size()), "BMP") || img.isNull())
        throw Exception("picture cannot be decoded");
    if (!images_) images_ = std::make_unique<Images>();
    images_->image = std::move(img);
    images_->pixmap = QPixmap();
    file_ = file;
}

// On the direct path the image refers to the caller's bytes, so they must outlive this picture and
// the copies that share its image.
void TPicture::LoadFromLastingData(std::span<const std::uint8_t> data, Kind kind,
                                   const String& file) {
    if (String why = ValidateBitmap(data, kind); !why.empty()) throw Exception(why);
    const auto width = static_cast<int>(U32(data, 18));
    const auto height = static_cast<std::int32_t>(U32(data, 22));
    const std::uint8_t* pixels = data.data() + U32(data, 10);
    // The bytes can be used in place only as 8-bit rows, stored top down and starting at a 32-bit
    // boundary; the rest is decoded.
    if (kind != Kind::Palette256 || U16(data, 28) != 8 || height > 0 ||
        reinterpret_cast<std::uintptr_t>(pixels) % 4 != 0) {
        LoadFromData(data, kind, file);
        return;
    }
    // Validated: 256 colours after the info header, and every row present.
    QList<QRgb> colours(256);
    const std::size_t table = 14 + U32(data, 14);
    // A table entry is stored as blue, green, red and a fourth byte that is skipped, while qRgb
    // takes red first.
    for (std::size_t i = 0; i < 256; ++i)
        colours[i] = qRgb(data[table + 4 * i + 2], data[table + 4 * i + 1], data[table + 4 * i]);
    // The height is negative here, so -height is the row count. The stride rounds the width up to
    // a multiple of four, 10 to 12.
    QImage img(pixels, width, -height, (width + 3) / 4 * 4, QImage::Format_Indexed8);
    img.setColorTable(colours);
    if (!images_) images_ = std::make_unique<Images>();
    images_->image = std::move(img);
    // Drops the pixmap of the previous image, so that Pixmap makes a new one.
    images_->pixmap = QPixmap();
    file_ = file;
}

const QPixmap& TPicture::Pixmap() const {
    if (!images_) return None().pixmap;
    // Fills the cache although the method is const, since the container lies behind a pointer;
    // ReleasePixmap empties it and the next call rebuilds it.
    if (images_->pixmap.isNull() && !images_->image.isNull())
        images_->pixmap = QPixmap::fromImage(images_->image);
    return images_->pixmap;
}
