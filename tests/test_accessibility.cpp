// What a screen reader finds: every window, focusable control and picture
// has a name, heard without symbols read out and with a pause at each line;
// a page picture is named after its page and says its words; a page that
// comes on view is told as a move of the focus to it; windows with words of
// their own say them when they come up.
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "platform/layout/layout.h"
#include "platform/media/mediaplayer.h"
#include "platform/widgets/accessible_graphics.h"
#include "reading/contents_window.h"
#include "reading/page_windows.h"
#include "reading/pages.h"
#include "reading/palettes.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "support/book_state.h"
#include "support/book_windows.h"
#include "support/test_main.h"
#include "support/ui.h"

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

QStringList AllNames(QAccessibleInterface* iface, int depth = 0) {
    QStringList out;
    if (!iface || depth > 30) return out;
    out << iface->text(QAccessible::Name);
    for (int i = 0; i < iface->childCount(); ++i) out << AllNames(iface->child(i), depth + 1);
    return out;
}

// The roles of the controls without a widget (pictures, labels, bevels) in
// an interface's tree.
void GraphicRoles(QAccessibleInterface* iface, QList<QAccessible::Role>& roles, int depth = 0) {
    if (!iface || depth > 30) return;
    if (!iface->object()) roles << iface->role();
    for (int i = 0; i < iface->childCount(); ++i) GraphicRoles(iface->child(i), roles, depth + 1);
}

// The verses of a page picture as the texts file gives them.
QString Verses(const QString& picture) {
    QFile file(BOOK_TEXTS_FILE);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    bool in = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('['))
            in = line == "[" + picture + "]";
        else if (in)
            lines << line;
    }
    return lines.join('\n').trimmed();
}

// A text as a screen reader should be given it: every line a sentence of
// its own (a full stop gives the pause a line end does not), blank lines
// kept.
QString Heard(const QString& text) {
    QStringList lines = text.split('\n');
    for (QString& l : lines)
        if (!l.isEmpty() && !QString(".!?,").contains(l.back())) l += '.';
    return lines.join('\n');
}

// The same sentences on one line, as a name carries them.
QString OneLine(const QString& heard) {
    QStringList lines = heard.split('\n');
    lines.removeAll(QString());
    return lines.join(' ');
}

// What assistive technology has of a control.
QAccessibleInterface* Iface(TControl* c) {
    if (auto* f = dynamic_cast<TForm*>(c))
        return QAccessible::queryAccessibleInterface(WindowOf(*f));
    if (auto* w = dynamic_cast<TWinControl*>(c))
        return QAccessible::queryAccessibleInterface(WidgetOf(*w));
    // A picture's interface is made when its parent's children are listed.
    QAccessibleInterface* parent = Iface(c->Parent());
    for (int i = 0; i < parent->childCount(); ++i) parent->child(i);
    return QAccessible::accessibleInterface(GraphicInterface(c));
}

struct PageRow {
    const char* window;
    const char* palette;
    const char* picture;  // stem; pages are <stem>-NN.bmp
    const char* section;  // as the page says it
    // slot, palette entry, title as heard; page n is the n-th row (0: preface)
    std::vector<std::tuple<int, int, const char*>> pages;
};

