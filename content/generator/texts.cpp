/*
 * Turns the sectioned verse file into a map and builds page picture names and their spoken text.
 * The parser walks the lines once, filing each under the latest header. The two page helpers work
 * from catalogue entries alone and touch no file.
 */
#include "content/generator/texts.h"

#include <QFile>

#include "content/generator/drawing.h"

namespace contentgen {

// When the file cannot be opened, *texts is left as it was; a duplicate header leaves it partly
// filled.
bool readTexts(const QString& path, Texts* texts, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    texts->clear();
    QString current;
    int number = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++number;
        const QString line = QString::fromUtf8(raw).trimmed();
        // Trimming comes first, so indentation and a carriage return cannot hide a header.
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2);
            if (texts->contains(current)) {
                *error =
                    QStringLiteral("%1:%2: %3 appears twice").arg(path).arg(number).arg(current);
                return false;
            }
            (*texts)[current];
            continue;
        }
        if (!current.isEmpty()) (*texts)[current].append(line);
    }
    // Blank edges go, including the empty piece after a final newline; inner blanks stay as stanza
    // breaks.
    for (QStringList& lines : *texts) {
        while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        while (!lines.isEmpty() && lines.front().isEmpty()) lines.removeFirst();
    }
    return true;
}

QString pageName(const catalogue::SectionInfo& section, const catalogue::Page& page) {
    const QString stem =
        QString::fromUtf8(section.pictureStem.data(), qsizetype(section.pictureStem.size()));
    // Page 7 of stem "x" gives "x-07.bmp"; three digits are kept whole.
    return QStringLiteral("%1-%2.bmp").arg(stem).arg(page.number, 2, 10, QLatin1Char('0'));
}

QString pageText(const catalogue::SectionInfo& section, const catalogue::Page& page,
                 const QStringList& verses) {
    return displayTitle(section, page).simplified() + '\n' +
           sectionLabel(section, page).simplified() + "\n\n" + verses.join('\n');
}

}  // namespace contentgen
