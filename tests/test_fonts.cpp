// Korean without empty boxes: every family the layouts name is mapped to an
// installed face, and every caption they hold renders with real glyphs.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/layout/layout.h"
#include "platform/widgets/font.h"
#include "support/test_main.h"

namespace {

struct Text {
    QString where;  // file:line
    TFont font;
    QString text;
};

struct Scan {
    std::map<QString, std::vector<Text>> texts;  // by layout file
    std::set<String> families;                   // every family named, and the default
};

// A control draws in its parent's font, changed by the Font properties it
// sets itself, as the loader does.
void Collect(const LayoutNode& node, TFont font, const QString& file, Scan& scan) {
    std::vector<Text>& out = scan.texts[file];
    scan.families.insert(font.Name);
    for (const LayoutProperty& p : node.properties) {
        if (p.name == "Font.Name") scan.families.insert(font.Name = p.value.text);
        if (p.name == "Font.Height") font.Height = static_cast<int>(p.value.number);
        if (p.name == "Font.Style") {
            // Bold and italic may pick other files of the family.
            font.Style = 0;
            for (const String& s : p.value.items)
                font.Style |= s == "fsBold" ? fsBold : s == "fsItalic" ? fsItalic : 0;
        }
    }
    for (const LayoutProperty& p : node.properties) {
        const QString where = QString("%1:%2").arg(file).arg(p.line);
        if (p.name == "Caption") {
            QString caption = QString::fromStdString(p.value.text);
            // A menu's mnemonic marker is not drawn.
            caption.replace(QRegularExpression("&(.)"), "\\1");
            out.push_back({where, font, caption});
        } else if (p.name == "Items.Strings") {
            for (const String& item : p.value.items)
                out.push_back({where, font, QString::fromStdString(item)});
        }
    }
    for (const LayoutNode& child : node.children) Collect(child, font, file, scan);
}

Scan ScanLayouts() {
    Scan scan;
    for (const QString& name : QDir(":/layouts").entryList({"*.layout"}, QDir::Files)) {
        QFile f(":/layouts/" + name);
        if (!f.open(QIODevice::ReadOnly)) continue;
        Collect(ParseLayout(f.readAll().toStdString(), name.toStdString()), TFont{}, name, scan);
    }
    return scan;
}

bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F);
}
bool IsKoreanFamily(const String& name) {
    const QString n = QString::fromStdString(name);
    return std::any_of(n.begin(), n.end(), [](QChar c) { return IsHangul(c.unicode()); });
}

QString Describe(const Text& t, char32_t c) {
    return QString("%1 '%2' in %3: U+%4 '%5'")
        .arg(t.where, t.text, QString::fromStdString(t.font.Name))
        .arg(uint(c), 4, 16, QChar('0'))
        .arg(QString::fromUcs4(&c, 1));
}

}  // namespace

class TestFonts : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        InstallFontSubstitutions();
        QVERIFY(!QDir(":/layouts").entryList({"*.layout"}).isEmpty());
    }

    // The face a family resolves to is one the mapping chose, not whatever
    // the system falls back to for an unknown name.
    void everyFamilyIsMapped_data() {
        QTest::addColumn<QString>("family");
        for (const String& name : ScanLayouts().families)
            QTest::newRow(name.c_str()) << QString::fromStdString(name);
    }
    void everyFamilyIsMapped() {
        QFETCH(QString, family);
        TFont f;
        f.Name = family.toStdString();
        const QFont q = ToQFont(f);
        const QString face = QRawFont::fromFont(q).familyName();
        const QStringList chosen = QFont::substitutes(family);
        QVERIFY2(!chosen.isEmpty(), "no mapping");
        QVERIFY2(
            std::any_of(chosen.begin(), chosen.end(),
                        [&](const QString& c) { return face.startsWith(c, Qt::CaseInsensitive); }),
            qPrintable(face + " is not among " + chosen.join(", ")));
        if (IsKoreanFamily(f.Name)) {
            QVERIFY2(QRawFont::fromFont(q).supportsCharacter(U'별'),
                     qPrintable(face + " has no Hangul"));
        }
    }

    // Every character of every caption and list item has a glyph in the face
    // it is drawn in or one of its fallbacks; Korean families draw Hangul in
    // their own face, not in a fallback.
    void everyCaptionRenders_data() {
        QTest::addColumn<QString>("file");
        for (const auto& [file, texts] : ScanLayouts().texts)
            QTest::newRow(qPrintable(file)) << file;
    }
    void everyCaptionRenders() {
        QFETCH(QString, file);
        const std::vector<Text> texts = ScanLayouts().texts[file];
        QVERIFY(!texts.empty());
        for (const Text& t : texts) {
            const QFont q = ToQFont(t.font);
            const QFontMetrics metrics(q);
            const QRawFont face = QRawFont::fromFont(q);
            for (char32_t c : t.text.toUcs4()) {
                if (c < 0x20) continue;
                QVERIFY2(metrics.inFontUcs4(c), qPrintable("no glyph: " + Describe(t, c)));
                if (IsKoreanFamily(t.font.Name) && IsHangul(c))
                    QVERIFY2(face.supportsCharacter(c),
                             qPrintable(face.familyName() + " lacks " + Describe(t, c)));
            }
            // Laid out as drawn: no run falls to the missing-glyph box.
            QTextLayout layout(t.text, q);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                QVERIFY2(run.rawFont().isValid(), qPrintable(t.where + " '" + t.text + "'"));
                const QList<quint32> glyphs = run.glyphIndexes();
                QVERIFY2(!glyphs.contains(0), qPrintable(run.rawFont().familyName() + ": " +
                                                         t.where + " '" + t.text + "'"));
            }
        }
    }
};

BOOK_TEST_MAIN(TestFonts)
#include "test_fonts.moc"