const std::vector<PageRow>& Pages() {
    static const std::vector<PageRow> rows = {
        {"Form1",
         "Form8",
         "part1",
         "제 1 부 사랑의 기술",
         {{2, 14, "서 시"},
          {3, 1, "사랑의기술1"},
          {4, 2, "사랑의기술2"},
          {5, 3, "사랑의기술3"},
          {6, 4, "사랑의기술4"},
          {7, 5, "사랑의기술5"},
          {8, 6, "사랑의기술6"},
          {9, 7, "사랑의기술7"},
          {10, 8, "사랑의기술8"},
          {11, 9, "사랑의기술9"},
          {12, 10, "사랑의기술10"},
          {13, 11, "사랑의기술11"},
          {14, 12, "나는 네게.."},
          {15, 13, "사랑에게"}}},
        {"Form2",
         "Form10",
         "part2",
         "제 2 부 절망 학습",
         {{2, 1, "서 시"},
          {3, 2, "절망 학습"},
          {4, 3, "청 소"},
          {5, 4, "죄"},
          {6, 5, "바다에서"},
          {7, 6, "가을1995"},
          {8, 7, "눈 물"},
          {9, 8, "시대 정신"},
          {10, 9, "직설법"},
          {11, 10, "왜 왼쪽....."},
          {12, 11, "꿈을 깨고..."},
          {13, 12, "문"},
          {14, 13, "길"},
          {15, 14, "강 간"}}},
        {"Form3",
         "Form11",
         "part3",
         "제 3 부 멸망을 향한",
         {{2, 1, "서 시"},
          {3, 2, "자 살 1"},
          {4, 3, "자 살 2"},
          {5, 4, "자 살 3"},
          {6, 5, "자 살 4"},
          {7, 6, "자 살 5"},
          {8, 7, "자 살 6"},
          {9, 8, "자 살 7"},
          {10, 9, "자 살 8"},
          {11, 10, "뿌 리"},
          {12, 11, "사 랑"},
          {13, 12, "여 백"},
          {14, 13, "춤을추어라"},
          {15, 14, "멸망에게"}}},
        {"Form4",
         "Form12",
         "part4",
         "제 4 부 그리움을 넘으면..",
         {{3, 1, "서 시"},
          {4, 2, "그리움을.."},
          {5, 3, "시는씌여..."},
          {6, 4, "소통을위하여"},
          {7, 5, "놓을수없는"},
          {8, 6, "풀잎, 다시.."},
          {9, 7, "파 도"},
          {10, 8, "메이데이"},
          {11, 9, "왼쪽무릎"},
          {12, 10, "억새풀"},
          {13, 11, "시를쓰는이유"},
          {14, 12, "네가그리운.."},
          {15, 13, "1996 봄"},
          {16, 14, "이런 세상"}}},
        {"Form6",
         "Form13",
         "letters",
         "",
         {{14, 0, "자 서"},
          {12, 1, "편 지 1"},
          {13, 2, "편 지 2"},
          {11, 3, "편 지 3"},
          {8, 4, "낙 서 1"},
          {9, 5, "낙 서 2"},
          {6, 6, "낙 서 3"},
          {7, 7, "낙 서 4"},
          {4, 8, "낙 서 5"},
          {3, 9, "낙 서 6"},
          {2, 11, "낙 서 7"},
          {5, 10, "낙 서 8"},
          {10, 12, "낙 서 9"},
          {15, 13, "낙 서10"},
          {16, 14, "후 기"}}},
    };
    return rows;
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void init() { CreateBook(); }
    void cleanup() { DestroyBook(); }

    void everyWindowAndControlHasAName() {
        for (const auto& [entry, form] : BookEntries()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(WindowOf(*form));
            QVERIFY2(iface, entry.c_str());
            QVERIFY2(!iface->text(QAccessible::Name).trimmed().isEmpty(), entry.c_str());
            QStringList unnamed;
            Walk(iface, QString::fromStdString(entry), unnamed);
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
        }
    }

    // Captions are read without their blank runs.
    void namesCloseUpBlankRuns() {
        QCOMPARE(QAccessible::queryAccessibleInterface(WindowOf(*book.palette1))
                     ->text(QAccessible::Name),
                 QString("1 부"));
        QCOMPARE(QString::fromStdString(book.player->Panel2->AccessibleName()), QString("연 결"));
        // A page window's emblem says nothing: its window's name and every
        // page's words say the section.
        QCOMPARE(QString::fromStdString(book.part1->Panel1->AccessibleName()), QString());
    }

    void pagePicturesAreNamedAfterTheirPages() {
        QCOMPARE(QString::fromStdString(book.part1->Image[5]->AccessibleName()),
                 QString("1부 사랑의 기술 — 사랑의기술3"));
        QCOMPARE(QString::fromStdString(book.part1->Image[1]->AccessibleName()),
                 QString("1부 사랑의 기술 — 표지"));
        QCOMPARE(QString::fromStdString(book.letters->Image[14]->AccessibleName()),
                 QString("자서 · 편지 · 낙서 · 후기 — 자서"));
        QCOMPARE(QString::fromStdString(book.letters->Image[2]->AccessibleName()),
                 QString("자서 · 편지 · 낙서 · 후기 — 낙 서 7"));
        // Reachable in the tree under the page panel.
        QAccessibleInterface* panel =
            QAccessible::queryAccessibleInterface(WidgetOf(*book.part1->Panel1));
        QStringList names;
        for (int i = 0; i < panel->childCount(); ++i)
            names << panel->child(i)->text(QAccessible::Name);
        // Heard by the words they show, which begin with the page's title;
        const auto last = std::find_if(names.begin(), names.end(),
                                       [](const QString& n) {
                                           return n.startsWith("사랑에게. 제 1 부 사랑의 기술. ");
                                       }) -
                          names.begin();
        QVERIFY2(last < names.size(), qPrintable(names.join(" / ")));
        QCOMPARE(panel->child(int(last))->role(), QAccessible::Graphic);
        QVERIFY2(
            Iface(book.letters->Image[14])->text(QAccessible::Name).startsWith("자 서. 자서. "),
            qPrintable(Iface(book.letters->Image[14])->text(QAccessible::Name)));
        // The letters' panel lies under its pages always: the farewell its
        // pages cover is not heard, nor the section again with every page.
        QCOMPARE(Iface(book.letters->Panel1)->text(QAccessible::Name), QString());
    }

    // Names that say what a window is; the captions on screen stay as laid out.
    void windowsAreNamedForWhatTheyAre_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("role");
        const int frame = int(QAccessible::Window);
        // A window with words of its own is a dialog, which a braille
        // display shows with its words.
        const int dialog = int(QAccessible::Dialog);
        QTest::newRow("cover") << "Form5"
                               << "별무리 정원, 버슬 시집"
                               << "  별무리 정원 - 버슬 시집" << frame;
        QTest::newRow("part 1") << "Form1"
                                << "1부 사랑의 기술"
                                << "." << frame;
        QTest::newRow("part 2") << "Form2"
                                << "2부 절망 학습"
                                << ".." << frame;
        QTest::newRow("part 3") << "Form3"
                                << "3부 멸망을 향한"
                                << "..." << frame;
        QTest::newRow("part 4") << "Form4"
                                << "4부 그리움을 넘으면.."
                                << "...." << frame;
        QTest::newRow("letters") << "Form6"
                                 << "자서, 편지, 낙서, 후기"
                                 << "....." << frame;
        QTest::newRow("dedication") << "FORM15"
                                    << "헌사"
                                    << "......" << dialog;
        QTest::newRow("help") << "form16"
                              << "도움말"
                              << "......." << dialog;
        QTest::newRow("about") << "Form14"
                               << "이 시집은" << QString(60, '@') << dialog;
        QTest::newRow("player") << "BtnRightDlg"
                                << "연주하기"
                                << "    연   주   하   기" << frame;
        QTest::newRow("contents") << "Form7"
                                  << "차례"
                                  << "   차      례" << frame;
        QTest::newRow("palette 1") << "Form8"
                                   << "1 부"
                                   << "      1  부" << frame;
    }
    void windowsAreNamedForWhatTheyAre() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, role);
        TForm* form = Application->FindForm(entry.toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(WindowOf(*form));
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(WindowOf(*form)->windowTitle(), caption);
    }

    // Letter runs, dash rules and the bevels that frame things are not read.
    void ornamentIsSilent() {
        QStringList heard;
        for (const auto& [entry, form] : BookEntries())
            heard << AllNames(QAccessible::queryAccessibleInterface(WindowOf(*form)));
        for (const char* ornament : {"tkfkdgksmsrovtakdprp", "rovtakrovtak", "-----", "Panel2"})
            QVERIFY2(!heard.join('|').contains(ornament), qPrintable(ornament));
        QVERIFY(!heard.contains("rovtak"));
        // The words next to them still are.
        QVERIFY(heard.contains("별무리 정원, 버슬 시집"));
        QVERIFY(heard.contains("들꽃마루모든걸음위에드립니다"));
        QVERIFY(heard.contains("사랑의기술3"));
    }

    // Pictures and labels are in the tree as what they are; the bevels,
    // which only frame them, are not in it at all.
    void bevelsAreLeftOutOfTheTree() {
        QList<QAccessible::Role> roles;
        for (const auto& [entry, form] : BookEntries())
            GraphicRoles(QAccessible::queryAccessibleInterface(WindowOf(*form)), roles);
        QVERIFY(roles.contains(QAccessible::Graphic));
        QVERIFY(roles.contains(QAccessible::StaticText));
        QVERIFY(!roles.contains(QAccessible::Separator));
    }

    // A menu item is heard by what it does; its key is its key binding.
    void menuItemsAreNamedWithoutPadding_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("contents") << "차례"
                                  << "Alt+Q";
        QTest::newRow("part 1") << "1부 사랑의 기술"
                                << "Ctrl+F1";
        QTest::newRow("part 4") << "4부 그리움을 넘으면.."
                                << "Ctrl+F4";
        QTest::newRow("preface") << "자서"
                                 << "Ctrl+A";
        QTest::newRow("afterword") << "후기"
                                   << "Ctrl+D";
        QTest::newRow("close the book") << "덮어두기"
                                        << "Ctrl+X";
        QTest::newRow("print") << "인쇄"
                               << "Alt+P";
        QTest::newRow("print small") << "작게 인쇄 하기"
                                     << "Ctrl+Z";
        QTest::newRow("title song") << "타이틀 곡 다시 듣기"
                                    << "F10";
        QTest::newRow("help") << "도움말"
                              << "Alt+H";
        QTest::newRow("about") << "이 시집은...."
                               << "F2";
    }
    void menuItemsAreNamedWithoutPadding() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        std::map<QString, QString> items;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* i, int d) {
            if (!i || d > 6) return;
            if (i->role() == QAccessible::MenuItem) {
                items[i->text(QAccessible::Name)] = i->text(QAccessible::Accelerator);
                QVERIFY(i->actionInterface());
                // As "mnemonic;path;shortcut", the form screen readers read:
                // a lone key they take for the path, which they never say.
                const QString key = i->text(QAccessible::Accelerator);
                const QStringList bindings = i->actionInterface()->keyBindingsForAction(
                    i->actionInterface()->actionNames().value(0));
                QCOMPARE(bindings.size(), 1);
                QVERIFY2(bindings[0] == ";;" + key || bindings[0] == key + ";;",
                         qPrintable(bindings[0]));
                if (!key.startsWith("Alt+")) QCOMPARE(bindings[0], ";;" + key);
            }
            for (int c = 0; c < i->childCount(); ++c) walk(i->child(c), d + 1);
        };
        walk(QAccessible::queryAccessibleInterface(WindowOf(*book.main)->findChild<QMenuBar*>()),
             0);
        QVERIFY2(items.count(name), qPrintable(QStringList(name).join("")));
        QCOMPARE(items[name], key);
    }

    // Every one of the 71 pages carries its words: its title, its section
    // and the verses of the texts file the pictures are drawn from; so does
    // the palette entry that chooses it.
    void everyPageCarriesItsWords() {
        int pages = 0;
        for (const PageRow& row : Pages()) {
            TForm* window = Application->FindForm(row.window);
            TForm* palette = Application->FindForm(row.palette);
            for (std::size_t n = 0; n < row.pages.size(); ++n) {
                const auto& [slot, entry, title] = row.pages[n];
                // Parts number their pages from 1; the letters from the preface, 0.
                const int number = int(n) + (row.section[0] ? 1 : 0);
                const QString picture =
                    QString("%1-%2.bmp").arg(row.picture).arg(number, 2, 10, QChar('0'));
                const QString verses = Verses(picture);
                QVERIFY2(verses.count('\n') >= 6, qPrintable(picture));
                QString section = row.section;
                if (section.isEmpty()) section = QString(title).remove(' ').left(2);
                const QString words = QString(title) + "\n" + section + "\n\n" + verses;
                auto* image =
                    dynamic_cast<TImage*>(window->FindComponent("Image" + std::to_string(slot)));
                QCOMPARE(QString::fromStdString(image->AccessibleDescription()), words);
                QCOMPARE(Iface(image)->text(QAccessible::Name), OneLine(Heard(words)));
                QCOMPARE(Iface(image)->text(QAccessible::Description), QString());
                if (entry) {
                    // The entry says its page while the page is on view, and
                    // only then.
                    TRadioButton* e = PaletteEntry(*palette, entry);
                    QCOMPARE(QString::fromStdString(e->AccessibleDescription()), QString());
                    ShowPage(*window, *image);
                    QCOMPARE(QString::fromStdString(e->AccessibleDescription()), words);
                    // On a braille display a button is its name alone: the
                    // words are the name, said once.
                    QCOMPARE(Iface(e)->text(QAccessible::Name), OneLine(Heard(words)));
                    QCOMPARE(Iface(e)->text(QAccessible::Description), QString());
                    window->Close();
                    QCOMPARE(QString::fromStdString(e->AccessibleDescription()), QString());
                    window->Show();
                    for (int other = 1; other <= 14; ++other)
                        if (other != entry)
                            QCOMPARE(QString::fromStdString(
                                         PaletteEntry(*palette, other)->AccessibleDescription()),
                                     QString());
                    window->Close();
                }
                ++pages;
            }
        }
        QCOMPARE(pages, 71);
        // Read through the picture's interface, too.
        QAccessibleInterface* panel =
            QAccessible::queryAccessibleInterface(WidgetOf(*book.part1->Panel1));
        QAccessibleInterface* cover = nullptr;
        for (int i = 0; i < panel->childCount(); ++i)
            if (panel->child(i)->text(QAccessible::Name) == "제 1 부 사랑의 기술.")
                cover = panel->child(i);
        QVERIFY(cover);
        QCOMPARE(cover->text(QAccessible::Description), QString());
    }

    // The help page and the cover say what is written on them.
    void helpAndCoverCarryTheirWords() {
        const QString help = QString::fromStdString(book.help->Image1->AccessibleDescription());
        QVERIFY2(help.startsWith("도움말\n\n차례 (Alt+Q)\n1부 사랑의 기술: Ctrl+F1\n"),
                 qPrintable(help));
        QVERIFY(help.contains("팔레트에서는 화살표 키로 앞뒤 시로 옮겨 갑니다."));
        QCOMPARE(QString::fromStdString(book.main->Image3->AccessibleDescription()),
                 QString("별무리 정원\n버슬 시집"));
    }

    // A real scan brings its words in a text file of the same name beside it.
    void aScanBringsItsWords() {
        DestroyBook();
        QTemporaryDir pictures;
        for (const QString& name : QDir(":/pictures").entryList(QDir::Files))
            QVERIFY(QFile::copy(":/pictures/" + name, pictures.filePath(name)));
        const QByteArray poem = "바다에서\n제 2 부 절망 학습\n\n파도가 먼저 와서\n발을 적신다";
        QFile::remove(pictures.filePath("part2-05.txt"));
        QFile text(pictures.filePath("part2-05.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(poem + "\n");
        text.close();
        QFile::remove(pictures.filePath("part2-06.txt"));
        QFile layout(":/layouts/TForm2.layout");
        QVERIFY(layout.open(QIODevice::ReadOnly));
        SetLayoutOverride("TForm2", layout.readAll().toStdString(), pictures.path().toStdString());
        CreateBook();
        ClearLayoutOverrides();
        QCOMPARE(QString::fromStdString(book.part2->Image[6]->AccessibleDescription()),
                 QString(poem));
        ShowPage(*book.part2, *book.part2->Image[6]);
        QCOMPARE(QString::fromStdString(PaletteEntry(*book.palette2, 5)->AccessibleDescription()),
                 QString(poem));
        // A picture without one says nothing of its own.
        QCOMPARE(QString::fromStdString(book.part2->Image[7]->AccessibleDescription()), QString());
    }

    // A page's words are said by its picture and by its palette entry while
    // the page is on view, never by whatever control has the keyboard. (How
    // a screen reader is told of a page that comes on view is heard end to
    // end, with Orca: the offscreen platform has no assistive technology.)
    void aPageIsSaidOnlyByItsOwnControls() {
        // As the open-book command leaves them: the page and contents windows
        // open, the palette with the keyboard.
        book.part1->Show();
        book.contents->Show();
        book.palette1->Show();
        QVERIFY(Activate(book.palette1));
        PaletteEntry(*book.palette1, 1)->SetFocus();
        QTRY_VERIFY(PaletteEntry(*book.palette1, 1)->Focused());
        // Chosen through the entry's own action, as a screen reader does: the
        // entry takes the keyboard and says its page.
        Iface(PaletteEntry(*book.palette1, 3))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(PaletteEntry(*book.palette1, 3)->Focused());
        const QString third =
            Heard("사랑의기술3\n제 1 부 사랑의 기술\n\n" + Verses("part1-04.bmp"));
        QCOMPARE(Iface(PaletteEntry(*book.palette1, 3))->text(QAccessible::Name), OneLine(third));
        QCOMPARE(Iface(book.part1->Image[5])->text(QAccessible::Name), OneLine(third));
        QCOMPARE(Iface(PaletteEntry(*book.palette1, 1))->text(QAccessible::Name),
                 QString("사랑의기술1"));

        // The keyboard in the contents window: its button says nothing of it.
        book.contents->Button3->SetFocus();
        QTRY_VERIFY(book.contents->Button3->Focused());
        ChooseEntry(*book.palette1, 5);
        QTest::qWait(20);
        QVERIFY(book.contents->Button3->Focused());
        QCOMPARE(Iface(book.contents->Button3)->text(QAccessible::Description), QString());
        QCOMPARE(Iface(PaletteEntry(*book.palette1, 3))->text(QAccessible::Name),
                 QString("사랑의기술3"));
        QCOMPARE(Iface(PaletteEntry(*book.palette1, 5))->text(QAccessible::Name),
                 OneLine(Heard("사랑의기술5\n제 1 부 사랑의 기술\n\n" + Verses("part1-06.bmp"))));
        // A cover has no entry: none says anything but its own name.
        book.contents->Button2->Click();
        for (int n = 1; n <= 14; ++n) {
            QAccessibleInterface* e = Iface(PaletteEntry(*book.palette1, n));
            QVERIFY2(!e->text(QAccessible::Name).contains("제 1 부"),
                     qPrintable(e->text(QAccessible::Name)));
            QCOMPARE(e->text(QAccessible::Description), QString());
        }
    }

    // The help, dedication and about windows say their words when they come
    // up (a screen reader reads a window's description then), and again on
    // request.
    void windowsWithWordsSayThem() {
        const QString help = Iface(book.help)->text(QAccessible::Description);
        // On one line, as a braille display shows them.
        QVERIFY2(help.startsWith("도움말. 차례 Alt+Q. 1부 사랑의 기술, Ctrl+F1. "),
                 qPrintable(help));
        QVERIFY(help.contains(" 도움말 보기, F1. "));
        const QString dedication = Iface(book.dedication)->text(QAccessible::Description);
        QVERIFY2(dedication.endsWith(" 들꽃마루모든걸음위에드립니다."), qPrintable(dedication));
        book.main->Show();
        book.main->BitBtn2->Click();
        QCOMPARE(Iface(book.about)->text(QAccessible::Description),
                 QString("별무리 정원, 버슬 시집. 누구나 자유롭게 보고 사용할 수 있습니다. "
                         "별무리 정원, 버슬 시집."));
        book.main->N14->Click();
        QVERIFY(Iface(book.about)
                    ->text(QAccessible::Description)
                    .contains(" 끝내시려면 꽂아두기를 누르세요.안녕히..Good Days. "));
        // The hidden letter leaves only a rule of dashes on view: nothing to say.
        book.contents->Panel2Click(nullptr);
        book.contents->Button1Click(nullptr);
        QCOMPARE(Iface(book.about)->text(QAccessible::Description), QString());
        // A page window has no words of its own: its picture says them.
        QCOMPARE(Iface(book.part1)->text(QAccessible::Description), QString());
    }

    // Nothing a screen reader is given to say has a symbol that it reads out
    // by name, in any window, on any page.
    void noSymbolIsReadOut() {
        QStringList texts;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* i, int d) {
            if (!i || d > 30) return;
            texts << i->text(QAccessible::Name) << i->text(QAccessible::Description);
            for (int c = 0; c < i->childCount(); ++c) walk(i->child(c), d + 1);
        };
        for (const auto& [entry, form] : BookEntries()) walk(Iface(form), 0);
        for (const PageRow& row : Pages())
            for (const auto& [slot, entry, title] : row.pages) {
                auto* window = Application->FindForm(row.window);
                ShowPage(*window, *dynamic_cast<TImage*>(
                                      window->FindComponent("Image" + std::to_string(slot))));
                if (entry)
                    texts << Iface(PaletteEntry(*Application->FindForm(row.palette), entry))
                                 ->text(QAccessible::Description);
            }
        QVERIFY(texts.size() > 500);
        const QString symbols = QStringLiteral("·—–()[]{}:;/|*‘’“”\"<>~_");
        for (const QString& t : texts)
            for (QChar c : t) QVERIFY2(!symbols.contains(c), qPrintable(t));
    }

    // The cover's buttons under the grey panel, and the hidden letter's
    // button under the contents window's panel, cannot be seen: assistive
    // technology is told they are not showing, while the keyboard reaches
    // them as before.
    void coveredControlsAreNotShowing() {
        book.main->Show();
        QVERIFY(!Iface(book.main->BitBtn2)->state().offscreen);
        book.main->n6Click(nullptr);
        QVERIFY(Iface(book.main->BitBtn2)->state().offscreen);
        QVERIFY(Iface(book.main->BitBtn1)->state().offscreen);
        QVERIFY(Iface(book.main->BitBtn2)->state().focusable);
        QVERIFY(!Iface(book.main->Panel9)->state().offscreen);
        book.contents->Show();
        QVERIFY(Iface(book.contents->Button1)->state().offscreen);
        QVERIFY(!Iface(book.contents->Button2)->state().offscreen);
        QVERIFY(!Iface(book.contents->Button3)->state().offscreen);
    }

    // Stops of the keyboard that show nothing say what they are.
    void invisibleStopsSayWhatTheyAre() {
        QCOMPARE(Iface(book.main->ListBox1)->text(QAccessible::Name),
                 QString("보이지 않는 타이틀 곡 목록"));
        QCOMPARE(Iface(book.player->CancelBtn)->text(QAccessible::Name),
                 QString("보이지 않는 취소 단추"));
        QVERIFY(book.player->CancelBtn->TabStop());
    }

    // The player's nine buttons are buttons to assistive technology, with
    // their names and whether they work now; the keyboard never reaches them.
    void thePlayersButtonsAreButtons() {
        QAccessibleInterface* bar = Iface(book.player->MediaPlayer1);
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* b = bar->child(i);
            if (b->role() != QAccessible::Button) continue;
            names << b->text(QAccessible::Name);
            QVERIFY(b->state().disabled);  // no file open
            QVERIFY(!b->state().focusable);
            QCOMPARE(b->actionInterface()->actionNames(),
                     QStringList{QAccessibleActionInterface::pressAction()});
        }
        // Flat review reads a button by its name alone: the name says it
        // cannot be pressed.
        QStringList expected{"재생",           "일시 정지",    "정지", "다음",  "이전",
                             "한 장면 앞으로", "한 장면 뒤로", "녹음", "꺼내기"};
        for (QString& e : expected) e += ", 누를 수 없음";
        QCOMPARE(names, expected);
        QVERIFY(!book.player->MediaPlayer1->TabStop());
    }
};

BOOK_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
