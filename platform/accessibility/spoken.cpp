#include "platform/accessibility/spoken.h"

#include <QStringList>

namespace {

// Read out by name, whether between words or not: a pause in their place.
bool Separator(QChar c) {
    static const QString separators =
        QStringLiteral("\u00b7\u2022\u2023\u2043\u2013\u2014\u2015|/\\:;~_");
    return separators.contains(c);
}

// Read out by name: between words a pause, next to a word (brackets and
// quotation marks round it) nothing.
bool Mark(QChar c) {
    static const QString marks = QStringLiteral(
        "-*#=^`\"'()[]{}<>"
        "\u2018\u2019\u201a\u201c\u201d\u201e\u00ab\u00bb\u3008\u3009\u300a\u300b");
    return marks.contains(c);
}

QString OneLine(const QString& line) {
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const bool spaceBefore = i == 0 || line[i - 1].isSpace();
        const bool spaceAfter = i + 1 == line.size() || line[i + 1].isSpace();
        if (Separator(c) || (Mark(c) && spaceBefore && spaceAfter))
            out += QStringLiteral(", ");
        else if (Mark(c))
            continue;
        else
            out += c;
    }
    // One blank between words, a comma straight after its word, no comma
    // twice, none at either end.
    QStringList words = out.simplified().split(' ', Qt::SkipEmptyParts);
    QString joined;
    for (const QString& w : words) {
        if (w == QStringLiteral(",")) {
            if (!joined.isEmpty() && !joined.endsWith(',')) joined += ',';
            continue;
        }
        if (!joined.isEmpty()) joined += ' ';
        joined += w;
    }
    while (joined.endsWith(',')) joined.chop(1);
    while (joined.startsWith(',')) joined = joined.mid(1).trimmed();
    joined.replace(QStringLiteral(",,"), QStringLiteral(","));
    return joined;
}

}  // namespace

QString SpokenName(const QString& name) {
    return OneLine(QString(name).replace('\n', ' '));
}

QString SpokenText(const QString& text) {
    QStringList lines;
    for (const QString& raw : text.split('\n')) {
        QString line = OneLine(raw);
        static const QString ends = QStringLiteral(".!?,\u2026");
        if (!line.isEmpty() && !ends.contains(line.back())) line += '.';
        lines << line;
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    while (!lines.isEmpty() && lines.front().isEmpty()) lines.removeFirst();
    return lines.join('\n');
}
