#include "platform/layout/layout.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <thread>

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
    // An embedded picture is copied once, straight from the program's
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

// Embedded pictures decoded ahead on a thread of their own, while the GUI
// thread builds windows. Only successes are kept: a picture that fails is
// read again by the loader, which reports it as it always does.
class PicturePrefetch {
  public:
    ~PicturePrefetch() { Cancel(); }

    void Start(std::vector<std::pair<String, String>> layouts) {
        Cancel();
        LoadImagePlugins();
        {
            const std::lock_guard<std::mutex> hold(lock_);
            ready_.clear();
            pending_.clear();
            listed_ = false;
            cancelled_ = false;
        }
        worker_ = std::thread([this, layouts = std::move(layouts)] { Run(layouts); });
    }

    // The decoded picture, waiting while it is still being decoded; false
    // when it was not asked for, is taken already or failed.
    bool Take(const String& name, TPicture::Kind kind, TPicture& out) {
        std::unique_lock<std::mutex> hold(lock_);
        if (!worker_.joinable()) return false;
        const Key key{name, kind};
        changed_.wait(hold, [&] { return listed_ && !pending_.contains(key); });
        const auto it = ready_.find(key);
        if (it == ready_.end()) return false;
        out = std::move(it->second);
        ready_.erase(it);
        return true;
    }

    // Stops after the picture being decoded and forgets the rest: nobody
    // will take them (start-up failed, or a new start begins).
    void Cancel() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            cancelled_ = true;
        }
        Join();
        const std::lock_guard<std::mutex> hold(lock_);
        ready_.clear();
        pending_.clear();
    }

    std::size_t Waiting() {
        const std::lock_guard<std::mutex> hold(lock_);
        return ready_.size() + pending_.size();
    }

  private:
    using Key = std::pair<String, TPicture::Kind>;

    // The first decode loads the toolkit's image plug-ins, which consult every
    // plug-in even for a BMP. Done here, on the calling thread, so that only
    // one thread loads libraries during start-up.
    static void LoadImagePlugins() {
        static const bool loaded = [] {
            QImage one(1, 1, QImage::Format_Indexed8);
            one.setColorCount(1);
            one.fill(0);
            QByteArray bmp;
            QBuffer out(&bmp);
            out.open(QIODevice::WriteOnly);
            one.save(&out, "BMP");
            return QImage().loadFromData(bmp, "BMP");
        }();
        (void)loaded;
    }

    static void Collect(const LayoutNode& node, std::vector<Key>& out) {
        for (const LayoutProperty& p : node.properties) {
            if (p.value.kind != LayoutValue::Str || BadPictureName(p.value.text)) continue;
            if (p.name == "Picture" || p.name == "Glyph" || p.name == "Glyph.Data")
                out.push_back({p.value.text, TPicture::Kind::Palette256});
            else if (p.name == "Icon")
                out.push_back({p.value.text, TPicture::Kind::Icon16});
        }
        for (const LayoutNode& c : node.children) Collect(c, out);
    }

    void Run(const std::vector<std::pair<String, String>>& layouts) {
        std::vector<Key> named;
        for (const auto& [file, text] : layouts) {
            try {
                Collect(ParseLayout(text, file), named);
            } catch (const ELayoutError&) {
                // The loader reports it when it reads the layout.
            }
        }
        std::vector<Key> order;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            for (const Key& key : named)
                if (pending_.insert(key).second) order.push_back(key);
            listed_ = true;
        }
        changed_.notify_all();
        for (const Key& key : order) {
            {
                const std::lock_guard<std::mutex> hold(lock_);
                if (cancelled_) break;
            }
            TPicture picture;
            bool ok = false;
            const auto data = ReadFile(":/pictures/" + QString::fromStdString(key.first), ok);
            try {
                if (ok) picture.LoadFromData(data, key.second, key.first);
            } catch (const Exception&) {
                ok = false;
            }
            {
                const std::lock_guard<std::mutex> hold(lock_);
                if (pending_.erase(key) && ok) ready_.emplace(key, std::move(picture));
            }
            changed_.notify_all();
        }
    }

    void Join() {
        if (worker_.joinable()) worker_.join();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::thread worker_;
    bool listed_ = false;
    bool cancelled_ = false;
    std::set<Key> pending_;
    std::map<Key, TPicture> ready_;
};

PicturePrefetch& Prefetch() {
    static PicturePrefetch prefetch;
    return prefetch;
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
        if (ctx_.pictureDir == ":/pictures" && Prefetch().Take(name, kind, pic)) {
            pic.SetText(PictureText(ctx_.pictureDir, name));
            return;
        }
        bool ok = false;
        const auto data = ReadFile(QString::fromStdString(ctx_.pictureDir + "/" + name), ok);
        if (!ok) Fail("picture '" + name + "' not found");
        try {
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
std::map<String, Override>& Overrides() {
    static std::map<String, Override> o;
    return o;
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

void PrefetchLayoutPictures(const std::vector<String>& classNames) {
    std::vector<std::pair<String, String>> layouts;
    for (const String& className : classNames) {
        if (Overrides().contains(className)) continue;
        QFile f(":/layouts/" + QString::fromStdString(className) + ".layout");
        if (f.open(QIODevice::ReadOnly))
            layouts.emplace_back(className + ".layout", f.readAll().toStdString());
    }
    Prefetch().Start(std::move(layouts));
}

void CancelLayoutPicturePrefetch() {
    Prefetch().Cancel();
}

std::size_t LayoutPicturesWaiting() {
    return Prefetch().Waiting();
}

void SetLayoutOverride(const String& className, const String& text, const String& pictureDir) {
    Overrides()[className] = {text, pictureDir};
}

void ClearLayoutOverrides() {
    Overrides().clear();
}
