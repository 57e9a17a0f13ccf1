/*
 * Turns the text of a form layout into a live form, and stops with an ELayoutError naming file,
 * line and component path when the text does not fit. Parser first reads the whole text into a
 * tree of LayoutNode; LoadFormFromText then applies the root's properties to the form, and
 * BuildChildren creates the components below it, sets their properties and recurses. References
 * that need finished components, such as the form's menu, are resolved after that, and Loaded()
 * comes last. Beside this a worker thread can decode embedded pictures in advance, and LoadPicture
 * takes them from it when they are there. The class table, the overrides and the prefetcher are
 * shared by the whole process and built at first use.
 */
#include "platform/layout.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <thread>

#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/mediaplayer.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"

// The message is put together as file:line: path: reason, for example "Main.layout:12:
// Form1.Button1.Left: expected a number". With an empty path that part and its colon are left out.
// The pieces are also kept separately, so a caller need not take the text apart.
ELayoutError::ELayoutError(const String& file, int line, const String& path, const String& message)
    : Exception(file + ":" + std::to_string(line) + ": " + (path.empty() ? "" : path + ": ") +
                message),
      File(file),
      Path(path),
      Reason(message),
      Line(line) {}

// ------------------------------------------------------------------ parser

namespace {

// Recursive descent over the text with a single position and line counter. Line breaks carry
// meaning: a property ends at its line end, so most helpers skip blanks only, and SkipSpace is
// called just where a new line may begin.
class Parser {
  public:
    Parser(const String& text, const String& file) : s_(text), file_(file) {}

    // The root object starts with an empty parent path at depth 1. After its 'end' nothing but
    // white space may follow, so a second root object is an error.
    LayoutNode Document() {
        SkipSpace();
        LayoutNode root = Object("", 1);
        SkipSpace();
        if (pos_ < s_.size()) Fail("", "text after the last 'end'");
        return root;
    }

  private:
    [[noreturn]] void Fail(const String& path, const String& why) {
        throw ELayoutError(file_, line_, path, why);
    }

