// The book's shortcuts named as the X server names keys, and the states of
// the lock keys a shortcut still fires in, for learning which of them
// another program has grabbed.
#include <QTest>

#include "platform/windowing/key_grabs.h"

Q_DECLARE_METATYPE(std::optional<TXKey>)

namespace {
constexpr uint16_t kShift = 1, kLock = 2, kControl = 4, kAlt = 8, kMod2 = 0x10, kMod3 = 0x20;
}

class TestKeyGrabs : public QObject {
    Q_OBJECT
  private slots:
    void shortCuts_data() {
        QTest::addColumn<int>("shortCut");
        QTest::addColumn<std::optional<TXKey>>("key");
        // X keysyms: F1 0xffbe, F10 0xffc7, a 0x61, x 0x78, 0 0x30.
        QTest::newRow("Ctrl+F1") << 16496 << std::optional(TXKey{0xffbe, kControl});
        QTest::newRow("Ctrl+F4") << 16499 << std::optional(TXKey{0xffc1, kControl});
        QTest::newRow("F10") << 121 << std::optional(TXKey{0xffc7, 0});
        QTest::newRow("Ctrl+A") << 16449 << std::optional(TXKey{0x61, kControl});
        QTest::newRow("Ctrl+X") << 16472 << std::optional(TXKey{0x78, kControl});
        QTest::newRow("Shift+Alt+0")
            << (0x2000 | 0x8000 | '0') << std::optional(TXKey{0x30, kShift | kAlt});
        QTest::newRow("none") << 0 << std::optional<TXKey>();
        QTest::newRow("a key without a name here (Enter)")
            << (0x4000 | 13) << std::optional<TXKey>();
        QTest::newRow("a flag the book does not know") << (0x1000 | 112) << std::optional<TXKey>();
    }
    void shortCuts() {
        QFETCH(int, shortCut);
        QFETCH(std::optional<TXKey>, key);
        const auto got = XKeyOfShortCut(shortCut);
        QCOMPARE(got.has_value(), key.has_value());
        if (key) {
            QCOMPARE(got->keysym, key->keysym);
            QCOMPARE(got->modifiers, key->modifiers);
        }
    }

    // A window manager grabs Ctrl+F1 with each state of the locks it cares
    // for; any one of them is enough to take the key while the lock is on.
    void lockVariants_data() {
        QTest::addColumn<uint16_t>("modifiers");
        QTest::addColumn<uint16_t>("numLock");
        QTest::addColumn<QList<uint16_t>>("variants");
        QTest::newRow("Ctrl, Num Lock on Mod2")
            << kControl << kMod2
            << QList<uint16_t>{kControl, kControl | kLock, kControl | kMod2,
                               kControl | kMod2 | kLock};
        QTest::newRow("Num Lock on Mod3")
            << kControl << kMod3
            << QList<uint16_t>{kControl, kControl | kLock, kControl | kMod3,
                               kControl | kMod3 | kLock};
        QTest::newRow("no Num Lock key") << uint16_t(0) << uint16_t(0) << QList<uint16_t>{0, kLock};
    }
    void lockVariants() {
        QFETCH(uint16_t, modifiers);
        QFETCH(uint16_t, numLock);
        QFETCH(QList<uint16_t>, variants);
        const std::vector<uint16_t> got = LockVariants(modifiers, numLock);
        QCOMPARE(QList<uint16_t>(got.begin(), got.end()), variants);
    }
};

QTEST_APPLESS_MAIN(TestKeyGrabs)
#include "test_key_grabs.moc"
