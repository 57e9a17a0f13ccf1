#pragma once

// Small bitmaps made by the tests, in the format the book stores.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// An 8-bit, 256-colour picture whose column x has colour index x % 256, and
// whose palette entry i is (i, 255 - i, 7).
inline QImage ColumnPicture(int w, int h) {
    QImage img(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i) table[i] = qRgb(i, 255 - i, 7);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, (x + 7 * y) % 256);
    return img;
}

inline QRgb ColumnPictureColor(int x, int y) {
    const int i = (x + 7 * y) % 256;
    return qRgb(i, 255 - i, 7);
}

inline bool SaveBmp(const QImage& img, const QString& path) {
    return img.save(path, "BMP");
}
