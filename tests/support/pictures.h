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

// A 4-bit, 16-colour picture as the book stores its icons (the toolkit
// writes no such BMP): every pixel has colour index (x + y) % 16, whose
// palette entry i is (16 * i, 0, 255 - 16 * i).
inline bool SaveSixteenColourBmp(int w, int h, const QString& path) {
    const int stride = (w * 4 + 31) / 32 * 4;
    const int offset = 14 + 40 + 16 * 4;
    QByteArray d;
    const auto u16 = [&d](int v) { d.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&u16](int v) {
        u16(v & 0xFFFF);
        u16((v >> 16) & 0xFFFF);
    };
    d.append("BM");
    u32(offset + stride * h);
    u32(0);
    u32(offset);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(4);
    for (int i = 0; i < 6; ++i) u32(0);  // uncompressed; sizes and colour counts left to the reader
    for (int i = 0; i < 16; ++i)
        d.append(char(255 - 16 * i)).append('\0').append(char(16 * i)).append('\0');
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x)
            row[x / 2] = char(row[x / 2] | (((x + y) % 16) << (x % 2 ? 0 : 4)));
        d.append(row);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(d) == d.size();
}
