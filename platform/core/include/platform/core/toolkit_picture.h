#pragma once

// The toolkit's images of a picture, for the platform's painting (and tests,
// through platform/testing); the layers above see its size and words alone.

#include <QImage>
#include <QPixmap>

#include "platform/core/picture.h"

struct TPictureImages {
    static const QImage& Image(const TPicture& picture) { return picture.Image(); }
    static const QPixmap& Pixmap(const TPicture& picture) { return picture.Pixmap(); }
};

// As decoded.
inline const QImage& ImageOf(const TPicture& picture) {
    return TPictureImages::Image(picture);
}
// For the screen: converted at the first call after loading or
// ReleasePixmap, and kept.
inline const QPixmap& PixmapOf(const TPicture& picture) {
    return TPictureImages::Pixmap(picture);
}
