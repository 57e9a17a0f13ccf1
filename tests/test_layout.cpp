// Reading layout descriptions: values, and errors that name the file, the
// line and the property path.
#include <QBuffer>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <span>
#include <vector>

#include "book/windows.h"
#include "platform/layout/layout.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/stdctrls.h"
#include "support/pictures.h"
#include "support/test_form.h"
#include "support/test_main.h"

namespace {

// A form class that declares one control as a field. Field ties the name "Panel1" to the pointer,
// and loading a layout has to find an object of that name and of the pointer's class to fill it.
class TFieldForm : public TForm {
  public:
    explicit TFieldForm(TComponent* owner) : TForm(owner) { Field("Panel1", Panel1); }
    String ClassName() const override { return "TFieldForm"; }
    TPanel* Panel1;
};

}  // namespace

// Tests two stages: ParseLayout turns text into a tree of nodes, and TTestForm::Load and
// LoadFormFromText apply a text to a live form. The temporary folder holds the pictures the
// layouts name and is deleted with the test object.
class TestLayout : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

  private slots:
    // Writes one good picture and, for the picture rows of errorsNameFileLineAndPath, one file for
    // each way a picture can be refused. Changing a size or format here can change the reason
    // those rows expect.
    void initTestCase() {
        QVERIFY(dir.isValid());
        const QImage good = ColumnPicture(40, 30);
        QVERIFY(SaveBmp(good, dir.filePath("good.bmp")));
        QFile in(dir.filePath("good.bmp"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile cut(dir.filePath("truncated.bmp"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // The first half keeps the start of the file, so it still looks like a BMP and fails for
        // its missing data, not for its header.
        cut.write(bytes.left(bytes.size() / 2));
        cut.close();
        QVERIFY(SaveBmp(good.convertToFormat(QImage::Format_RGB888), dir.filePath("rgb24.bmp")));
        QImage few(8, 8, QImage::Format_Indexed8);
        // The 16-entry table is what gets this 8-bit image saved at 4 bits per pixel, the depth
        // the row "16-colour picture" expects in the error.
        few.setColorTable(QVector<QRgb>(16, qRgb(1, 2, 3)));
        few.fill(0);
        QVERIFY(SaveBmp(few, dir.filePath("few.bmp")));
        QVERIFY(SaveSixteenColourBmp(24, 16, dir.filePath("icon.bmp")));
        QFile text(dir.filePath("text.bmp"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is not a picture at all, but long enough to look like a header......");
    }
    // Forms are made with new and owned by Application, so the tests never delete them. Destroying
    // them here also covers a test that returned early from a failed check.
    void cleanup() { Application->DestroyComponents(); }

    // A picture of lasting data is used in place when it is 8-bit, top-down
    // and its rows are on 4-byte boundaries, and decoded into a copy
    // otherwise; either way it is the picture the toolkit reads from the
    // same bytes, and bad headers are refused at once.
    void lastingPictures_data() {
        QTest::addColumn<bool>("topDown");
        QTest::addColumn<int>("shift");  // bytes before the file in memory
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("top-down, aligned") << true << 0 << true;
        QTest::newRow("top-down, off a 4-byte boundary") << true << 1 << false;
        QTest::newRow("bottom-up") << false << 0 << false;
    }
    void lastingPictures() {
        QFETCH(bool, topDown);
        QFETCH(int, shift);
        QFETCH(bool, inPlace);
        // 38 x 3: rows of 38 bytes are padded to 40.
        const QImage drawn = ColumnPicture(38, 3);
        QByteArray file;
        QBuffer out(&file);
        QVERIFY(out.open(QIODevice::WriteOnly) && drawn.save(&out, "BMP"));
        // 1078 is two more than a multiple of 4, so the pixels would start off a word boundary
        // even in an aligned buffer. Two padding bytes move them to 1080, which is a multiple of
        // 4, and leave alignment to shift alone.
        const int offset = 1080;  // past the 1078 bytes of headers and table
        file.insert(1078, 2, '\0');
        // Bytes 10 to 13 of a BMP hold the offset of its pixels, lowest byte first. 1080 is 0x438,
        // so these two become 0x38 and 0x04 and the upper two stay zero.
        file[10] = char(offset & 0xFF);
        file[11] = char(offset >> 8);
        if (topDown) {
            QByteArray rows;
            // The rows were written bottom row first. Taking them from the last to the first puts
            // the top row in front.
            for (int y = 2; y >= 0; --y) rows += file.mid(offset + 40 * y, 40);
            file.replace(offset, rows.size(), rows);
            // A negative height marks a BMP as top-down. Bytes 22 to 25 become FD FF FF FF, which
            // is -3 as a 32-bit little-endian number.
            file[22] = char(-3);
            file[23] = file[24] = file[25] = char(0xFF);
        }
        // Kept in a word-aligned buffer, as long as the picture.
        std::vector<std::uint32_t> words(std::size_t(file.size() + shift) / 4 + 1);
        // With shift 1 the pixels begin at 1 + 1080 = 1081 bytes into the aligned buffer, off a
        // 4-byte boundary, though the file's content is the same. The extra word in the buffer's
        // size makes room for the shift and the rounding down.
        auto* base = reinterpret_cast<std::uint8_t*>(words.data()) + shift;
        std::memcpy(base, file.constData(), std::size_t(file.size()));
        const std::span<const std::uint8_t> data(base, std::size_t(file.size()));

        // Declared after words, so it is destroyed first: a picture used in place points into that
        // buffer and must not outlive it.
        TPicture picture;
        picture.LoadFromLastingData(data, TPicture::Kind::Palette256, "p.bmp");
        QCOMPARE(ImageOf(picture), QImage::fromData(file, "BMP"));
        // The far corner is also compared with the colour that was drawn, so the check does not
        // rest on Qt's decoder alone.
        QCOMPARE(ImageOf(picture).pixel(37, 2), ColumnPictureColor(37, 2));
        // In place means that the image's first byte is the very address of the pixels in the
        // buffer; a decoded copy lies elsewhere.
        QCOMPARE(ImageOf(picture).constBits() == base + offset, inPlace);

        // 1100 bytes hold the headers, the table and 20 of the 120 pixel bytes, so it is the rows
        // that fall short.
        QVERIFY_THROWS_EXCEPTION(
            Exception,
            picture.LoadFromLastingData(data.first(1100), TPicture::Kind::Palette256, "cut.bmp"));
        QCOMPARE(picture.Width(), 38);  // the failed load left it as it was
    }

    void errorsNameFileLineAndPath_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        auto row = [](const char* name, const char* body, int line, const char* path,
                      const char* reason) {
            QTest::newRow(name) << QString(body) << line << QString(path) << QString(reason);
        };
        row("unknown property", "  object P: TPanel\n    Colour = clRed\n  end\n", 7, "F.P.Colour",
            "unknown property");
        row("property of another class", "  object P: TPanel\n    Center = True\n  end\n", 7,
            "F.P.Center", "unknown property");
        row("bad number", "  object P: TPanel\n    Left = abc\n  end\n", 7, "F.P.Left",
            "expected a number");
        row("number out of range", "  object P: TPanel\n    Width = 99999999\n  end\n", 7,
            "F.P.Width", "out of range");
        row("bad colour", "  object P: TPanel\n    Color = clPurpel\n  end\n", 7, "F.P.Color",
            "expected a colour");
        row("bad enumeration", "  object P: TPanel\n    Align = alMiddle\n  end\n", 7, "F.P.Align",
            "unknown value 'alMiddle'");
        row("bad boolean", "  object P: TPanel\n    Visible = Yes\n  end\n", 7, "F.P.Visible",
            "True or False");
        row("unknown class", "  object X: TWidget\n  end\n", 6, "F.X", "unknown class 'TWidget'");
        row("unknown handler", "  object P: TPanel\n    OnClick = NoSuchHandler\n  end\n", 7,
            "F.P.OnClick", "unknown handler 'NoSuchHandler'");
        row("handler of another kind", "  object P: TPanel\n    OnMouseMove = Clicked\n  end\n", 7,
            "F.P.OnMouseMove", "does not fit");
        // Clicked fits the OnClick of a button, as aClassTakesItsBaseClassesProperties shows, but
        // the player's event of the same name is of another kind. Handlers are matched by kind,
        // not only by name.
        row("player's click of a plain control's kind",
            "  object M: TMediaPlayer\n    OnClick = Clicked\n  end\n", 7, "F.M.OnClick",
            "handler 'Clicked' does not fit this event");
        row("menu item's place", "  object M: TMenuItem\n  end\n", 6, "F.M",
            "a menu item must lie in a menu");
        row("active control named nowhere", "  ActiveControl = Nobody\n", 6, "F.ActiveControl",
            "no windowed control 'Nobody'");
        // The object exists, so this row differs from the one above: being found by name is not
        // enough, the control must be able to take the keyboard.
        row("active control that takes no keyboard",
            "  ActiveControl = I\n  object I: TImage\n  end\n", 6, "F.ActiveControl",
            "no windowed control 'I'");
        row("missing picture", "  object I: TImage\n    Picture = 'absent.bmp'\n  end\n", 7,
            "F.I.Picture", "'absent.bmp' not found");
        row("truncated picture", "  object I: TImage\n    Picture = 'truncated.bmp'\n  end\n", 7,
            "F.I.Picture", "truncated");
        row("24-bit picture", "  object I: TImage\n    Picture = 'rgb24.bmp'\n  end\n", 7,
            "F.I.Picture", "24 bits per pixel, expected 8");
        row("16-colour picture", "  object I: TImage\n    Picture = 'few.bmp'\n  end\n", 7,
            "F.I.Picture", "4 bits per pixel, expected 8");
        row("not a picture", "  object I: TImage\n    Picture = 'text.bmp'\n  end\n", 7,
            "F.I.Picture", "not a BMP file");
        // The reason is the name itself, not "not found": a path that climbs out of the picture
        // folder is refused as a name.
        row("picture outside the folder",
            "  object I: TImage\n    Picture = '../good.bmp'\n  end\n", 7, "F.I.Picture",
            "bad picture name");
        row("unterminated string", "  object P: TPanel\n    Caption = 'open\n  end\n", 7,
            "F.P.Caption", "unterminated string");
        row("missing end", "  object P: TPanel\n    Left = 1\n", 9, "F", "missing 'end'");
        // The line is that of the inner object, but the path stops at F.I, the picture that cannot
        // hold it.
        row("control on a picture", "  object I: TImage\n    object P: TPanel\n    end\n  end\n", 7,
            "F.I", "only windowed controls");
        row("visible window", "  Visible = True\n", 6, "F.Visible", "created hidden");
        row("duplicate name", "  object P: TPanel\n  end\n  object P: TPanel\n  end\n", 8, "F.P",
            "duplicate name");
        row("text after the value", "  object P: TPanel\n    Left = 1 2\n  end\n", 7, "F.P.Left",
            "unexpected text");
    }
    void errorsNameFileLineAndPath() {
        QFETCH(QString, body);
        QFETCH(int, line);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        auto* f = new TTestForm(Application);
        try {
            f->Load(body.toStdString(), dir.path().toStdString(), "broken.layout");
            QFAIL("no error");
        } catch (const ELayoutError& e) {
            QCOMPARE(QString::fromStdString(e.File), QString("broken.layout"));
            QCOMPARE(e.Line, line);
            QCOMPARE(QString::fromStdString(e.Path), path);
            // Rows give only a telling part of the reason, so wording around it may change. File,
            // line and path are compared in full.
            QVERIFY2(QString::fromStdString(e.Reason).contains(reason), e.what());
            // The message as a whole begins like "broken.layout:7: F.P.Left: ", with the reason
            // after it.
            QVERIFY(QString(e.what()).startsWith(
                QString("broken.layout:%1: %2: ").arg(line).arg(path)));
        }
    }

    void aDeclaredFieldMustBeInTheLayoutWithItsClass() {
        // Three cases, each with a fresh form so that a failed load leaves nothing behind for the
        // next: the panel is absent, it is there with the wrong class, and it is there as
        // declared.
        auto* f = new TFieldForm(Application);
        QVERIFY_THROWS_EXCEPTION(ELayoutError,
                                 LoadFormFromText(*f, "object F: TFieldForm\nend\n", "f.layout"));
        auto* g = new TFieldForm(Application);
        QVERIFY_THROWS_EXCEPTION(
            ELayoutError,
            LoadFormFromText(*g, "object F: TFieldForm\n  object Panel1: TImage\n  end\nend\n",
                             "g.layout"));
        auto* h = new TFieldForm(Application);
        LoadFormFromText(*h, "object F: TFieldForm\n  object Panel1: TPanel\n  end\nend\n",
                         "h.layout");
        QVERIFY(h->Panel1);
        QCOMPARE(h->Panel1->Parent(), static_cast<TWinControl*>(h));
    }

    // A class's table holds its own properties and those of every class it
    // derives from: a form takes a control's, a bitmap button those of a
    // control, a windowed control and a button.
    void aClassTakesItsBaseClassesProperties() {
        auto* f = new TTestForm(Application);
        // The button's lines are picked to reach each level: Left from the control, TabOrder from
        // the windowed control, Default from the button and Margin from the bitmap button. The
        // timer's Left has only to be accepted; its value is not read back.
        f->Load(
            "  Caption = 'window'\n"
            "  Color = clTeal\n"
            "  object B: TBitBtn\n"
            "    Left = 12\n"
            "    Caption = 'go'\n"
            "    TabOrder = 3\n"
            "    Default = True\n"
            "    Margin = 2\n"
            "    OnClick = Clicked\n"
            "  end\n"
            "  object T: TTimer\n"
            "    Left = 8\n"
            "    Interval = 250\n"
            "  end\n",
            dir.path().toStdString(), "derived.layout");
        QCOMPARE(QString::fromStdString(f->Caption()), QString("window"));
        QCOMPARE(f->Color(), clTeal);
        auto* b = dynamic_cast<TBitBtn*>(f->FindComponent("B"));
        QVERIFY(b);
        QCOMPARE(b->Left(), 12);
        QCOMPARE(QString::fromStdString(b->Caption()), QString("go"));
        QCOMPARE(b->TabOrder(), 3);
        QVERIFY(b->Default());
        QCOMPARE(b->Margin(), 2);
        QVERIFY(b->OnClick);
        auto* t = dynamic_cast<TTimer*>(f->FindComponent("T"));
        QVERIFY(t);
        QCOMPARE(t->Interval(), 250);
    }

    // The form's icon is the picture it names, a 24 x 16 one here.
    void theIconIsTheWindows() {
        auto* f = new TTestForm(Application);
        // Without an icon beforehand, the one found after loading can only come from the layout.
        QVERIFY(WindowOf(*f)->windowIcon().isNull());
        f->Load("  Icon = 'icon.bmp'\n", dir.path().toStdString(), "icon.layout");
        const QIcon icon = WindowOf(*f)->windowIcon();
        QVERIFY(!icon.isNull());
        // A single size equal to the picture's shows that the icon was neither scaled nor made
        // square.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(24, 16)});
    }

    // The active control takes the keyboard when the window first shows, in
    // place of the first in the tab order.
    void theActiveControlTakesTheKeyboard() {
        auto* f = new TTestForm(Application);
        // ActiveControl stands before the object it names, so the name can be looked up only once
        // the children have been read.
        f->Load(
            "  ActiveControl = Second\n"
            "  object First: TButton\n    TabOrder = 0\n    TabStop = True\n  end\n"
            "  object Second: TButton\n    TabOrder = 1\n    TabStop = True\n  end\n",
            ":/pictures", "active.layout");
        auto* second = dynamic_cast<TButton*>(f->FindComponent("Second"));
        QVERIFY(second);
        QCOMPARE(f->ActiveControl(), second);
        f->Show();
        // Activation and focus arrive through the event loop, so both are waited for instead of
        // checked once.
        QTRY_VERIFY(WindowOf(*f)->isActiveWindow());
        QTRY_VERIFY(second->Focused());
        // First comes first in the tab order and would otherwise have the keyboard.
        QVERIFY(!dynamic_cast<TButton*>(f->FindComponent("First"))->Focused());
    }

    void aLayoutIsForItsOwnClass() {
        auto* f = new TTestForm(Application);
        QVERIFY_THROWS_EXCEPTION(ELayoutError,
                                 LoadFormFromText(*f, "object F: TOther\nend\n", "o.layout"));
    }

    void valuesAreReadExactly() {
        // TX and TY are not real classes: ParseLayout only builds the tree, and class names are
        // checked when a form is loaded.
        const LayoutNode n = ParseLayout(
            "object A: TX\n"
            "  S = '  two  blanks ''quoted'''\n"
            "  T = 'a'#39'b' +\n    'c'\n"
            "  N = -13\n"
            "  E = []\n"
            "  F = [fsBold, fsItalic]\n"
            "  L = (\n    'rovtak.wav'\n    '둘')\n"
            "  I = clTeal\n"
            "  object B: TY\n  end\n"
            "end\n",
            "v.layout");
        // Seven properties, S to I; the nested object B is counted among the children instead.
        QCOMPARE(n.properties.size(), std::size_t(7));
        QCOMPARE(QString::fromStdString(n.properties[0].value.text),
                 QString("  two  blanks 'quoted'"));
        // #39 is the character with code 39, an apostrophe, and the plus sign carries the string
        // on to the next line, so the pieces join as a'bc.
        QCOMPARE(QString::fromStdString(n.properties[1].value.text), QString("a'bc"));
        QCOMPARE(n.properties[2].value.number, -13LL);
        QVERIFY(n.properties[3].value.items.empty());
        // A set in brackets and a list in parentheses both end up in items, the list's strings
        // without their quotes.
        QCOMPARE(n.properties[4].value.items, (std::vector<String>{"fsBold", "fsItalic"}));
        QCOMPARE(n.properties[5].value.items, (std::vector<String>{"rovtak.wav", "둘"}));
        // A colour name stays an identifier here; turning clTeal into a colour is left to the
        // loading of a form.
        QCOMPARE(n.properties[6].value.kind, LayoutValue::Ident);
        QCOMPARE(n.properties[6].line, 11);
        QCOMPARE(n.children.size(), std::size_t(1));
        QCOMPARE(n.children[0].line, 12);
    }

    // Every embedded layout reads without error.
    void embeddedLayoutsParse() {
        // The splash screen is added by hand to the names that ForEachBookWindow yields.
        std::vector<const char*> names{"Tsplashscreen"};
        ForEachBookWindow([&](const auto& row) { names.push_back(row.className); });
        // One splash screen and sixteen windows. The fixed count keeps the loop below from passing
        // over a shortened table; a new book window has to raise it.
        QCOMPARE(names.size(), std::size_t(17));
        for (const char* name : names) {
            QFile f(QString(":/layouts/%1.layout").arg(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            const LayoutNode n = ParseLayout(f.readAll().toStdString(), name);
            // The resource is found by class name, so a layout stored under another window's name
            // would show up here.
            QCOMPARE(QString::fromStdString(n.className), QString(name));
        }
    }
};

BOOK_TEST_MAIN(TestLayout)
#include "test_layout.moc"