    void SkipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            // The line counter grows here and nowhere else. Code that moved past a '\n' by other
            // means would make the line numbers in later errors too small.
            if (c == '\n') ++line_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                ++pos_;
            else
                break;
        }
    }
    // Stops in front of a line break, so that AtLineEnd can still see it and SkipSpace can count
    // it.
    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Leaves the line break unread; the end of the text counts as a line end too, so the last
    // 'end' needs no newline after it.
    bool AtLineEnd() {
        SkipBlanks();
        return pos_ >= s_.size() || s_[pos_] == '\n';
    }
    // The dot belongs to a word, which makes "Font.Name" or "Items.Strings" one property name. The
    // cast is needed because std::isalnum is undefined for negative values, which a plain char may
    // have for bytes above 127.
    static bool IdentChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    }
    // Returns an empty string when no word starts here and reports nothing itself, so each caller
    // has to test the result and choose the message.
    String Ident() {
        SkipBlanks();
        size_t start = pos_;
        while (pos_ < s_.size() && IdentChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // Blanks before the character are consumed even when it does not match; a caller that must not
    // lose them has to save the position first.
    bool Expect(char c) {
        SkipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Reading, building and freeing a tree all recurse once per level: the
    // bound keeps a hostile layout from overflowing the stack.
    static constexpr int kMaxDepth = 64;

    LayoutNode Object(const String& parentPath, int depth) {
        LayoutNode n;
        // Taken before anything is read, so errors about the object as a whole point at its
        // 'object' line and not at its end.
        n.line = line_;
        if (depth > kMaxDepth) Fail(parentPath, "objects nested too deeply");
        if (Ident() != "object") Fail(parentPath, "expected 'object'");
        n.name = Ident();
        // The path is built before the name is checked, so that the next error can already carry
        // it. A button B1 on panel P1 of form F gets "F.P1.B1".
        const String path = parentPath.empty() ? n.name : parentPath + "." + n.name;
        if (n.name.empty() || !Expect(':')) Fail(path, "expected 'object Name: TClass'");
        n.className = Ident();
        if (n.className.empty() || !AtLineEnd()) Fail(path, "expected a class name");
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) Fail(path, "missing 'end'");
            // Telling a child object from a property takes reading one word. For "object" the
            // position goes back, because the recursive call expects to read that word itself.
            const size_t save = pos_;
            const String word = Ident();
            // "end" and "object" are tested before property names, so no property can bear either
            // name. The comparison is case-sensitive.
            if (word == "end") {
                if (!AtLineEnd()) Fail(path, "text after 'end'");
                return n;
            }
            if (word == "object") {
                pos_ = save;
                n.children.push_back(Object(path, depth + 1));
                continue;
            }
            if (word.empty()) Fail(path, "expected a property name");
            LayoutProperty p;
            p.name = word;
            // Noted before the value is read: a list or a continued string can run over several
            // lines, and errors of the loader should point at the line with the name.
            p.line = line_;
            if (!Expect('=')) Fail(path + "." + word, "expected '='");
            p.value = Value(path + "." + word);
            // Holds the format to one property per line: "Left = 5 Top = 6" fails here instead of
            // being read as two.
            if (!AtLineEnd()) Fail(path + "." + word, "unexpected text after the value");
            n.properties.push_back(std::move(p));
        }
    }

    // One quoted piece or character code: 'it''s' or #39.
    bool StringPiece(String& out, const String& path) {
        SkipBlanks();
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] == '\'') {
            ++pos_;
            for (;;) {
                // A quoted piece must close on its own line. This also means the line counter
                // needs no care inside strings.
                if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(path, "unterminated string");
                if (s_[pos_] == '\'') {
                    // Two quotes in a row stand for one quote in the text. In '''' the first
                    // opens, the second and third add one quote, and the fourth closes; '' alone
                    // gives an empty string.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                        out += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    return true;
                }
                out += s_[pos_++];
            }
        }
        if (s_[pos_] == '#') {
            ++pos_;
            size_t start = pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            // At most seven digits are let through, enough for the largest code point 1114111
            // (0x10FFFF) and few enough that std::stoul cannot overflow. A '#' with no digit after
            // it fails here as well.
            if (start == pos_ || pos_ - start > 7) Fail(path, "bad character code");
            const unsigned long code = std::stoul(s_.substr(start, pos_ - start));
            if (code > 0x10FFFF) Fail(path, "bad character code");
            const char32_t ch = static_cast<char32_t>(code);
            // The code is a Unicode code point and is stored as UTF-8, so one code can add several
            // bytes: #233 adds the two bytes of é.
            out += QString::fromUcs4(&ch, 1).toStdString();
            return true;
        }
        return false;
    }

    // Joins pieces that follow each other on a line, so 'caf'#233 becomes "café". A line break
    // ends the string unless a '+' comes before it, and this is what separates the items of a
    // list.
    String StringValue(const String& path) {
        String out;
        if (!StringPiece(out, path)) Fail(path, "expected a string");
        for (;;) {
            while (StringPiece(out, path)) {
            }
            // 'a' + (newline) 'b' continues the string.
            const size_t save = pos_;
            const int saveLine = line_;
            if (Expect('+')) {
                SkipSpace();
                if (!StringPiece(out, path)) Fail(path, "expected a string after '+'");
                continue;
            }
            // No '+' followed, so the blanks skipped while looking for it are given back.
            pos_ = save;
            line_ = saveLine;
            return out;
        }
    }

    // The first character decides the kind. Digits are tested before IdentChar, which accepts them
    // too; the other way round every unsigned number would be read as a word.
    LayoutValue Value(const String& path) {
        LayoutValue v;
        SkipBlanks();
        if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(path, "missing value");
        const char c = s_[pos_];
        if (c == '\'' || c == '#') {
            v.kind = LayoutValue::Str;
            v.text = StringValue(path);
        } else if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = LayoutValue::Int;
            // The sign or first digit is taken without a test, since the branch has already
            // checked it; the loop then collects digits only.
            size_t start = pos_++;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            const String digits = s_.substr(start, pos_ - start);
            // Refuses a lone sign: "-" has length 1 and is no digit, whereas "7" has length 1 but
            // passes.
            if (digits.size() < 2 && !std::isdigit(static_cast<unsigned char>(c)))
                Fail(path, "bad number");
            // Eleven characters are a sign and ten digits, or eleven digits; both fit into long
            // long, so std::stoll cannot throw. The narrower limits of each property are checked
            // later by Int.
            if (digits.size() > 11) Fail(path, "number out of range");
            v.number = std::stoll(digits);
            // Catches a number that runs into a word, such as "12px" or "1.5", since the dot
            // counts as a word character.
            if (pos_ < s_.size() && IdentChar(s_[pos_])) Fail(path, "bad number");
        } else if (c == '[') {
            ++pos_;
            v.kind = LayoutValue::Set;
            // "[]" is a valid empty set. After a comma another item is required, so "[fsBold,]"
            // fails, and as Ident and Expect skip blanks only, a set has to stand on one line.
            if (!Expect(']')) {
                for (;;) {
                    String item = Ident();
                    if (item.empty()) Fail(path, "bad set");
                    v.items.push_back(item);
                    if (Expect(']')) break;
                    if (!Expect(',')) Fail(path, "bad set");
                }
            }
        } else if (c == '(') {
            ++pos_;
            v.kind = LayoutValue::List;
            for (;;) {
                // Items of a list lie on lines of their own, so line breaks are skipped here; "()"
                // gives an empty list. Two quoted pieces on the same line would become one item,
                // because StringValue joins them.
                SkipSpace();
                if (Expect(')')) break;
                if (pos_ >= s_.size()) Fail(path, "unterminated list");
                v.items.push_back(StringValue(path));
            }
        } else if (IdentChar(c)) {
            v.kind = LayoutValue::Ident;
            v.text = Ident();
        } else {
            Fail(path, "bad value");
        }
        return v;
    }

    // Held by reference: the text must outlive the parser. The tree it returns has its own copies
    // of all strings.
    const String& s_;
    String file_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

LayoutNode ParseLayout(const String& text, const String& file) {
    return Parser(text, file).Document();
}

// ------------------------------------------------------------------ loader

