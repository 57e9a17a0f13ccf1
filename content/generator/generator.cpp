#include "content/generator/generator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>
#include <functional>

#include "book/page_catalogue.h"
#include "content/generator/drawing.h"
#include "content/generator/palette.h"
#include "content/generator/song.h"
#include "content/generator/texts.h"

namespace contentgen {

namespace {

struct Picture {
    // The size is a promise: generateAll() refuses a drawing whose dimensions differ from it.
    PictureInfo info;
    std::function<QImage()> draw;
    // The words it shows, for pictures that show words; a scan that brings
    // none of its own is known by its title.
    std::function<QString()> text;
    QString title;
};

// `texts` may be null when only the list of pictures is wanted.
QList<Picture> pictures(const Texts* texts) {
    QList<Picture> out;
    auto add = [&out](const QString& name, int w, int h, std::function<QImage()> draw,
                      bool icon = false) {
        out.append({{name, w, h, icon}, std::move(draw), {}, {}});
    };
    // Attaches to the row added last, so it must directly follow the add() it belongs to.
    auto words = [&out](std::function<QString()> text, const QString& title) {
        out.back().text = std::move(text);
        out.back().title = title;
    };
    for (const catalogue::SectionInfo& section : catalogue::kSections) {
        for (const catalogue::Page& page : section.pages) {
            const QString name = pageName(section, page);
            // The verses are copied out here and captured by value, so the rows don't depend on
            // `texts` after this call. A page without an entry gets an empty list, which
            // textsMatch() rejects before anything is drawn.
            const QStringList verses = texts ? texts->value(name) : QStringList();
            // `section` and `page` are captured by reference and must therefore refer to the
            // catalogue's own elements, not to loop copies that would be gone when the function
            // runs.
            add(name, catalogue::kPageWidth, catalogue::pageHeight(section.section, page.slot),
                [&section, &page, name, verses] { return drawPage(section, page, name, verses); });
            words([&section, &page, verses] { return pageText(section, page, verses); },
                  displayTitle(section, page).simplified());
        }
    }
    const std::pair<const char*, QRgb> emblems[] = {{"black", ink::kBlack},
                                                    {"gray", ink::kGray},
                                                    {"silver", ink::kSilver},
                                                    {"white", ink::kWhite}};
    for (const auto& [colour, ground] : emblems)
        add(QStringLiteral("emblem-%1.bmp").arg(QLatin1String(colour)), 32, 32,
            [ground] { return drawEmblem(ground); });
    add(QStringLiteral("cover.bmp"), 197, 267, drawCover);
    words(coverText, QStringLiteral("별무리 정원 - 버슬 시집"));
    add(QStringLiteral("slide.bmp"), 32, 32, drawSlide);
    const std::pair<const char*, Glyph> glyphs[] = {{"open", Glyph::Open},
                                                    {"close", Glyph::Close},
                                                    {"player-open", Glyph::PlayerOpen},
                                                    {"player-cancel", Glyph::PlayerCancel},
                                                    {"player-close", Glyph::PlayerClose}};
    for (const auto& [glyphName, glyph] : glyphs)
        add(QStringLiteral("glyph-%1.bmp").arg(QLatin1String(glyphName)), 32, 32,
            [glyph] { return drawGlyph(glyph); });
    add(QStringLiteral("help.bmp"), 425, 398, drawHelp);
    words(helpText, QStringLiteral("도움말"));
    add(QStringLiteral("dedication.bmp"), 425, 400, drawDedication);
    words(dedicationText, QStringLiteral("헌사"));
    add(QStringLiteral("dedication-small.bmp"), 95, 40, drawDedicationSmall);
    add(QStringLiteral("dedication-hidden.bmp"), 320, 320, drawDedicationHidden);
    const std::pair<const char*, Icon> icons[] = {
        {"book", Icon::Book}, {"dedication", Icon::Dedication}, {"player", Icon::Player}};
    for (const auto& [iconName, icon] : icons)
        add(
            QStringLiteral("icon-%1.bmp").arg(QLatin1String(iconName)), 32, 32,
            [icon] { return drawIcon(icon); }, true);
    return out;
}

// A 256-colour picture as a file: the ordinary layout every reader opens
// alike, bottom row first, the pixels right after the colour table. For
// the program's own resource, `lasting`: top row first, two bytes before
// the pixels so that each row starts on a 4-byte boundary, which the
// program uses where it lies without decoding it into a copy
// (TPicture::LoadFromLastingData, which gives what that saves). Some
// readers skip such a gap or take the rows upside down: that layout stays
// inside the program.
QByteArray bmp256(const QImage& indexed, bool lasting) {
    const int stride = (indexed.width() + 3) / 4 * 4;
    const int offset = 14 + 40 + 256 * 4 + (lasting ? 2 : 0);
    QByteArray d;
    const auto u16 = [&d](quint32 v) { d.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&u16](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    d.append("BM");
    u32(quint32(offset + stride * indexed.height()));
    u32(0);
    u32(offset);
    u32(40);
    u32(quint32(indexed.width()));
    // Negative: the first row is the top one.
    u32(lasting ? quint32(-indexed.height()) : quint32(indexed.height()));
    u16(1);
    u16(8);
    u32(0);  // uncompressed
    u32(quint32(stride * indexed.height()));
    u32(2835);  // 72 dpi, as Qt writes
    u32(2835);
    u32(256);
    u32(0);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = indexed.color(i);
        d.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    if (lasting) d.append(2, '\0');
    for (int row = 0; row < indexed.height(); ++row) {
        const int y = lasting ? row : indexed.height() - 1 - row;
        d.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), indexed.width());
        d.append(stride - indexed.width(), '\0');
    }
    return d;
}

// The picture as a file and as the program keeps it.
bool encodeBmp(const QImage& drawn, bool icon, QByteArray* file, QByteArray* kept) {
    QImage indexed = toIndexed(drawn, icon ? basePalette() : sharedPalette());
    // Qt writes as many table entries as the image has colours, and drops to
    // 4 bits per pixel at 16 or fewer: the table size decides the format.
    indexed.setColorCount(icon ? 16 : 256);
    if (!icon) {
        *file = bmp256(indexed, false);
        *kept = bmp256(indexed, true);
        return true;
    }
    QBuffer buffer(file);
    buffer.open(QIODevice::WriteOnly);
    if (!indexed.save(&buffer, "BMP")) return false;
    *kept = *file;
    return true;
}

// The pictures lie one after the other in their own resource, each after a
// 4-byte length: files of whole 4-byte words keep every one aligned as its
// first. A BMP reader ignores what follows the pixels.
void padToWords(QByteArray* bytes) {
    // The outer remainder turns 4 into 0 for sizes that already fit: 630 bytes get 2 more, 632 get
    // none. Output of topDownBmp() is already whole words, so this matters for icons and scans.
    bytes->append((4 - bytes->size() % 4) % 4, '\0');
}

// Leaves an unchanged file alone so its timestamp does not trigger rebuilds.
bool writeIfChanged(const QString& path, const QByteArray& bytes, QString* error) {
    QFile existing(path);
    // The size test spares reading a file that must differ. A missing file also reports size 0,
    // but then the open fails and even empty contents get written.
    if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) &&
        existing.readAll() == bytes)
        return true;
    // Closed before the replacement, since Windows may refuse to replace a file that is still
    // open.
    existing.close();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the previous file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Where the copy of a picture that the program keeps lies in the output
