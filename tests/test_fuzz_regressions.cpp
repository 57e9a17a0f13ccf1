// Inputs that once crashed, hung or exhausted the layout reader or the
// picture reader (tests/fixtures/fuzz/), held to the fuzz targets' promise:
// an error naming file, line and path, or a faithful result.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "fuzz/checks.h"
#include "support/test_main.h"

namespace {
QString FixtureDir() {
    return qEnvironmentVariable("BOOK_FIXTURES") + "/fuzz";
}
String Nested(int depth) {
    String text;
    for (int i = 0; i < depth; ++i) text += "object a: b\n";
    for (int i = 0; i < depth; ++i) text += "end\n";
    return text;
}
}  // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT
    QTemporaryDir pictures_;

  private slots:
    void initTestCase() {
        QVERIFY(pictures_.isValid());
        QVERIFY(fuzz::PreparePictures(":/pictures", pictures_.path()) >= 4);
    }

    void fixtures_data() {
        QTest::addColumn<QString>("path");
        const QFileInfoList files = QDir(FixtureDir()).entryInfoList(QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(FixtureDir()));
        for (const QFileInfo& f : files) QTest::newRow(qPrintable(f.fileName())) << f.filePath();
    }
    void fixtures() {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const String fault =
            path.endsWith(".layout")
                ? fuzz::LayoutFault(bytes.toStdString(), pictures_.path().toStdString())
                : fuzz::PictureFault({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())});
        QVERIFY2(fault.empty(), fault.c_str());
    }

    // Nesting deep enough to overflow the stack is refused where it starts;
    // the depth real layouts use is read.
    void nestingDepth_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("errorLine");
        QTest::newRow("64 levels") << 64 << 0;
        QTest::newRow("65 levels") << 65 << 65;
        QTest::newRow("200000 levels") << 200000 << 65;
    }
    void nestingDepth() {
        QFETCH(int, depth);
        QFETCH(int, errorLine);
        try {
            ParseLayout(Nested(depth), "deep.layout");
            QCOMPARE(errorLine, 0);
        } catch (const ELayoutError& e) {
            QCOMPARE(e.Line, errorLine);
            QVERIFY2(e.Reason == "objects nested too deeply", e.what());
            QCOMPARE(e.Path.size(), 64 * 2 - 1);  // a.a. ... .a, the last level read
        }
    }
};

BOOK_TEST_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