namespace {

// What the property functions need to know besides the property itself. Each component gets its
// own Context with its own path, while the form is shared by reference.
struct Context {
    TForm& form;
    String file;
    String pictureDir;
    String path;            // of the component being loaded
    LayoutProperty menu{};  // the form's Menu, resolved once every component exists
};

// Throws with the line of the property rather than of the component, and adds the property name to
// the component's path.
[[noreturn]] void Fail(const Context& ctx, const LayoutProperty& p, const String& why) {
    throw ELayoutError(ctx.file, p.line, ctx.path + "." + p.name, why);
}

// Range and kind are checked here so that callers can narrow the result to int. The limits are
// inclusive, and a caller that passes none gets one million either way.
long long Int(const Context& ctx, const LayoutProperty& p, long long lo = -1000000,
              long long hi = 1000000) {
    if (p.value.kind != LayoutValue::Int) Fail(ctx, p, "expected a number");
    if (p.value.number < lo || p.value.number > hi) Fail(ctx, p, "number out of range");
    return p.value.number;
}
int Coord(const Context& ctx, const LayoutProperty& p) {
    // Positions must fit into a signed 16-bit number and may be negative; Size below allows the
    // same upper limit but nothing under 0.
    return static_cast<int>(Int(ctx, p, -32768, 32767));
}
int Size(const Context& ctx, const LayoutProperty& p) {
    return static_cast<int>(Int(ctx, p, 0, 32767));
}
// Only the exact words True and False are taken; 1, 0 or "true" end in the error.
bool Bool(const Context& ctx, const LayoutProperty& p) {
    if (p.value.kind == LayoutValue::Ident) {
        if (p.value.text == "True") return true;
        if (p.value.text == "False") return false;
    }
    Fail(ctx, p, "expected True or False");
}
String Str(const Context& ctx, const LayoutProperty& p) {
    if (p.value.kind != LayoutValue::Str) Fail(ctx, p, "expected a string");
    return p.value.text;
}
// Looks the word up in the list the caller passes, so the list is at once the mapping and the set
// of allowed values. An enumerator left out of it is refused, even if the type has it.
template <class E>
E Enum(const Context& ctx, const LayoutProperty& p,
       std::initializer_list<std::pair<const char*, E>> names) {
    if (p.value.kind == LayoutValue::Ident)
        for (const auto& [n, v] : names)
            if (p.value.text == n) return v;
    Fail(ctx, p, "unknown value '" + p.value.text + "'");
}
// Accepts a colour name known to IdentToColor or a plain decimal number from 0 to 16777215
// (0xFFFFFF). Negative numbers are refused.
TColor Color(const Context& ctx, const LayoutProperty& p) {
    TColor c;
    if (p.value.kind == LayoutValue::Ident && IdentToColor(p.value.text, c)) return c;
    if (p.value.kind == LayoutValue::Int && p.value.number >= 0 && p.value.number <= 0xFFFFFF)
        return static_cast<TColor>(p.value.number);
    Fail(ctx, p, "expected a colour");
}

template <class T>
T& As(const Context& ctx, const LayoutProperty& p, TComponent& c) {
    auto* t = dynamic_cast<T*>(&c);
    if (!t) Fail(ctx, p, "unknown property");
    return *t;
}

// Handlers are looked up by name in the form, which holds them in a variant. The event type must
// match the stored alternative exactly; this turns a handler with the wrong signature into a
// layout error instead of a bad call later.
template <class Event>
Event Handler(const Context& ctx, const LayoutProperty& p) {
    if (p.value.kind != LayoutValue::Ident) Fail(ctx, p, "expected a handler name");
    const THandler* h = ctx.form.FindHandler(p.value.text);
    if (!h) Fail(ctx, p, "unknown handler '" + p.value.text + "'");
    const Event* e = std::get_if<Event>(h);
    if (!e) Fail(ctx, p, "handler '" + p.value.text + "' does not fit this event");
    return *e;
}

// An unreadable file and one above 64 MiB both give ok = false and an empty vector. An empty file
// that opens is no failure: it gives ok = true and no bytes.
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

// A picture name must be a bare file name within the picture directory, so separators of both
// styles are refused on every platform. Collect and LoadPicture share this test, so the worker
// skips the names the loader would reject.
bool BadPictureName(const String& name) {
    return name.empty() || name.find('/') != String::npos || name.find('\\') != String::npos ||
           name == "." || name == "..";
}

// Embedded pictures decoded ahead on a thread of their own, while the GUI
// thread builds windows. Only successes are kept: a picture that fails is
// read again by the loader, which reports it as it always does.
class PicturePrefetch {
  public:
    // The worker must be joined before the members it uses go away; destroying a std::thread that
    // is still joinable would end the program.
    ~PicturePrefetch() { Cancel(); }

    // Cancel comes first, since assigning to worker_ while it is joinable would end the program.
    // The flags are reset before the new thread exists, because Cancel has just set cancelled_ and
    // the worker would stop at its first picture. worker_ is assigned outside the lock, so Start,
    // Take and Cancel belong on one thread.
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
        // The texts are moved into the thread's own closure, so nothing of the caller has to stay
        // alive while it runs.
        worker_ = std::thread([this, layouts = std::move(layouts)] { Run(layouts); });
    }

