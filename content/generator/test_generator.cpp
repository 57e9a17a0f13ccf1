/*
 * Runs the real generator once into a temporary folder, then checks what it left there: BMP
 * headers and pixels, the song's samples, the two resource lists and the text files of words. The
 * first slot fills the shared folder and list paths, and the later slots read them, so that first
 * run has to succeed. Tests that need other inputs, such as changed verses or scanned pictures,
 * call the generator again with a folder of their own and compare against the shared one. Many
 * tests pair a slot with a "_data" slot, whose rows Qt Test feeds through it one at a time.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

#include "book/page_catalogue.h"
#include "content/generator/generator.h"
#include "content/generator/palette.h"

using contentgen::PictureInfo;

// The macro has to expand to a quoted string literal, because QStringLiteral builds the string at
// compile time.
const QString kTexts = QStringLiteral(BOOK_TEXTS_FILE);

namespace {

// A file that cannot be opened comes back as an empty array, the same as an empty file; parseBmp
// then returns its defaults.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads four bytes, lowest first, from an offset that need not be aligned: 28 00 00 00 gives 40.
// There is no bounds check, so the caller must know that at + 4 bytes exist.
quint32 u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
quint16 u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

// The defaults are also the answer for a file that is no BMP: width 0 and compression -1 match no
// real picture, so the caller's comparisons fail.
struct BmpHeader {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int compression = -1;
    int coloursUsed = 0;
    int tableEntries = 0;
};

// Accepts only the 14-byte file header followed by the 40-byte info header, 54 bytes in all;
// anything shorter or of another kind returns the defaults. The size test comes first, so the
// fixed offsets below stay inside the data.
BmpHeader parseBmp(const QByteArray& b) {
    BmpHeader h;
    if (b.size() < 54 || !b.startsWith("BM") || u32(b, 14) != 40) return h;
    h.width = int(u32(b, 18));
    // The height is stored signed, and a negative one means the rows run from the top down. The
    // sign is dropped here, so a caller who cares about row order reads offset 22 itself.
    h.height = std::abs(int(u32(b, 22)));
    h.bitsPerPixel = u16(b, 28);
    h.compression = int(u32(b, 30));
    h.coloursUsed = int(u32(b, 46));
    // Derived from where the pixels start, with four bytes per colour: an offset of 1078 gives
    // (1078 - 54) / 4 = 256 entries, and 118 gives 16.
    h.tableEntries = int(u32(b, 10) - 54) / 4;
    return h;
}

// Tells pages from the other pictures by prefix alone, so a new picture that is not a page must
// not start with either word. listHasEveryCataloguePage checks the count of such names against the
// catalogue.
bool isPage(const QString& name) {
    return name.startsWith(QLatin1String("part")) || name.startsWith(QLatin1String("letters"));
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared.
// Because the class lives in a .cpp file, its generated .moc has to be included at the end.
class TestGenerator : public QObject {
    Q_OBJECT

  private:
    // The folder is deleted with everything in it when this object goes, so the two paths below
    // are valid only as long as the test object lives.
    QTemporaryDir work_;
    // The reference output, drawn without any overrides. Only rerunIsIdenticalAndKeepsTimestamps
    // touches it again, and it does so with the same inputs.
    QString out_;
    QString qrc_;

  private slots:
    // Qt Test calls this slot by its name before the others and skips them if it fails.
    void initTestCase() {
        QVERIFY(work_.isValid());
        out_ = work_.filePath(QStringLiteral("out"));
        qrc_ = work_.filePath(QStringLiteral("pictures.qrc"));
        QString error;
        QVERIFY2(contentgen::generateAll(out_, QString(), kTexts, qrc_, &error), qPrintable(error));
    }

    // A repeated colour would collapse in the set and leave fewer than 256, so the second size
    // check proves that all are distinct.
    void paletteHasTheBaseColoursAndNoRepeats() {
        const QList<QRgb> palette = contentgen::sharedPalette();
        QCOMPARE(palette.size(), 256);
        QCOMPARE(QSet<QRgb>(palette.begin(), palette.end()).size(), 256);
        for (QRgb c : contentgen::basePalette()) QVERIFY(palette.contains(c));
    }

    void listHasEveryCataloguePage() {
        QSet<QString> names;
        for (const PictureInfo& p : contentgen::pictureList()) names.insert(p.name);
        int pages = 0;
        for (const auto& section : catalogue::kSections) pages += int(section.pages.size());
        // A fixed number, so a page dropped from the catalogue is noticed even though the picture
        // list would shrink along with it. The texts file is held to the same 71.
        QCOMPARE(pages, 71);
        for (const char* name : {"part1-01.bmp", "part4-14.bmp", "letters-00.bmp", "letters-14.bmp",
                                 "help.bmp", "icon-player.bmp"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        // Counted over a set, so a page listed twice counts once and cannot make up for one that
        // is missing.
        QCOMPARE(std::count_if(names.begin(), names.end(), isPage), pages);
    }

    // One row per picture, named after it so that a failure points to the file.
    // otherReadersSeeTheSamePixels uses the same rows and fetches only the name.
    void bmpHeaders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("icon");
        for (const PictureInfo& p : contentgen::pictureList())
            QTest::newRow(qPrintable(p.name)) << p.name << p.width << p.height << p.icon;
    }

    void bmpHeaders() {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, icon);
        const QByteArray bytes = readAll(QDir(out_).filePath(name));
        const BmpHeader h = parseBmp(bytes);
        QCOMPARE(h.width, width);
        QCOMPARE(h.height, height);
        // Zero is the BMP code for uncompressed pixels, which the size sum further down relies on.
        QCOMPARE(h.compression, 0);
        const int colours = icon ? 16 : 256;
        QCOMPARE(h.bitsPerPixel, icon ? 4 : 8);
        QCOMPARE(h.tableEntries, colours);
        // In a BMP, zero here stands for the full table of the given bit depth, so both forms are
        // right.
        QVERIFY(h.coloursUsed == 0 || h.coloursUsed == colours);
        // The file as every reader takes it: bottom row first, the pixels
        // right after the colour table.
        QVERIFY(int(u32(bytes, 22)) > 0);
        QCOMPARE(int(u32(bytes, 10)), 54 + 4 * colours);
        // Each row is rounded up to whole 32-bit words. A row 71 pixels wide at 8 bits has 568
        // bits; (568 + 31) / 32 gives 18 words, so 72 bytes are stored. Equality also rules out
        // stray bytes after the last row.
        QCOMPARE(bytes.size(),
                 int(u32(bytes, 10)) + (width * h.bitsPerPixel + 31) / 32 * 4 * height);

        // The program's copy in whole words; an 8-bit one top-down (negative
        // height), its rows on 4-byte boundaries, the same picture.
        const QByteArray kept = readAll(QDir(out_).filePath("kept/" + name + ".kept"));
        QCOMPARE(kept.size() % 4, 0);
        if (!icon) {
            QVERIFY(int(u32(kept, 22)) < 0);
            // Headers and a 256-colour table end at 1078, which leaves a remainder of 2, so this
            // copy needs a gap before its pixels and cannot share the plain file's offset.
            QCOMPARE(u32(kept, 10) % 4, 0u);
        }

        const QImage image = QImage::fromData(bytes, "BMP");
        QCOMPARE(image.size(), QSize(width, height));
        // Compared as lists, so the order of the colours counts and not only which ones there are.
        const QList<QRgb> expected = icon ? contentgen::basePalette() : contentgen::sharedPalette();
        QCOMPARE(image.colorTable(), expected);
        // Decoding undoes the row order and the padding, so the two files must come out as equal
        // images although their bytes differ.
        QCOMPARE(QImage::fromData(kept, "BMP"), image);
    }

    // Other programs see the pictures as the book shows them: ImageMagick
    // and GdkPixbuf (the image viewers of GNOME and Xfce) read every pixel
    // of each file as the toolkit does.
    void otherReadersSeeTheSamePixels_data() { bmpHeaders_data(); }
    void otherReadersSeeTheSamePixels() {
        QFETCH(QString, name);
        const QString file = QDir(out_).filePath(name);
        // Three bytes per pixel with red first, the same layout both outside readers are asked to
        // print.
        const QImage ours = QImage(file).convertToFormat(QImage::Format_RGB888);
        QVERIFY(!ours.isNull());
        QByteArray want;
        // QImage pads its rows to four bytes, so only the used part is taken: 213 of 216 bytes for
        // a width of 71. Copying whole rows would put padding between the pixels.
        for (int y = 0; y < ours.height(); ++y)
            want.append(reinterpret_cast<const char*>(ours.constScanLine(y)), ours.width() * 3);
        // Runs a program and returns what it printed. A program that does not start, takes over 30
        // seconds or exits with an error yields the word "failed" instead, so the comparison with
        // the pixels fails.
        const auto read = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            if (!p.waitForFinished(30000) || p.exitCode() != 0) return QByteArray("failed");
            return p.readAllStandardOutput();
        };
        // The skip leaves the function for this row, so the GdkPixbuf comparison below also runs
        // only where convert is found.
        if (QStandardPaths::findExecutable("convert").isEmpty())
            QSKIP("no ImageMagick (Debian package imagemagick)");
        // The arrays are compared first and only the result is handed to QCOMPARE, so a failure
        // prints two booleans and not pixel bytes.
        QCOMPARE(read("convert", {file, "-depth", "8", "rgb:-"}) == want, true);
        // Rows are cut to width times channels because the row stride may be longer. With four
        // channels the last byte of every pixel, the alpha, is dropped to leave plain RGB, and the
        // raw buffer of stdout keeps the bytes untouched.
        const char* pixbuf = R"(
import sys, gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
p = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
n, rs, w, px = p.get_n_channels(), p.get_rowstride(), p.get_width(), p.get_pixels()
out = bytearray()
for y in range(p.get_height()):
    row = px[y * rs:y * rs + w * n]
    out += row if n == 3 else bytes(b for i in range(w) for b in row[i * 4:i * 4 + 3])
sys.stdout.buffer.write(out)
)";
        QCOMPARE(read("/usr/bin/python3", {"-c", pixbuf, file}) == want, true);
    }

    // The window trims a few pixels off every side of a page.
    void pageEdgesArePlainGround() {
        for (const PictureInfo& p : contentgen::pictureList()) {
            if (!isPage(p.name)) continue;
            const QImage image(QDir(out_).filePath(p.name));
            // The corner pixel defines the ground, so the test holds for a page of any colour. It
            // depends on the palette mapping not dithering, which would scatter other colours over
            // a flat edge.
            const QRgb ground = image.pixel(0, 0);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const bool edge =
                        x < 6 || y < 6 || x >= image.width() - 6 || y >= image.height() - 6;
                    if (edge && image.pixel(x, y) != ground)
                        QFAIL(qPrintable(
                            QStringLiteral("%1 has ink at %2,%3").arg(p.name).arg(x).arg(y)));
                }
            }
        }
    }

    // What the dedication window shows of its two pictures at its design
    // resolution: the big one centred in 359 x 282 (offset 33, 59) between
    // the strips (to 33, from 328), the top band (to 32) and the dedication
    // line (from 249), the small one at (250, 223) over it; the small one
    // from its top left, 71 wide and 26 high down to the dedication line. A
    // ring along the shown edges is bare ground: nothing is cut there.
    void dedicationShowsWholeAtTheDesignSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("shown");
        QTest::addColumn<QRect>("covered");
        QTest::addColumn<int>("ring");
        // The shown area in picture coordinates is the window area plus the offset (33, 59): x
        // from 33 to 327 becomes 66 to 360, and y from 32 to 248 becomes 91 to 307. The small
        // picture at (250, 223) lands on (283, 282) and reaches (353, 307). QRect takes both
        // corners as inside.
        QTest::newRow("dedication") << "dedication.bmp" << QRect(QPoint(66, 91), QPoint(360, 307))
                                    << QRect(QPoint(283, 282), QPoint(353, 307)) << 4;
        // An empty QRect contains no point, so nothing of the small picture counts as covered.
        QTest::newRow("small") << "dedication-small.bmp" << QRect(0, 0, 71, 26) << QRect() << 2;
    }
    void dedicationShowsWholeAtTheDesignSize() {
        QFETCH(QString, name);
        QFETCH(QRect, shown);
        QFETCH(QRect, covered);
        QFETCH(int, ring);
        const QImage image(QDir(out_).filePath(name));
        const QRgb ground = image.pixel(shown.topLeft());
        // The shown area without its ring. For the large picture, a ring of 4 leaves x from 70 to
        // 356 and y from 95 to 303, and ink is allowed only there.
        const QRect inner = shown.adjusted(ring, ring, -ring, -ring);
        int inkInside = 0;
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            for (int x = shown.left(); x <= shown.right(); ++x) {
                // Covered pixels are skipped before the edge check, so ink under the small picture
                // neither fails the test nor counts as visible.
                if (covered.contains(x, y) || image.pixel(x, y) == ground) continue;
                if (!inner.contains(x, y))
                    QFAIL(qPrintable(QStringLiteral("ink at the shown edge, %1,%2").arg(x).arg(y)));
                ++inkInside;
            }
        }
        // Without this, a blank picture would pass, since it has no ink at its edges either.
        QVERIFY(inkInside > 40);
    }

    void pagesAreAllDifferent() {
        QSet<QByteArray> hashes;
        int pages = 0;
        for (const PictureInfo& p : contentgen::pictureList()) {
            if (!isPage(p.name)) continue;
            ++pages;
            // Identical files give the same hash and collapse in the set, which then ends up
            // smaller than the page count.
            hashes.insert(QCryptographicHash::hash(readAll(QDir(out_).filePath(p.name)),
                                                   QCryptographicHash::Sha256));
        }
        QCOMPARE(hashes.size(), pages);
    }

    void emblemGrounds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRgb>("ground");
        QTest::newRow("black") << "emblem-black.bmp" << QRgb(0xff000000);
        QTest::newRow("gray") << "emblem-gray.bmp" << QRgb(0xff808080);
        QTest::newRow("silver") << "emblem-silver.bmp" << QRgb(0xffc0c0c0);
        QTest::newRow("white") << "emblem-white.bmp" << QRgb(0xffffffff);
    }

    void emblemGrounds() {
        QFETCH(QString, name);
        QFETCH(QRgb, ground);
        const QImage image(QDir(out_).filePath(name));
        QCOMPARE(image.size(), QSize(32, 32));
        // The ring outside the face is ground through and through.
        for (int i = 0; i < 32; ++i) {
            for (const QPoint at : {QPoint(i, 0), QPoint(i, 31), QPoint(0, i), QPoint(31, i),
                                    QPoint(i, 1), QPoint(1, i)})
                QCOMPARE(image.pixel(at), ground);
        }
        // Looks at the middle 12 by 12 pixels, 144 in all, and wants more than 40 of pure red.
        // That red is one of the base colours, so the palette mapping can keep it exact.
        int red = 0;
        for (int y = 10; y < 22; ++y)
            for (int x = 10; x < 22; ++x) red += image.pixel(x, y) == 0xffff0000;
        QVERIFY(red > 40);
    }

    void titleSongIsShortPcm() {
        const QByteArray wav = readAll(QDir(out_).filePath(contentgen::kSongName));
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // The RIFF size leaves out the first eight bytes, the tag and the size field itself.
        QCOMPARE(int(u32(wav, 4)), wav.size() - 8);
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u16(wav, 20), quint16(1));
        QCOMPARE(u16(wav, 22), quint16(1));
        QCOMPARE(u32(wav, 24), quint32(22050));
        QCOMPARE(u16(wav, 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const int dataBytes = int(u32(wav, 40));
        QCOMPARE(dataBytes, wav.size() - 44);
        // Two bytes per mono sample. The tune has 32 beats of 0.2 seconds and a tail of 0.6, so it
        // lasts about 7 seconds.
        const double seconds = dataBytes / 2.0 / 22050;
        QVERIFY2(seconds >= 6 && seconds <= 10, qPrintable(QString::number(seconds)));
        int peak = 0;
        for (int i = 44; i + 1 < wav.size(); i += 2)
            peak = std::max(peak, std::abs(int(qint16(u16(wav, i)))));
        // The song is scaled so that its loudest sample is half of full range, about 16384; the
        // limits allow roughly 14746 to 18021.
        QVERIFY(peak > 0.45 * 32767 && peak < 0.55 * 32767);
        // The last notes have rung out: a cut-off note would end in a click.
        int tail = 0;
        // The last fiftieth of a second: 2 * 22050 / 50 is 882 bytes, or 441 samples. The number
        // is even, so reading still starts on a sample boundary. The last bass note ends at 6.8
        // seconds, before this stretch begins.
        for (int i = wav.size() - 2 * 22050 / 50; i + 1 < wav.size(); i += 2)
            tail = std::max(tail, std::abs(int(qint16(u16(wav, i)))));
        QVERIFY2(tail < peak / 100, qPrintable(QString::number(tail)));
    }

    // The pictures in one collection, their words in another.
    void qrcListsEveryPicture() {
        QSet<QString> aliases;
        for (const QString& qrc : {qrc_, contentgen::textsQrcPath(qrc_)}) {
            QFile file(qrc);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&file);
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement) {
                    if (xml.name() == QLatin1String("qresource"))
                        QCOMPARE(xml.attributes().value("prefix").toString(), QStringLiteral("/"));
                    if (xml.name() == QLatin1String("file")) {
                        // The alias must be taken before readElementText, which moves the reader
                        // on to the closing tag, where the attributes are gone.
                        const QString alias = xml.attributes().value("alias").toString();
                        const QString path = xml.readElementText();
                        QVERIFY2(QFileInfo(path).isAbsolute() && QFileInfo(path).isFile(),
                                 qPrintable(path));
                        // The program's copy of a picture, beside it.
                        const QString kept = alias.section('/', 1) + (qrc == qrc_ ? ".kept" : "");
                        // For the alias "pictures/help.bmp" the file must be "help.bmp.kept" in
                        // the picture list; in the list of words, "pictures/help.txt" must be
                        // plain "help.txt".
                        QCOMPARE(QFileInfo(path).fileName(), kept);
                        QCOMPARE(alias.endsWith(".txt"), qrc != qrc_);
                        aliases.insert(alias);
                    }
                }
            }
            // The loop also ends on malformed XML, so only this check tells a complete list from a
            // broken one.
            QVERIFY(!xml.hasError());
        }
        QSet<QString> expected;
        for (const PictureInfo& p : contentgen::pictureList()) {
            expected.insert(QStringLiteral("pictures/") + p.name);
            // Every page carries its words beside it.
            if (isPage(p.name))
                expected.insert(QStringLiteral("pictures/") + p.name.chopped(4) + ".txt");
        }
        // Besides the pages, just these three carry words. The sets must be equal, so a text file
        // listed for an icon or an emblem would fail as well.
        for (const char* words : {"help.txt", "cover.txt", "dedication.txt"})
            expected.insert(QStringLiteral("pictures/") + QLatin1String(words));
        QCOMPARE(aliases, expected);
    }

    // The words beside a picture: title, section and the verses of the texts
    // file for a page; the help page's menu and keys; the cover's title.
    void picturesCarryTheirWords_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("begins");
        // This row runs on past a stanza break, which shows that the empty lines between stanzas
        // are kept.
        QTest::newRow("part 1, page 3")
            << "part1-03.txt"
            << "사랑의기술2\n제 1 부 사랑의 기술\n\n씨앗은 따스한 노래\n"
               "잎새에 이슬이 반짝인다\n씨앗은 희미한 새벽\n\n구름과";
        QTest::newRow("part 2, page 1") << "part2-01.txt"
                                        << "서 시\n제 2 부 절망 학습\n\n";
        QTest::newRow("part 2, page 4") << "part2-04.txt"
                                        << "죄\n제 2 부 절망 학습\n\n";
        QTest::newRow("part 4, last page") << "part4-14.txt"
                                           << "이런 세상\n제 4 부 그리움을 넘으면..\n\n";
        QTest::newRow("preface") << "letters-00.txt"
                                 << "자 서\n자서\n\n";
        QTest::newRow("scribble 10") << "letters-13.txt"
                                     << "낙 서10\n낙서\n\n";
        QTest::newRow("help") << "help.txt"
                              << "도움말\n\n차례 (Alt+Q)\n1부 사랑의 기술: Ctrl+F1\n";
        QTest::newRow("cover") << "cover.txt"
                               << "별무리 정원\n버슬 시집";
        QTest::newRow("dedication") << "dedication.txt"
                                    << "이 시집을\n별을 헤던 모든 밤에게\n바칩니다";
    }
    void picturesCarryTheirWords() {
        QFETCH(QString, file);
        QFETCH(QString, begins);
        const QString words = QString::fromUtf8(readAll(QDir(out_).filePath(file)));
        QVERIFY2(words.startsWith(begins), qPrintable(words));
    }

    // Every page's verses, read from the texts file as the generator takes
    // them, are what its words beside it end with; there are 71 pages.
    void everyPageHasTheVersesOfTheTextsFile() {
        // Splits the texts file with a small parser of its own instead of readTexts, so a mistake
        // in the generator's reader cannot hide itself.
        QFile file(kTexts);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QMap<QString, QString> verses;
        QString current;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            // For "[part1-01.bmp]" the bracket closes at 13, so 12 characters from position 1 give
            // the name. Lines before the first header are dropped because no page is current yet.
            if (line.startsWith('['))
                current = line.mid(1, line.indexOf(']') - 1);
            else if (!current.isEmpty())
                verses[current] += line + '\n';
        }
        QCOMPARE(verses.size(), 71);
        for (auto it = verses.begin(); it != verses.end(); ++it) {
            const QString words =
                QString::fromUtf8(readAll(QDir(out_).filePath(it.key().chopped(4) + ".txt")));
            // Six line breaks after trimming mean at least seven lines, counting empty ones, so a
            // page cut down to a stub is noticed.
            QVERIFY2(it.value().trimmed().count('\n') >= 6, qPrintable(it.key()));
            QVERIFY2(words.endsWith(it.value().trimmed()), qPrintable(it.key()));
        }
    }

    // The drawing reads the same verses: a changed verse changes that page
    // and its words, and no other page.
    void aChangedVerseChangesItsPageAlone() {
        QFile file(kTexts);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString texts = QString::fromUtf8(file.readAll());
        // The header with its line break is 15 characters long, so inserting at + 15 puts the new
        // line first among that page's verses.
        const qsizetype at = texts.indexOf("[part2-05.bmp]\n");
        QVERIFY(at >= 0);
        texts.insert(at + 15, QStringLiteral("바뀐 첫 줄\n"));
        QTemporaryDir dir;
        QFile changed(dir.filePath("texts.txt"));
        QVERIFY(changed.open(QIODevice::WriteOnly));
        changed.write(texts.toUtf8());
        // Closing writes the buffered text to disk before the generator opens the file.
        changed.close();
        const QString out = dir.filePath("out");
        QString error;
        QVERIFY2(contentgen::generateAll(out, QString(), changed.fileName(), dir.filePath("q.qrc"),
                                         &error),
                 qPrintable(error));
        // The two line breaks in front show that the new verse comes straight after the heading
        // and its empty line.
        QVERIFY(readAll(QDir(out).filePath("part2-05.txt")).contains("\n\n바뀐 첫 줄\n"));
        QVERIFY(readAll(QDir(out).filePath("part2-05.bmp")) !=
                readAll(QDir(out_).filePath("part2-05.bmp")));
        QCOMPARE(readAll(QDir(out).filePath("part2-06.bmp")),
                 readAll(QDir(out_).filePath("part2-06.bmp")));
        QCOMPARE(readAll(QDir(out).filePath("part2-06.txt")),
                 readAll(QDir(out_).filePath("part2-06.txt")));
    }

    void textsFileMustMatchThePages_data() {
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("a page without verses") << "[part1-01.bmp]\n한 줄\n"
                                               << "no verses for part1-02.bmp";
        QTest::newRow("verses of no page") << "[part9-01.bmp]\n한 줄\n"
                                           << "part9-01.bmp, which is no page";
    }
    void textsFileMustMatchThePages() {
        QFETCH(QString, texts);
        QFETCH(QString, complaint);
        QTemporaryDir dir;
        QFile file(dir.filePath("texts.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QFile real(kTexts);
        QVERIFY(real.open(QIODevice::ReadOnly));
        // The real file with its first page cut off, or with a page too many.
        QString all = QString::fromUtf8(real.readAll());
        // The complaint picks the edit. Everything from the header of part1-02.bmp up to that of
        // part1-03.bmp is removed, so that one page loses its verses; otherwise a section for an
        // unknown page is added at the end.
        if (complaint.contains("no verses"))
            all.remove(all.indexOf("[part1-02.bmp]"),
                       all.indexOf("[part1-03.bmp]") - all.indexOf("[part1-02.bmp]"));
        else
            all += texts;
        file.write(all.toUtf8());
        file.close();
        QString error;
        QVERIFY(!contentgen::generateAll(dir.filePath("out"), QString(), file.fileName(),
                                         dir.filePath("q.qrc"), &error));
        // Only part of the message is matched, so the generator is free to add words around it.
        QVERIFY2(error.contains(complaint), qPrintable(error));
    }

    // Same inputs, same bytes; and a rerun leaves unchanged files untouched so
    // the build does not redo the resource compilation.
    void rerunIsIdenticalAndKeepsTimestamps() {
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
        QStringList names{contentgen::kSongName};
        for (const PictureInfo& p : contentgen::pictureList()) names << p.name;
        for (const QString& name : names) {
            QFile f(QDir(out_).filePath(name));
            // Setting a file time needs an open file, and ReadWrite opens it without emptying it
            // as WriteOnly would.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QString otherOut = work_.filePath(QStringLiteral("again"));
        QString error;
        // The first run goes over the aged files and must leave their times alone; the second
        // fills a new folder, which gives fresh bytes to compare.
        QVERIFY2(contentgen::generateAll(out_, QString(), kTexts, qrc_, &error), qPrintable(error));
        QVERIFY2(contentgen::generateAll(otherOut, QString(), kTexts, work_.filePath("again.qrc"),
                                         &error),
                 qPrintable(error));
        for (const QString& name : names) {
            const QString path = QDir(out_).filePath(name);
            QCOMPARE(QFileInfo(path).lastModified().toUTC(), old);
            QVERIFY2(readAll(path) == readAll(QDir(otherOut).filePath(name)), qPrintable(name));
        }
    }

    // A scan is copied byte for byte; the program's copy is padded to whole
    // 4-byte words.
    void overrideIsCopiedAsIs() {
        QTemporaryDir scans;
        // The length is passed because the data holds a zero byte, where a plain C string would
        // end. The 27 bytes are 24 characters, the two escaped ones and the literal's own closing
        // zero.
        const QByteArray scan("BM not really a picture \x00\xff", 27);
        QFile f(scans.filePath(QStringLiteral("part2-05.bmp")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(scan);
        f.close();
        const QString out = work_.filePath(QStringLiteral("overridden"));
        QString error;
        QVERIFY2(
            contentgen::generateAll(out, scans.path(), kTexts, work_.filePath("o.qrc"), &error),
            qPrintable(error));
        QCOMPARE(readAll(QDir(out).filePath(QStringLiteral("part2-05.bmp"))), scan);
        // 27 bytes are one short of a multiple of four, so exactly one zero is added, making 28.
        QCOMPARE(readAll(QDir(out).filePath(QStringLiteral("kept/part2-05.bmp.kept"))),
                 scan + QByteArray(1, '\0'));
        QCOMPARE(readAll(QDir(out).filePath(QStringLiteral("part2-06.bmp"))),
                 readAll(QDir(out_).filePath(QStringLiteral("part2-06.bmp"))));
    }

    // A scan brings its words in a text file of the same name beside it; one
    // without is known by its title, since the drawn verses are not on it.
    void aScanBringsItsWords_data() {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QByteArray>("ownWords");
        QTest::addColumn<QByteArray>("words");
        const QByteArray poem = "바다에서\n제 2 부 절망 학습\n\n파도가 먼저 와서\n발을 적신다\n";
        QTest::newRow("page with its words") << "part2-05" << poem << poem;
        // Empty words mean that no text file is put beside the scan. The title is then expected
        // exactly, without a line break after it.
        QTest::newRow("page without") << "part2-05" << QByteArray() << QByteArray("바다에서");
        QTest::newRow("spaced title without")
            << "part3-02" << QByteArray() << QByteArray("자 살 1");
        QTest::newRow("help without") << "help" << QByteArray() << QByteArray("도움말");
        QTest::newRow("cover without")
            << "cover" << QByteArray() << QByteArray("별무리 정원 - 버슬 시집");
    }
    void aScanBringsItsWords() {
        QFETCH(QString, scan);
        QFETCH(QByteArray, ownWords);
        QFETCH(QByteArray, words);
        QTemporaryDir scans;
        QFile picture(scans.filePath(scan + ".bmp"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("BM a scan");
        picture.close();
        // The text file is closed, and so written out, when its block ends. The picture lives
        // until the function returns and therefore had to be closed by hand.
        if (!ownWords.isEmpty()) {
            QFile text(scans.filePath(scan + ".txt"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(ownWords);
        }
        // All rows share this folder, so a run also finds the output of the row before: the second
        // row must replace the poem left in part2-05.txt by the title.
        const QString out = work_.filePath(QStringLiteral("scanned"));
        QString error;
        QVERIFY2(
            contentgen::generateAll(out, scans.path(), kTexts, work_.filePath("s.qrc"), &error),
            qPrintable(error));
        QCOMPARE(readAll(QDir(out).filePath(scan + ".txt")), words);
    }

    void unwritableOutputFails() {
        // An ordinary file stands where the output folder should go, so writing fails whatever
        // rights the user running the test has.
        const QString blocker = work_.filePath(QStringLiteral("a-file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString error;
        QVERIFY(
            !contentgen::generateAll(blocker, QString(), kTexts, work_.filePath("x.qrc"), &error));
        QVERIFY(!error.isEmpty());
    }
};

int main(int argc, char** argv) {
    // Text rendering needs a platform plugin; the offscreen one needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the variable is set, since the constructor loads the platform plugin, and
    // before the tests, since drawing text needs it.
    QGuiApplication app(argc, argv);
    TestGenerator test;
    // Qt Test returns the number of failures, so the exit code is zero only when nothing failed.
    return QTest::qExec(&test, argc, argv);
}
#include "test_generator.moc"
