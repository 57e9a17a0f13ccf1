#include "platform/core/picture.h"

#include <QImage>
#include <QPixmap>
#include <cstring>
#include <mutex>

namespace {

std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t(d[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

}  // namespace

String ValidateBitmap(std::span<const std::uint8_t> d, TPicture::Kind kind) {
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return "not a BMP file";
    const std::uint32_t offBits = U32(d, 10);
    const std::uint32_t infoSize = U32(d, 14);
    if (infoSize < 40 || 14 + std::uint64_t(infoSize) > d.size()) return "unsupported BMP header";
    const auto width = static_cast<std::int32_t>(U32(d, 18));
    const auto height = static_cast<std::int32_t>(U32(d, 22));
    const std::uint16_t planes = U16(d, 26);
    const std::uint16_t bits = U16(d, 28);
    const std::uint32_t compression = U32(d, 30);
    const std::uint32_t clrUsed = U32(d, 46);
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
    const std::uint32_t colors = clrUsed ? clrUsed : maxColors;
    if (kind == TPicture::Kind::Palette256 && colors != 256)
        return "picture has " + std::to_string(colors) + " colours, expected 256";
    if (14 + std::uint64_t(infoSize) + 4ull * colors > offBits)
        return "colour table overlaps pixels";
    const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    const std::uint64_t rows = height < 0 ? -std::int64_t(height) : height;
    if (offBits + stride * rows > d.size()) return "picture data is truncated";
    return {};
}

struct TPicture::Images {
    QImage image;
    QPixmap pixmap;  // made from the image when first asked for
    // Lasting data not decoded yet, and the size its headers give.
    std::span<const std::uint8_t> undecoded;
    int width = 0, height = 0;
};

namespace {
// Decoding on first use may happen on any thread (a print job's, say).
std::mutex& DecodeLock() {
    static std::mutex lock;
    return lock;
}

QImage Decode(std::span<const std::uint8_t> data) {
    QImage img;
    if (!img.loadFromData(data.data(), static_cast<int>(data.size()), "BMP")) return {};
    return img;
}
}  // namespace

const TPicture::Images& TPicture::None() {
    static const Images none;
    return none;
}

TPicture::TPicture() : images_(std::make_unique<Images>()) {}
TPicture::~TPicture() = default;
TPicture::TPicture(const TPicture& other) : file_(other.file_), text_(other.text_) {
    const std::lock_guard<std::mutex> hold(DecodeLock());
    images_ = std::make_unique<Images>(other.images_ ? *other.images_ : None());
}
TPicture& TPicture::operator=(const TPicture& other) {
    if (this != &other) *this = TPicture(other);
    return *this;
}
TPicture::TPicture(TPicture&& other) noexcept = default;
TPicture& TPicture::operator=(TPicture&& other) noexcept = default;

bool TPicture::Empty() const {
    return Width() == 0;
}
int TPicture::Width() const {
    return images_ ? images_->width : 0;
}
int TPicture::Height() const {
    return images_ ? images_->height : 0;
}
const QImage& TPicture::Image() const {
    if (!images_) return None().image;
    const std::lock_guard<std::mutex> hold(DecodeLock());
    if (!images_->undecoded.empty()) {
        images_->image = Decode(images_->undecoded);
        images_->undecoded = {};
        // Checked headers make a failure here unlikely; it shows nothing.
        if (images_->image.isNull()) images_->width = images_->height = 0;
    }
    return images_->image;
}
void TPicture::ReleasePixmap() {
    if (images_) images_->pixmap = QPixmap();
}
bool TPicture::Decoded() const {
    const std::lock_guard<std::mutex> hold(DecodeLock());
    return !images_ || images_->undecoded.empty();
}
bool TPicture::HasPixmap() const {
    return images_ && !images_->pixmap.isNull();
}

void TPicture::LoadFromData(std::span<const std::uint8_t> data, Kind kind, const String& file) {
    if (String why = ValidateBitmap(data, kind); !why.empty()) throw Exception(why);
    QImage img = Decode(data);
    if (img.isNull()) throw Exception("picture cannot be decoded");
    images_ = std::make_unique<Images>();
    images_->width = img.width();
    images_->height = img.height();
    images_->image = std::move(img);
    file_ = file;
}

void TPicture::LoadFromLastingData(std::span<const std::uint8_t> data, Kind kind,
                                   const String& file) {
    if (String why = ValidateBitmap(data, kind); !why.empty()) throw Exception(why);
    images_ = std::make_unique<Images>();
    images_->undecoded = data;
    images_->width = static_cast<int>(U32(data, 18));
    const auto height = static_cast<std::int32_t>(U32(data, 22));
    images_->height = height < 0 ? -height : height;
    file_ = file;
}

const QPixmap& TPicture::Pixmap() const {
    if (!images_) return None().pixmap;
    if (images_->pixmap.isNull() && !Image().isNull())
        images_->pixmap = QPixmap::fromImage(images_->image);
    return images_->pixmap;
}