    // The decoded picture, waiting while it is still being decoded; false
    // when it was not asked for, is taken already or failed.
    bool Take(const String& name, TPicture::Kind kind, TPicture& out) {
        std::unique_lock<std::mutex> hold(lock_);
        // A finished thread stays joinable until it is joined, so pictures can still be taken
        // after the worker is done. Before a Start or after a Cancel this returns at once; waiting
        // would then never end.
        if (!worker_.joinable()) return false;
        const Key key{name, kind};
        // Until listed_ is set nobody knows which pictures are coming, so even an unlisted name
        // waits for the list. Afterwards the wait lasts only while this very key is pending; other
        // pictures still in work do not hold it up.
        changed_.wait(hold, [&] { return listed_ && !pending_.contains(key); });
        const auto it = ready_.find(key);
        if (it == ready_.end()) return false;
        out = std::move(it->second);
        // Each decoded picture is handed out once. If two layouts name the same file, the first
        // load gets the prefetched one and the second finds nothing here and decodes the file
        // itself.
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
        // The lock has to be released before joining: the worker takes it to look at cancelled_
        // and to store its picture, and would otherwise block for ever.
        Join();
        const std::lock_guard<std::mutex> hold(lock_);
        ready_.clear();
        pending_.clear();
    }

    // Counts pictures decoded but not taken as well as those still to be decoded. While the worker
    // is still parsing the layouts the count is 0.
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
        // A static local, so the work is done once per process however often Start is called. A
        // one-pixel image is written to memory as BMP and read back, which goes through the image
        // reading code without needing a file.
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

    // The property names and kinds must match those that FormProperty and ComponentProperty pass
    // to LoadPicture. A picture property missing here still loads, but on the calling thread at
    // the time it is needed.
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
            // The list and listed_ change under one lock, so Take never sees a half-filled list
            // and mistakes a coming picture for an unknown one. The insert into pending_ also
            // removes duplicates, while order keeps the sequence of the layouts.
            const std::lock_guard<std::mutex> hold(lock_);
            for (const Key& key : named)
                if (pending_.insert(key).second) order.push_back(key);
            listed_ = true;
        }
        changed_.notify_all();
        for (const Key& key : order) {
            {
                // Checked once per picture, so a Cancel waits at most for the one in work. Reading
                // and decoding run without the lock, which leaves Take free to hand out finished
                // pictures meanwhile.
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
                // The key leaves pending_ and enters ready_ under the same lock; in between, Take
                // would find it in neither and report it as absent. A failed picture only leaves
                // pending_, which ends the wait and makes Take return false.
                if (pending_.erase(key) && ok) ready_.emplace(key, std::move(picture));
            }
            changed_.notify_all();
        }
    }

    void Join() {
        if (worker_.joinable()) worker_.join();
    }

    // Guards the two flags, pending_ and ready_. A key moves from pending_ to ready_ and out again
    // through Take; the kind is part of it because the same file decoded as an icon gives a
    // different picture.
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
    // Only the last extension is replaced: "a.b.bmp" looks for "a.b.txt". Without a dot rfind
    // gives npos, substr keeps the whole name, and ".txt" is appended to it.
    const auto dot = name.rfind('.');
    bool ok = false;
    const auto data =
        ReadFile(QString::fromStdString(dir + "/" + name.substr(0, dot) + ".txt"), ok);
    if (!ok) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()))
        .trimmed()
        .toStdString();
}

void LoadPicture(const Context& ctx, const LayoutProperty& p, TPicture& pic, TPicture::Kind kind) {
    const String name = Str(ctx, p);
    if (BadPictureName(name)) Fail(ctx, p, "bad picture name '" + name + "'");
    // The worker reads from ":/pictures" alone, so its results may be used for that directory
    // only; a layout with its own picture directory must get its own files. The text is not
    // prefetched and is therefore set on both ways out.
    if (ctx.pictureDir == ":/pictures" && Prefetch().Take(name, kind, pic)) {
        pic.SetText(PictureText(ctx.pictureDir, name));
        return;
    }
    bool ok = false;
    const auto data = ReadFile(QString::fromStdString(ctx.pictureDir + "/" + name), ok);
    if (!ok) Fail(ctx, p, "picture '" + name + "' not found");
    // A decoding error knows nothing of the layout, so it is rethrown as an ELayoutError with the
    // line and path of the property.
    try {
        pic.LoadFromData(data, kind, name);
    } catch (const Exception& e) {
        Fail(ctx, p, "picture '" + name + "': " + e.Message());
    }
    pic.SetText(PictureText(ctx.pictureDir, name));
}

