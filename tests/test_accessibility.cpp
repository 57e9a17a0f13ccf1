// What a screen reader finds: every window, focusable control and picture
// has a name; a page picture is named after its page; a page window tells
// when its page changes.
#include <QAccessible>
#include <QTest>

#include "app/registry.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"
#include "support/book_state.h"
#include "support/test_main.h"

namespace {

void Walk(QAccessibleInterface* iface, const QString& path, QStringList& unnamed, int depth = 0) {
    if (!iface || depth > 30) return;
    const QString name = iface->text(QAccessible::Name).trimmed();
    const auto state = iface->state();
    const bool picture = iface->role() == QAccessible::Graphic;
    if ((picture || state.focusable) && name.isEmpty()) unnamed << path;
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i),
             path + "/" + QString::number(i) + ":" + iface->child(i)->text(QAccessible::Name),
             unnamed, depth + 1);
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void init() { CreateBook(); }
    void cleanup() { DestroyBook(); }

    void everyWindowAndControlHasAName() {
        for (const auto& [entry, form] : RegistryEntries()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form->Window());
            QVERIFY2(iface, entry.c_str());
            QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(), entry.c_str());
            QStringList unnamed;
            Walk(iface, QString::fromStdString(entry), unnamed);
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
        }
    }

    // Captions are read without their blank runs.
    void namesCloseUpBlankRuns() {
        QCOMPARE(QAccessible::queryAccessibleInterface(Form8->Window())->text(QAccessible::Name),
                 QString("1 부"));
        QCOMPARE(QString::fromStdString(Form1->Panel1->AccessibleName()),
                 QString("제 1 부 사 랑 의 기 술"));
    }

    void pagePicturesAreNamedAfterTheirPages() {
        QCOMPARE(QString::fromStdString(Form1->Image[5]->AccessibleName()),
                 QString("1부 사랑의 기술 — 사랑의기술3"));
        QCOMPARE(QString::fromStdString(Form1->Image[1]->AccessibleName()),
                 QString("1부 사랑의 기술 — 표지"));
        QCOMPARE(QString::fromStdString(Form6->Image[14]->AccessibleName()),
                 QString("자서 · 편지 · 낙서 · 후기 — 자서"));
        QCOMPARE(QString::fromStdString(Form6->Image[2]->AccessibleName()),
                 QString("자서 · 편지 · 낙서 · 후기 — 낙 서 7"));
        // Reachable in the tree under the page panel.
        QAccessibleInterface* panel =
            QAccessible::queryAccessibleInterface(Form1->Panel1->Handle());
        QStringList names;
        for (int i = 0; i < panel->childCount(); ++i)
            names << panel->child(i)->text(QAccessible::Name);
        QVERIFY(names.contains("1부 사랑의 기술 — 사랑에게"));
        QCOMPARE(panel->child(names.indexOf("1부 사랑의 기술 — 사랑에게"))->role(),
                 QAccessible::Graphic);
    }

    void aPageWindowAnnouncesItsPage() {
        ShowPage(*Form3, *Form3->Image[4]);
        QCOMPARE(QString::fromStdString(Form3->Announcement()),
                 QString("3부 멸망을 향한 — 자 살 2"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(Form3->Window())->text(QAccessible::Description),
            QString("3부 멸망을 향한 — 자 살 2"));
    }
};

BOOK_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