// folder: not a picture file of its own for other programs to open.
QString keptName(const QString& pictureName) {
    return QStringLiteral("kept/") + pictureName + QStringLiteral(".kept");
}

// The pictures' collection (`texts` false) or their words'.
QByteArray qrcText(const QDir& out, const QList<Picture>& all, bool texts) {
    QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    auto entry = [&](const QString& name) {
        const QString path = QDir::cleanPath(out.absoluteFilePath(texts ? name : keptName(name)));
        text += QStringLiteral("    <file alias=\"pictures/%1\">%2</file>\n")
                    .arg(name.toHtmlEscaped(), path.toHtmlEscaped())
                    .toUtf8();
    };
    for (const Picture& picture : all) {
        if (!texts) entry(picture.info.name);
        if (texts && picture.text) entry(textFileName(picture.info.name));
    }
    text += "</qresource>\n</RCC>\n";
    return text;
}

// Every page has its verses, and every verse belongs to a page.
bool textsMatch(const Texts& texts, const QString& path, QString* error) {
    QSet<QString> pages;
    for (const catalogue::SectionInfo& section : catalogue::kSections)
        for (const catalogue::Page& page : section.pages) pages.insert(pageName(section, page));
    for (const QString& name : pages) {
        // value() yields an empty list for an unknown name, so a missing page and one listed
        // without verses fail alike.
        if (texts.value(name).isEmpty()) {
            *error = QStringLiteral("%1 has no verses for %2").arg(path, name);
            return false;
        }
    }
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (!pages.contains(it.key())) {
            *error = QStringLiteral("%1 has verses for %2, which is no page").arg(path, it.key());
            return false;
        }
    }
    return true;
}

