#pragma once

#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <span>

#include "platform/core/types.h"

// A device-independent bitmap as the book stores it: uncompressed, with its
// own colour table. Kept decoded as an indexed image; converted for the
// screen only when first painted, since most pages are never on view.
class TPicture {
  public:
    enum class Kind { Palette256, Icon16 };

    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    const QPixmap& Pixmap() const;
    // Lets the screen copy go; the next Pixmap() converts again.
    void ReleasePixmap() { pixmap_ = QPixmap(); }
    bool HasPixmap() const { return !pixmap_.isNull(); }
    const String& FileName() const { return file_; }
    // The words the picture shows, from the text file of the same name
    // beside it; empty when there is none.
    const String& Text() const { return text_; }
    void SetText(const String& text) { text_ = text; }

    // Throws Exception with the reason when the data is not a bitmap of the kind.
    void LoadFromData(std::span<const std::uint8_t> data, Kind kind, const String& file);

  private:
    QImage image_;
    mutable QPixmap pixmap_;
    String file_;
    String text_;
};

// Checks the headers of a BMP file. Returns an empty string when they
// describe an uncompressed bitmap of the kind whose pixels are all present,
// else the reason.
String ValidateBitmap(std::span<const std::uint8_t> data, TPicture::Kind kind);