void SetFontProperty(const Context& ctx, const LayoutProperty& p, TControl& c) {
    // Works on a copy of the whole font, changes one field and sets it again, so several Font.*
    // lines add up in any order.
    TFont f = c.Font();
    if (p.name == "Font.Name")
        f.Name = Str(ctx, p);
    else if (p.name == "Font.Height")
        f.Height = static_cast<int>(Int(ctx, p, -1000, 1000));
    else if (p.name == "Font.Color")
        f.Color = Color(ctx, p);
    else if (p.name == "Font.Style") {
        if (p.value.kind != LayoutValue::Set) Fail(ctx, p, "expected a set");
        // The set replaces the style instead of adding to it: "Font.Style = []" switches off what
        // the control had before.
        f.Style = 0;
        for (const String& s : p.value.items) {
            if (s == "fsBold")
                f.Style |= fsBold;
            else if (s == "fsItalic")
                f.Style |= fsItalic;
            else if (s == "fsUnderline")
                f.Style |= fsUnderline;
            else if (s == "fsStrikeOut")
                f.Style |= fsStrikeOut;
            else
                Fail(ctx, p, "unknown font style '" + s + "'");
        }
    } else if (p.name == "Font.Charset" || p.name == "Font.Pitch") {
        return;  // Unicode text; the face decides the pitch
    } else {
        Fail(ctx, p, "unknown property");
    }
    c.SetFont(f);
}

// Properties every control has.
bool ControlProperty(const Context& ctx, const LayoutProperty& p, TControl& c) {
    const String& n = p.name;
    if (n == "Left")
        c.SetLeft(Coord(ctx, p));
    else if (n == "Top")
        c.SetTop(Coord(ctx, p));
    else if (n == "Width")
        c.SetWidth(Size(ctx, p));
    else if (n == "Height")
        c.SetHeight(Size(ctx, p));
    else if (n == "Visible")
        c.SetVisible(Bool(ctx, p));
    else if (n == "Enabled")
        c.SetEnabled(Bool(ctx, p));
    else if (n == "Caption")
        c.SetCaption(Str(ctx, p));
    else if (n == "Color")
        c.SetColor(Color(ctx, p));
    else if (n == "ParentFont")
        c.SetParentFont(Bool(ctx, p));
    else if (n.starts_with("Font."))
        SetFontProperty(ctx, p, c);
    else if (n == "Align")
        c.SetAlign(Enum<TAlign>(ctx, p,
                                {{"alNone", alNone},
                                 {"alTop", alTop},
                                 {"alBottom", alBottom},
                                 {"alLeft", alLeft},
                                 {"alRight", alRight},
                                 {"alClient", alClient}}));
    else if (n == "OnClick")
        c.OnClick = Handler<TNotifyEvent>(ctx, p);
    else if (n == "OnMouseDown")
        c.OnMouseDown = Handler<TMouseEvent>(ctx, p);
    else if (n == "OnMouseUp")
        c.OnMouseUp = Handler<TMouseEvent>(ctx, p);
    else if (n == "OnMouseMove")
        c.OnMouseMove = Handler<TMouseMoveEvent>(ctx, p);
    else if (n == "OnDragOver")
        c.OnDragOver = Handler<TDragOverEvent>(ctx, p);
    else if (n == "OnDragDrop")
        c.OnDragDrop = Handler<TDragDropEvent>(ctx, p);
    else
        return false;
    return true;
}

bool WinControlProperty(const Context& ctx, const LayoutProperty& p, TWinControl& c) {
    if (p.name == "TabOrder")
        c.SetTabOrder(static_cast<int>(Int(ctx, p, 0, 32767)));
    else if (p.name == "TabStop")
        c.SetTabStop(Bool(ctx, p));
    else
        return false;
    return true;
}

