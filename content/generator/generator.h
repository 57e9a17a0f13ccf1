#pragma once

// Draws every picture of the book and its title song into a folder, and writes
// the resource collection that compiles the pictures into the program.

#include <QList>
#include <QString>

namespace contentgen {

struct PictureInfo {
    QString name;
    int width;
    int height;
    bool icon;  // 16-colour, 4 bits per pixel; every other picture is 256-colour
};

// Every picture, in the order they are written.
QList<PictureInfo> pictureList();

inline const QString kSongName = QStringLiteral("rovtak.wav");

// Needs a QGuiApplication (fonts). Files whose bytes would not change are left
// untouched. A picture found in `overridesDir` (may be empty) is copied as is.
bool generateAll(const QString& outDir, const QString& overridesDir, const QString& qrcPath,
                 QString* error);

}  // namespace contentgen
