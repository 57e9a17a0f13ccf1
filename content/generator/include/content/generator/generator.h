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

// The file beside a picture that holds the words it shows: "help.txt".
QString textFileName(const QString& pictureName);

// Needs a QGuiApplication (fonts). Files whose bytes would not change are left
// untouched. A picture found in `overridesDir` (may be empty) is copied as is
// (padded to whole 4-byte words), with the text file of the same name beside
// it, or else its title, as its words. The pages' verses come from
// `textsPath`. `qrcPath` lists the pictures alone, for a resource of their
// own; textsQrcPath(qrcPath) lists their words.
QString textsQrcPath(const QString& qrcPath);
bool generateAll(const QString& outDir, const QString& overridesDir, const QString& textsPath,
                 const QString& qrcPath, QString* error);

}  // namespace contentgen