// The form has its own list because its position and size go into design values, not into the
// setters that child controls use. A name that is not listed here is an error even if other
// controls accept it.
void FormProperty(Context& ctx, const LayoutProperty& p, TForm& f) {
    const String& n = p.name;
    if (n == "Left")
        f.SetDesignLeft(Coord(ctx, p));
    else if (n == "Top")
        f.SetDesignTop(Coord(ctx, p));
    else if (n == "Width")
        f.SetDesignOuterWidth(Size(ctx, p));
    else if (n == "Height")
        f.SetDesignOuterHeight(Size(ctx, p));
    else if (n == "ClientWidth")
        f.SetDesignClientWidth(Size(ctx, p));
    else if (n == "ClientHeight")
        f.SetDesignClientHeight(Size(ctx, p));
    else if (n == "PixelsPerInch")
        f.SetDesignResolution(static_cast<int>(Int(ctx, p, 24, 960)), f.TextHeight());
    else if (n == "TextHeight")
        f.SetDesignResolution(f.PixelsPerInch(), static_cast<int>(Int(ctx, p, 4, 200)));
    else if (n == "Visible") {
        // "Visible = False" is accepted and changes nothing, while True is refused.
        if (Bool(ctx, p)) Fail(ctx, p, "a window is created hidden");
    } else if (n == "BorderStyle")
        f.SetBorderStyle(Enum<TFormBorderStyle>(ctx, p,
                                                {{"bsNone", bsNone},
                                                 {"bsSingle", bsSingle},
                                                 {"bsSizeable", bsSizeable},
                                                 {"bsDialog", bsDialog},
                                                 {"bsToolWindow", bsToolWindow},
                                                 {"bsSizeToolWin", bsSizeToolWin}}));
    else if (n == "FormStyle")
        f.SetFormStyle(
            Enum<TFormStyle>(ctx, p, {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}}));
    else if (n == "Position")
        f.SetPosition(Enum<TPosition>(ctx, p,
                                      {{"poDesigned", poDesigned},
                                       {"poDefaultSizeOnly", poDefaultSizeOnly},
                                       {"poScreenCenter", poScreenCenter}}));
    else if (n == "PrintScale")
        f.SetPrintScale(Enum<TPrintScale>(ctx, p,
                                          {{"poNone", poNone},
                                           {"poProportional", poProportional},
                                           {"poPrintToFit", poPrintToFit}}));
    else if (n == "WindowState")
        f.SetWindowState(
            Enum<TWindowState>(ctx, p, {{"wsNormal", wsNormal}, {"wsMaximized", wsMaximized}}));
    else if (n == "AutoScroll")
        f.SetAutoScroll(Bool(ctx, p));
    else if (n == "OnCreate")
        f.OnCreate = Handler<TNotifyEvent>(ctx, p);
    else if (n == "OnKeyDown")
        f.OnKeyDown = Handler<TKeyEvent>(ctx, p);
    else if (n == "OnKeyPress")
        f.OnKeyPress = Handler<TKeyPressEvent>(ctx, p);
    else if (n == "OnClick" || n == "OnMouseMove" || n == "OnMouseDown" || n == "OnMouseUp" ||
             n == "OnDragOver" || n == "OnDragDrop")
        ControlProperty(ctx, p, f);
    else if (n == "Menu") {
        // The property is only remembered: the form's properties are applied before any component
        // exists, so the menu cannot be found yet. LoadFormFromText looks it up after
        // BuildChildren.
        if (p.value.kind != LayoutValue::Ident) Fail(ctx, p, "expected a component name");
        ctx.menu = p;
    } else if (n == "ActiveControl") {
        if (p.value.kind != LayoutValue::Ident) Fail(ctx, p, "expected a component name");
    } else if (n == "Caption")
        f.SetCaption(Str(ctx, p));
    else if (n == "Color")
        f.SetColor(Color(ctx, p));
    else if (n.starts_with("Font."))
        SetFontProperty(ctx, p, f);
    else if (n == "Icon") {
        TPicture icon;
        LoadPicture(ctx, p, icon, TPicture::Kind::Icon16);
    } else
        Fail(ctx, p, "unknown property");
}

