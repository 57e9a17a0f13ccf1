#include "platform/layout/layout.h"

#include <QFile>
#include <QResource>
#include <QString>
#include <map>

#include "platform/core/context.h"
#include "platform/core/properties.h"

namespace {
std::vector<std::uint8_t> ReadFile(const QString& path, bool& ok) {
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly);
    if (!ok) return {};
    // Pictures of the book are at most a few hundred kilobytes.
    if (f.size() > 64 * 1024 * 1024) {
        ok = false;
        return {};
    }
    // An embedded file is copied once, straight from the program's
    // image; the same element type on both sides makes the copy a memcpy,
    // not a byte loop. (A file on disk is read: it may change under a map.)
    if (path.startsWith(':'))
        if (const uchar* mapped = f.map(0, f.size())) return {mapped, mapped + f.size()};
    const QByteArray data = f.readAll();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    return {bytes, bytes + data.size()};
}

bool BadPictureName(const String& name) {
    return name.empty() || name.find('/') != String::npos || name.find('\\') != String::npos ||
           name == "." || name == "..";
}

// The words a picture shows lie beside it in a UTF-8 text file of the same
// name; a picture without one has none.
String PictureText(const String& dir, const String& name) {
    const auto dot = name.rfind('.');
    bool ok = false;
    const auto data =
        ReadFile(QString::fromStdString(dir + "/" + name.substr(0, dot) + ".txt"), ok);
    if (!ok) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()))
        .trimmed()
        .toStdString();
}

// Later settings of properties that name other components, in the order
// first set.
struct Deferred {
    String path;  // of the component
    LayoutProperty property;
    std::function<void(const TPropertyReader&)> then;
};

struct Context {
    TComponent& root;
    String file;
    String pictureDir;
    std::vector<Deferred> later;
    std::vector<TComponent*> built;
};

class Reader : public TPropertyReader {
  public:
    Reader(Context& ctx, const String& path, const LayoutProperty& p)
        : ctx_(ctx), path_(path), p_(p) {}

    const LayoutProperty& Property() const override { return p_; }
    void Picture(TPicture& pic, TPicture::Kind kind) const override {
        const String name = Str();
        if (BadPictureName(name)) Fail("bad picture name '" + name + "'");
        const QString path = QString::fromStdString(ctx_.pictureDir + "/" + name);
        // A picture embedded in the program lasts as long as the program: it
        // is read where it lies, not copied.
        const QResource embedded(path);
        const bool inPlace = embedded.isValid() && embedded.data() &&
                             embedded.compressionAlgorithm() == QResource::NoCompression;
        bool ok = inPlace;
        const auto data = inPlace ? std::vector<std::uint8_t>() : ReadFile(path, ok);
        if (!ok) Fail("picture '" + name + "' not found");
        try {
            if (inPlace)
                pic.LoadFromLastingData({embedded.data(), std::size_t(embedded.size())}, kind,
                                        name);
            else
                pic.LoadFromData(data, kind, name);
        } catch (const Exception& e) {
            Fail("picture '" + name + "': " + e.Message());
        }
        pic.SetText(PictureText(ctx_.pictureDir, name));
    }
    void Later(std::function<void(const TPropertyReader&)> then) const override {
        for (Deferred& d : ctx_.later)
            if (d.path == path_ && d.property.name == p_.name) {
                d = {path_, p_, std::move(then)};
                return;
            }
        ctx_.later.push_back({path_, p_, std::move(then)});
    }

  protected:
    ELayoutError Error(const String& why) const override {
        return ELayoutError(ctx_.file, p_.line, path_ + "." + p_.name, why);
    }
    const TComponent& Root() const override { return ctx_.root; }

  private:
    Context& ctx_;
    const String& path_;
    const LayoutProperty& p_;
};

void SetProperties(Context& ctx, const String& path, const LayoutNode& node, TComponent& c) {
    const TPropertyTable& table = c.Properties();
    for (const LayoutProperty& p : node.properties) {
        const Reader reader(ctx, path, p);
        const TPropertyTable::Entry* entry = table.Find(p.name);
        if (!entry) reader.Fail("unknown property");
        entry->set(c, reader);
    }
}

void BuildChildren(Context& ctx, const String& path, const LayoutNode& node, TComponent& parent) {
    for (const LayoutNode& child : node.children) {
        const String childPath = path + "." + child.name;
        const auto fail = [&](int line, const String& why) {
            throw ELayoutError(ctx.file, line, childPath, why);
        };
        const TComponentClass* cls = FindComponentClass(child.className);
        if (!cls) fail(child.line, "unknown class '" + child.className + "'");
        if (ctx.root.FindComponent(child.name))
            fail(child.line, "duplicate name '" + child.name + "'");
        TComponent* c = cls->create(&ctx.root);
        c->SetLoading(true);
        ctx.built.push_back(c);
        c->SetName(child.name);
        if (!ctx.root.AssignField(child.name, c))
            fail(child.line, "'" + child.name + "' is not a " + child.className + " in the form");
        if (const String why = c->PlaceIn(parent); !why.empty()) fail(child.line, why);
        SetProperties(ctx, childPath, child, *c);
        if (!child.children.empty() && c->Holds() == TComponent::TNesting::Nothing)
            fail(child.children.front().line, "only windowed controls hold other controls");
        BuildChildren(ctx, childPath, child, *c);
    }
}

struct Override {
    String text, pictureDir;
};
struct LayoutOverrides {
    std::map<String, Override> byClass;
};
std::map<String, Override>& Overrides() {
    return TContext::Current().Share<LayoutOverrides>().byClass;
}

}  // namespace

void LoadFormFromText(TComponent& form, const String& text, const String& file,
                      const String& pictureDir) {
    const LayoutNode root = ParseLayout(text, file);
    if (root.className != form.ClassName())
        throw ELayoutError(file, root.line, root.name,
                           "layout is for " + root.className + ", not " + form.ClassName());
    form.SetName(root.name);
    Context ctx{form, file, pictureDir, {}, {}};
    // A layout that fails leaves its components half set up and loading:
    // the error ends the form.
    SetProperties(ctx, root.name, root, form);
    BuildChildren(ctx, root.name, root, form);
    for (const Deferred& d : ctx.later) d.then(Reader(ctx, d.path, d.property));
    if (auto missing = form.UnboundFields(); !missing.empty())
        throw ELayoutError(file, root.line, root.name,
                           "no component for field '" + missing.front() + "'");
    // The form first: its scaling to the screen changes the fonts once more.
    form.Loaded();
    for (TComponent* c : ctx.built) {
        c->SetLoading(false);
        c->Loaded();
    }
}

void LoadFormLayout(TComponent& form, const String& className) {
    if (auto it = Overrides().find(className); it != Overrides().end()) {
        LoadFormFromText(form, it->second.text, className + ".layout", it->second.pictureDir);
        return;
    }
    const QString path = ":/layouts/" + QString::fromStdString(className) + ".layout";
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ELayoutError(className + ".layout", 0, className, "layout not found");
    LoadFormFromText(form, f.readAll().toStdString(), className + ".layout");
}

void SetLayoutOverride(const String& className, const String& text, const String& pictureDir) {
    Overrides()[className] = {text, pictureDir};
}

void ClearLayoutOverrides() {
    Overrides().clear();
}
