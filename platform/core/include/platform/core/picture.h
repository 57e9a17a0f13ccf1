#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/types.h"

class QImage;
class QPixmap;

// A device-independent bitmap as the book stores it: uncompressed, with its
// own colour table. Kept decoded as an indexed image; converted for the
// screen only when first painted, since most pages are never on view.
class TPicture {
  public:
    enum class Kind { Palette256, Icon16 };

    TPicture();
    ~TPicture();
    TPicture(const TPicture& other);
    TPicture& operator=(const TPicture& other);
    TPicture(TPicture&& other) noexcept;
    TPicture& operator=(TPicture&& other) noexcept;

    bool Empty() const;
    int Width() const;
    int Height() const;
    // Lets the screen copy go; the next PixmapOf (toolkit_picture.h)
    // converts again.
    void ReleasePixmap();
    bool HasPixmap() const;
    const String& FileName() const { return file_; }
    // The words the picture shows, from the text file of the same name
    // beside it; empty when there is none.
    const String& Text() const { return text_; }
    void SetText(const String& text) { text_ = text; }

    // Throws Exception with the reason when the data is not a bitmap of the kind.
    void LoadFromData(std::span<const std::uint8_t> data, Kind kind, const String& file);
    // The same for data that lasts as long as the program (embedded in it).
    // An 8-bit picture stored top-down with its rows on 4-byte boundaries is
    // used where it lies, without a copy; the content generator stores them
    // so (bmp256, padToWords) in a resource of their own. Same-run A/B
    // against decoding every picture into a copy: 18.9 MB less resident
    // after start-up, the main window's first paint 7 ms sooner (paired
    // medians of 82 alternated starts, scripts/bench's watcher).
    void LoadFromLastingData(std::span<const std::uint8_t> data, Kind kind, const String& file);

  private:
    // The toolkit's images are the platform's own (toolkit_picture.h).
    friend struct TPictureImages;
    const QImage& Image() const;
    const QPixmap& Pixmap() const;
    struct Images;
    // What a moved-from picture shows: nothing.
    static const Images& None();
    // Never null but after a move.
    std::unique_ptr<Images> images_;
    String file_;
    String text_;
};

// Checks the headers of a BMP file. Returns an empty string when they
// describe an uncompressed bitmap of the kind whose pixels are all present,
// else the reason.
String ValidateBitmap(std::span<const std::uint8_t> data, TPicture::Kind kind);