// Menu items, timers and dialogs are handled completely in their own blocks and return. For
// controls the blocks are no either-or: a name that one class does not know falls through to the
// next cast and at last to the properties common to all controls.
void ComponentProperty(const Context& ctx, const LayoutProperty& p, TComponent& c) {
    const String& n = p.name;
    if (auto* m = dynamic_cast<TMenuItem*>(&c)) {
        if (n == "Caption")
            m->SetCaption(Str(ctx, p));
        else if (n == "ShortCut")
            m->SetShortCut(static_cast<int>(Int(ctx, p, 0, 0xFFFF)));
        else if (n == "Enabled")
            m->SetEnabled(Bool(ctx, p));
        else if (n == "OnClick")
            m->OnClick = Handler<TNotifyEvent>(ctx, p);
        else
            Fail(ctx, p, "unknown property");
        return;
    }
    // The value is still checked as a coordinate, so a malformed one is reported even though it is
    // not used. Menu items have returned by now and do not accept these names.
    if (!dynamic_cast<TControl*>(&c) && (n == "Left" || n == "Top")) {
        Coord(ctx, p);  // where a non-visual component sat in the designer
        return;
    }
    if (auto* t = dynamic_cast<TTimer*>(&c)) {
        if (n == "Interval")
            t->SetInterval(static_cast<int>(Int(ctx, p, 0, 0x7FFFFFFF)));
        else if (n == "Enabled")
            t->SetEnabled(Bool(ctx, p));
        else if (n == "OnTimer")
            t->SetOnTimer(Handler<TNotifyEvent>(ctx, p));
        else
            Fail(ctx, p, "unknown property");
        return;
    }
    if (auto* d = dynamic_cast<TOpenDialog*>(&c)) {
        if (n == "Filter")
            d->SetFilter(Str(ctx, p));
        else if (n == "FilterIndex")
            d->SetFilterIndex(static_cast<int>(Int(ctx, p, 0, 0x7FFFFFFF)));
        else if (n == "FileEditStyle")
            Enum<int>(ctx, p, {{"fsEdit", 0}});  // the name field is always a plain edit
        else
            Fail(ctx, p, "unknown property");
        return;
    }
    auto* ctl = dynamic_cast<TControl*>(&c);
    // Reached by components that are neither controls nor handled above, such as TMainMenu: Left
    // and Top are all they accept.
    if (!ctl) Fail(ctx, p, "unknown property");
    if (auto* img = dynamic_cast<TImage*>(&c)) {
        // The comma expression loads first and tells the image afterwards, as the picture is
        // filled in place and the image does not see it change. The glyph of TBitBtn below is
        // followed by Invalidate in the same way.
        if (n == "Picture")
            return LoadPicture(ctx, p, img->Picture(), TPicture::Kind::Palette256),
                   img->PictureChanged();
        if (n == "Center") return img->SetCenter(Bool(ctx, p));
        if (n == "Stretch") return img->SetStretch(Bool(ctx, p));
    }
    if (auto* b = dynamic_cast<TBevel*>(&c)) {
        if (n == "Shape")
            return b->SetShape(Enum<TBevelShape>(ctx, p,
                                                 {{"bsBox", bsBox},
                                                  {"bsFrame", bsFrame},
                                                  {"bsTopLine", bsTopLine},
                                                  {"bsBottomLine", bsBottomLine},
                                                  {"bsLeftLine", bsLeftLine},
                                                  {"bsRightLine", bsRightLine},
                                                  {"bsSpacer", bsSpacer}}));
        if (n == "Style")
            return b->SetStyle(
                Enum<TBevelStyle>(ctx, p, {{"bsLowered", bsLowered}, {"bsRaised", bsRaised}}));
    }
    if (auto* l = dynamic_cast<TLabel*>(&c)) {
        if (n == "AutoSize") return l->SetAutoSize(Bool(ctx, p));
        if (n == "Transparent") return l->SetTransparent(Bool(ctx, p));
    }
    if (auto* pn = dynamic_cast<TPanel*>(&c)) {
        auto cut = [&] {
            return Enum<TBevelCut>(
                ctx, p, {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}});
        };
        if (n == "BevelOuter") return pn->SetBevelOuter(cut());
        if (n == "BevelInner") return pn->SetBevelInner(cut());
        if (n == "BevelWidth") return pn->SetBevelWidth(static_cast<int>(Int(ctx, p, 1, 100)));
        if (n == "BorderWidth") return pn->SetBorderWidth(static_cast<int>(Int(ctx, p, 0, 100)));
        if (n == "Alignment")
            return pn->SetAlignment(Enum<TAlignment>(ctx, p,
                                                     {{"taLeftJustify", taLeftJustify},
                                                      {"taRightJustify", taRightJustify},
                                                      {"taCenter", taCenter}}));
    }
    if (auto* b = dynamic_cast<TButton*>(&c)) {
        if (n == "Default") return b->SetDefault(Bool(ctx, p));
        if (n == "Cancel") return b->SetCancel(Bool(ctx, p));
    }
    if (auto* b = dynamic_cast<TBitBtn*>(&c)) {
        if (n == "Glyph.Data" || n == "Glyph")
            return LoadPicture(ctx, p, b->Glyph(), TPicture::Kind::Palette256), b->Invalidate();
        if (n == "Margin") return b->SetMargin(static_cast<int>(Int(ctx, p, -1, 1000)));
        if (n == "Spacing") return b->SetSpacing(static_cast<int>(Int(ctx, p, -1, 1000)));
    }
    if (auto* r = dynamic_cast<TRadioButton*>(&c)) {
        if (n == "Checked") return r->SetChecked(Bool(ctx, p));
    }
    if (auto* l = dynamic_cast<TListBox*>(&c)) {
        if (n == "Items.Strings") {
            if (p.value.kind != LayoutValue::List) Fail(ctx, p, "expected a list of strings");
            return l->SetItems(p.value.items);
        }
        if (n == "ItemHeight") return l->SetItemHeight(static_cast<int>(Int(ctx, p, 1, 1000)));
    }
    if (auto* m = dynamic_cast<TMediaPlayer*>(&c)) {
        // Must come before ControlProperty, which would look for a TNotifyEvent under this name;
        // the media player's OnClick takes an EMPNotify handler.
        if (n == "OnClick") {
            m->OnClick = Handler<EMPNotify>(ctx, p);
            return;
        }
        if (n == "OnNotify") {
            m->OnNotify = Handler<TNotifyEvent>(ctx, p);
            return;
        }
    }
    if (auto* w = dynamic_cast<TWinControl*>(&c); w && WinControlProperty(ctx, p, *w)) return;
    if (ControlProperty(ctx, p, *ctl)) return;
    Fail(ctx, p, "unknown property");
}

// A map within a function is built at its first use, so RegisterComponentClass works even before
// any form is loaded. Each factory gets the form as the argument for the new component.
std::map<String, ComponentFactory>& Factories() {
    static std::map<String, ComponentFactory> f = {
        {"TPanel", [](TComponent* o) { return new TPanel(o); }},
        {"TImage", [](TComponent* o) { return new TImage(o); }},
        {"TBevel", [](TComponent* o) { return new TBevel(o); }},
        {"TLabel", [](TComponent* o) { return new TLabel(o); }},
        {"TTimer", [](TComponent* o) { return new TTimer(o); }},
        {"TButton", [](TComponent* o) { return new TButton(o); }},
        {"TBitBtn", [](TComponent* o) { return new TBitBtn(o); }},
        {"TRadioButton", [](TComponent* o) { return new TRadioButton(o); }},
        {"TListBox", [](TComponent* o) { return new TListBox(o); }},
        {"TMediaPlayer", [](TComponent* o) { return new TMediaPlayer(o); }},
        {"TOpenDialog", [](TComponent* o) { return new TOpenDialog(o); }},
        {"TMainMenu", [](TComponent* o) { return new TMainMenu(o); }},
        {"TMenuItem", [](TComponent* o) { return new TMenuItem(o); }},
    };
    return f;
}

