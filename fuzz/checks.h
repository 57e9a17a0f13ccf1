#pragma once

// What the fuzz targets and the regression test hold the loader and the
// picture reader to. Each check returns an empty string when the input was
// handled as promised, else what went wrong.

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <algorithm>
#include <memory>
#include <span>

#include "platform/form.h"
#include "platform/layout.h"
#include "platform/mediaplayer.h"
#include "platform/picture.h"

namespace fuzz {

inline const char* const kLayoutFile = "fuzz.layout";

// Takes any class name and offers every handler the text names, of the kind
// its event expects, so that the loader gets past the handlers to the rest.
class TAnyForm : public TForm {
  public:
    explicit TAnyForm(const LayoutNode& root) : TForm(nullptr), class_(root.className) {
        Bind(root);
    }
    String ClassName() const override { return class_; }

  private:
    void Notify(TObject*) {}
    void Mouse(TObject*, TMouseButton, TShiftState, int, int) {}
    void Move(TObject*, TShiftState, int, int) {}
    void Key(TObject*, int&, TShiftState) {}
    void Press(TObject*, char32_t&) {}
    void DragOver(TObject*, TObject*, int, int, bool&) {}
    void DragDrop(TObject*, TObject*, int, int) {}
    void Player(TObject*, TMPBtnType, bool&) {}

    void Bind(const LayoutNode& node) {
        for (const LayoutProperty& p : node.properties) {
            if (p.value.kind != LayoutValue::Ident || !p.name.starts_with("On")) continue;
            const String& h = p.value.text;
            if (p.name == "OnMouseDown" || p.name == "OnMouseUp")
                Handler(h, &TAnyForm::Mouse);
            else if (p.name == "OnMouseMove")
                Handler(h, &TAnyForm::Move);
            else if (p.name == "OnKeyDown")
                Handler(h, &TAnyForm::Key);
            else if (p.name == "OnKeyPress")
                Handler(h, &TAnyForm::Press);
            else if (p.name == "OnDragOver")
                Handler(h, &TAnyForm::DragOver);
            else if (p.name == "OnDragDrop")
                Handler(h, &TAnyForm::DragDrop);
            else if (p.name == "OnClick" && node.className == "TMediaPlayer")
                Handler(h, &TAnyForm::Player);
            else
                Handler(h, &TAnyForm::Notify);
        }
        for (const LayoutNode& c : node.children) Bind(c);
    }

    String class_;
};

// Fills `to` with the small pictures of `from` (the layouts name them) and a
// truncated one, cut.bmp. Returns how many pictures it holds.
inline int PreparePictures(const QString& from, const QString& to) {
    for (const QFileInfo& f : QDir(from).entryInfoList({"*.bmp"}, QDir::Files))
        if (f.size() <= 8 * 1024) QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()));
    QFile glyph(QDir(from).filePath("glyph-open.bmp")), cut(QDir(to).filePath("cut.bmp"));
    if (glyph.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly))
        cut.write(glyph.read(glyph.size() / 2));
    return static_cast<int>(QDir(to).entryList({"*.bmp"}).size());
}

// The error must name the file, a line of the text and, once the root object
// has a name, a property path.
inline String ErrorFault(const ELayoutError& e, const String& text, bool named) {
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (e.File != kLayoutFile) return String("error names another file: ") + e.what();
    if (e.Line < 1 || e.Line > lines) return String("error names no line of the text: ") + e.what();
    if (e.Reason.empty()) return String("error without a reason: ") + e.what();
    if (named && e.Path.empty()) return String("error without a path: ") + e.what();
    const String head = String(kLayoutFile) + ":" + std::to_string(e.Line) + ": ";
    if (!String(e.what()).starts_with(head)) return String("message lacks file:line: ") + e.what();
    return {};
}

// Reads and builds a layout into a throw-away form; pictures come from
// pictureDir. Anything but success or a layout error escapes to the caller.
inline String LayoutFault(const String& text, const String& pictureDir) {
    LayoutNode root;
    try {
        root = ParseLayout(text, kLayoutFile);
    } catch (const ELayoutError& e) {
        return ErrorFault(e, text, false);
    }
    String fault;
    {
        auto form = std::make_unique<TAnyForm>(root);
        try {
            LoadFormFromText(*form, text, kLayoutFile, pictureDir);
        } catch (const ELayoutError& e) {
            fault = ErrorFault(e, text, true);
        }
    }
    // Widgets let go of some of their parts through the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fault;
}

// A picture is refused with a reason or decoded to exactly what its header
// declares; decoding never accepts what validation refused.
inline String PictureFault(std::span<const std::uint8_t> bytes) {
    const auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                         std::uint32_t(bytes[at + 3]) << 24);
    };
    for (const auto kind : {TPicture::Kind::Palette256, TPicture::Kind::Icon16}) {
        const String refused = ValidateBitmap(bytes, kind);
        TPicture picture;
        try {
            picture.LoadFromData(bytes, kind, "fuzz.bmp");
        } catch (const Exception& e) {
            if (e.Message().empty()) return "refused without a reason";
            if (!picture.Empty()) return "a refused picture kept an image";
            continue;
        }
        if (!refused.empty()) return "decoded what validation refused: " + refused;
        const int height = i32(22);
        if (picture.Width() != i32(18) || picture.Height() != (height < 0 ? -height : height))
            return "decoded size differs from the header";
        if (picture.Image().colorCount() > (kind == TPicture::Kind::Palette256 ? 256 : 16))
            return "more colours than the kind allows";
        if (picture.Pixmap().isNull()) return "no pixmap for a decoded picture";
    }
    return {};
}

}  // namespace fuzz
