#pragma once

// What the fuzz targets and the regression test hold the picture reader to.
// The check returns an empty string when the input was handled as promised,
// else what went wrong.

#include <QImage>
#include <QPixmap>
#include <span>

#include "platform/core/picture.h"
#include "platform/core/toolkit_picture.h"

namespace fuzz {

// A picture is refused with a reason or decoded to exactly what its header
// declares; decoding never accepts what validation refused.
inline String PictureFault(std::span<const std::uint8_t> bytes) {
    const auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                         std::uint32_t(bytes[at + 3]) << 24);
    };
    for (const auto kind : {TPicture::Kind::Palette256, TPicture::Kind::Icon16}) {
        const String refused = ValidateBitmap(bytes, kind);
        TPicture picture;
        try {
            picture.LoadFromData(bytes, kind, "fuzz.bmp");
        } catch (const Exception& e) {
            if (e.Message().empty()) return "refused without a reason";
            if (!picture.Empty()) return "a refused picture kept an image";
            continue;
        }
        if (!refused.empty()) return "decoded what validation refused: " + refused;
        const int height = i32(22);
        if (picture.Width() != i32(18) || picture.Height() != (height < 0 ? -height : height))
            return "decoded size differs from the header";
        if (ImageOf(picture).colorCount() > (kind == TPicture::Kind::Palette256 ? 256 : 16))
            return "more colours than the kind allows";
        if (PixmapOf(picture).isNull()) return "no pixmap for a decoded picture";
    }
    return {};
}

}  // namespace fuzz