bool fontsPresent(QString* error) {
    // The font database needs a QGuiApplication, so this comes before the query; a plain
    // QCoreApplication fails the cast too.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        *error = QStringLiteral("the generator needs a QGuiApplication to render text");
        return false;
    }
    const QStringList families = QFontDatabase::families();
    // Qt silently substitutes another family for a missing one, which would change the drawn pages
    // without any error.
    for (const QString& family : {kSerifFamily, kSansFamily}) {
        if (!families.contains(family)) {
            *error =
                QStringLiteral("font %1 is not installed (Debian package fonts-nanum)").arg(family);
            return false;
        }
    }
    return true;
}

}  // namespace

QString textsQrcPath(const QString& qrcPath) {
    const QFileInfo qrc(qrcPath);
    // The companion sits beside the main collection: "pictures.qrc" gives "pictures-texts.qrc", as
    // an absolute path.
    return qrc.absoluteDir().filePath(qrc.completeBaseName() + QStringLiteral("-texts.qrc"));
}

QString textFileName(const QString& pictureName) {
    // Only the last suffix is replaced, so "emblem-black.bmp" gives "emblem-black.txt".
    return QFileInfo(pictureName).completeBaseName() + QStringLiteral(".txt");
}

QList<PictureInfo> pictureList() {
    QList<PictureInfo> out;
    for (const Picture& picture : pictures(nullptr)) out.append(picture.info);
    return out;
}

bool generateAll(const QString& outDir, const QString& overridesDir, const QString& textsPath,
                 const QString& qrcPath, QString* error) {
    QString ignored;
    if (!error) error = &ignored;
    if (!fontsPresent(error)) return false;
    const QDir out(outDir);
    if (!out.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create %1").arg(outDir);
        return false;
    }
    Texts texts;
    if (!readTexts(textsPath, &texts, error)) return false;
    const QList<Picture> all = pictures(&texts);
    if (!textsMatch(texts, textsPath, error)) return false;
    for (const Picture& picture : all) {
        QByteArray bytes, kept;
        const QString override =
            overridesDir.isEmpty() ? QString() : QDir(overridesDir).filePath(picture.info.name);
        const bool scanned = !override.isEmpty() && QFileInfo(override).isFile();
        if (picture.text) {
            QByteArray words = picture.text().toUtf8();
            if (scanned) {
                QFile own(QDir(overridesDir).filePath(textFileName(picture.info.name)));
                words = own.open(QIODevice::ReadOnly) ? own.readAll() : picture.title.toUtf8();
            }
            if (!writeIfChanged(out.filePath(textFileName(picture.info.name)), words, error))
                return false;
        }
        if (scanned) {
            QFile scan(override);
            if (!scan.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("cannot read %1: %2").arg(override, scan.errorString());
                return false;
            }
            bytes = scan.readAll();
            kept = bytes;
        } else {
            const QImage drawn = picture.draw();
            if (drawn.size() != QSize(picture.info.width, picture.info.height) ||
                !encodeBmp(drawn, picture.info.icon, &bytes, &kept)) {
                *error = QStringLiteral("cannot draw %1").arg(picture.info.name);
                return false;
            }
        }
        padToWords(&kept);
        if (!writeIfChanged(out.filePath(picture.info.name), bytes, error) ||
            !out.mkpath(QStringLiteral("kept")) ||
            !writeIfChanged(out.filePath(keptName(picture.info.name)), kept, error))
            return false;
    }

    const std::vector<std::uint8_t> song = titleSongWav();
    if (!writeIfChanged(
            out.filePath(kSongName),
            QByteArray(reinterpret_cast<const char*>(song.data()), qsizetype(song.size())), error))
        return false;

    const QFileInfo qrc(qrcPath);
    if (!qrc.absoluteDir().mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create the folder of %1").arg(qrcPath);
        return false;
    }
    return writeIfChanged(qrcPath, qrcText(out, all, false), error) &&
           writeIfChanged(textsQrcPath(qrcPath), qrcText(out, all, true), error);
}

}  // namespace contentgen