// Creates the children of one node, each completely before the next. parent is null below a
// component that is not windowed, and menuParent is set only below a main menu or a menu item;
// together they decide what may lie here.
void BuildChildren(Context& ctx, const LayoutNode& node, TWinControl* parent,
                   TMenuItem* menuParent = nullptr) {
    for (const LayoutNode& child : node.children) {
        const String path = ctx.path + "." + child.name;
        auto it = Factories().find(child.className);
        if (it == Factories().end())
            throw ELayoutError(ctx.file, child.line, path,
                               "unknown class '" + child.className + "'");
        // Names are unique within the whole form, not just under one parent, because fields and
        // the Menu property find components by name alone.
        if (ctx.form.FindComponent(child.name))
            throw ELayoutError(ctx.file, child.line, path, "duplicate name '" + child.name + "'");
        TComponent* c = it->second(&ctx.form);
        c->SetName(child.name);
        // Ties the component to the form's field of that name; false is reported as a field of
        // another class. Fields that no component ever claims are found at the end by
        // UnboundFields.
        if (!ctx.form.AssignField(child.name, c))
            throw ELayoutError(ctx.file, child.line, path,
                               "'" + child.name + "' is not a " + child.className + " in the form");
        auto* ctl = dynamic_cast<TControl*>(c);
        auto* item = dynamic_cast<TMenuItem*>(c);
        if (item != nullptr) {
            if (!menuParent)
                throw ELayoutError(ctx.file, child.line, path, "a menu item must lie in a menu");
            menuParent->Add(item);
        } else if (menuParent) {
            throw ELayoutError(ctx.file, child.line, path, "a menu holds only menu items");
        }
        if (ctl) {
            if (!parent)
                throw ELayoutError(ctx.file, child.line, path,
                                   "a control must lie on a windowed control");
            // The parent is set before the properties, so the setters run on a control that
            // already has its place. The children follow after all properties, wherever they stood
            // in the text, since the tree keeps the two apart.
            ctl->SetParent(parent);
        }
        Context sub{ctx.form, ctx.file, ctx.pictureDir, path};
        for (const LayoutProperty& p : child.properties) ComponentProperty(sub, p, *c);
        auto* win = dynamic_cast<TWinControl*>(c);
        // Submenus hang on the item itself, while the top entries of a main menu go to its
        // Items().
        TMenuItem* items = item;
        if (auto* mm = dynamic_cast<TMainMenu*>(c)) items = mm->Items();
        // Refuses children below, for example, a TTimer or a TLabel; the error names the line of
        // the first child.
        if (!child.children.empty() && !win && !items)
            throw ELayoutError(ctx.file, child.children.front().line, path,
                               "only windowed controls hold other controls");
        BuildChildren(sub, child, win, items);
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

// Registering a name again replaces the earlier factory, built-in ones included. It counts for
// components created from then on.
void RegisterComponentClass(const String& className, ComponentFactory factory) {
    Factories()[className] = std::move(factory);
}

// The text is parsed in full before the form is touched, so a syntax error leaves the form as it
// was. An error found later leaves it partly filled, with Loaded() not called.
void LoadFormFromText(TForm& form, const String& text, const String& file,
                      const String& pictureDir) {
    const LayoutNode root = ParseLayout(text, file);
    if (root.className != form.ClassName())
        throw ELayoutError(file, root.line, root.name,
                           "layout is for " + root.className + ", not " + form.ClassName());
    form.SetName(root.name);
    Context ctx{form, file, pictureDir, root.name};
    for (const LayoutProperty& p : root.properties) FormProperty(ctx, p, form);
    BuildChildren(ctx, root, &form);
    if (!ctx.menu.name.empty()) {
        // The cast also yields null when no component has that name, so a missing component and
        // one of another class end in the same error, at the line of the Menu property.
        auto* menu = dynamic_cast<TMainMenu*>(form.FindComponent(ctx.menu.value.text));
        if (!menu) Fail(ctx, ctx.menu, "no main menu '" + ctx.menu.value.text + "'");
        form.SetMenu(menu);
    }
    // Every field the form declares needs its component; a null pointer would otherwise show up
    // only when the form's code uses it. Just the first missing name is reported.
    if (auto missing = form.UnboundFields(); !missing.empty())
        throw ELayoutError(file, root.line, root.name,
                           "no component for field '" + missing.front() + "'");
    form.Loaded();
}

void LoadFormLayout(TForm& form, const String& className) {
    // An override wins over the embedded layout and brings its own picture directory. The embedded
    // text is not even opened then.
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

// Overridden classes are left out, since their embedded layout will not be loaded. A layout that
// cannot be opened is passed over here and reported by LoadFormLayout. The texts are read on the
// calling thread, so the worker never touches the override map.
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

// Blocks until the picture being decoded is finished, then drops all that was not taken. Forms
// loaded later read their pictures themselves.
void CancelLayoutPicturePrefetch() {
    Prefetch().Cancel();
}

std::size_t LayoutPicturesWaiting() {
    return Prefetch().Waiting();
}

// Replaces an earlier override of the same class and is looked at on the next LoadFormLayout;
// forms already loaded do not change.
void SetLayoutOverride(const String& className, const String& text, const String& pictureDir) {
    Overrides()[className] = {text, pictureDir};
}

void ClearLayoutOverrides() {
    Overrides().clear();
}
