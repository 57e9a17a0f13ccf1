#pragma once

// What the fuzz targets and the regression test hold the layout loader to.
// Each check returns an empty string when the input was handled as promised,
// else what went wrong.

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <algorithm>
#include <memory>

#include "platform/core/properties.h"
#include "platform/layout/layout.h"
#include "platform/widgets/form.h"

namespace fuzz {

inline const char* const kLayoutFile = "fuzz.layout";

// Takes any class name and offers every handler the text names, of the kind
// the classes' tables give its event, so that the loader gets past the
// handlers to the rest.
class TAnyForm : public TForm {
  public:
    explicit TAnyForm(const LayoutNode& root) : TForm(nullptr), class_(root.className) {
        Bind(root, &TForm::Table());
    }
    String ClassName() const override { return class_; }

  private:
    void Bind(const LayoutNode& node, const TPropertyTable* table) {
        for (const LayoutProperty& p : node.properties) {
            if (p.value.kind != LayoutValue::Ident || !table) continue;
            if (const auto* entry = table->Find(p.name); entry && entry->idleHandler)
                AddHandler(p.value.text, entry->idleHandler());
        }
        for (const LayoutNode& c : node.children) {
            const TComponentClass* cls = FindComponentClass(c.className);
            Bind(c, cls ? cls->properties : nullptr);
        }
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

}  // namespace fuzz
