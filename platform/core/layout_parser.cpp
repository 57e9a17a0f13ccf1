/*
 * A recursive-descent parser that turns layout text into a tree of nodes in one pass, with no
 * separate token step. Document reads the root object, Object reads properties and nested objects,
 * and Value picks the kind of a value from its first character. They share the position and the
 * line count; only SkipSpace moves past a line end, so it alone counts lines. The first error ends
 * the parse with an ELayoutError.
 */
#include "platform/core/layout_parser.h"

#include <QString>
#include <cctype>

// The text reads like "a.txt:12: Form1.Caption: expected '='"; an empty path drops out together
// with its colon.
ELayoutError::ELayoutError(const String& file, int line, const String& path, const String& message)
    : Exception(file + ":" + std::to_string(line) + ": " + (path.empty() ? "" : path + ": ") +
                message),
      File(file),
      Path(path),
      Reason(message),
      Line(line) {}

namespace {

// Reads one text once. It keeps a reference to the text, which must outlive it.
class Parser {
  public:
    Parser(const String& text, const String& file) : s_(text), file_(file) {}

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
            if (c == '\n') ++line_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                ++pos_;
            else
                break;
        }
    }
    // Unlike SkipSpace this stops at a line end, because a line end closes a property.
    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool AtLineEnd() {
        SkipBlanks();
        return pos_ >= s_.size() || s_[pos_] == '\n';
    }
    // The dot counts, so that Font.Height is read as one word.
    static bool IdentChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    }
    // Returns an empty string when no identifier starts here; the callers test for that.
    String Ident() {
        SkipBlanks();
        size_t start = pos_;
        while (pos_ < s_.size() && IdentChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // Takes c only if it comes next on the same line; otherwise nothing but blanks is consumed.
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
        n.line = line_;
        // The root has depth 1, so level 64 still passes and level 65 fails before anything of it
        // is read.
        if (depth > kMaxDepth) Fail(parentPath, "objects nested too deeply");
        if (Ident() != "object") Fail(parentPath, "expected 'object'");
        n.name = Ident();
        // A Button1 inside the root Form1 gets the path Form1.Button1, which prefixes the errors
        // of its properties.
        const String path = parentPath.empty() ? n.name : parentPath + "." + n.name;
        if (n.name.empty() || !Expect(':')) Fail(path, "expected 'object Name: TClass'");
        n.className = Ident();
        if (n.className.empty() || !AtLineEnd()) Fail(path, "expected a class name");
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) Fail(path, "missing 'end'");
            const size_t save = pos_;
            const String word = Ident();
            if (word == "end") {
                if (!AtLineEnd()) Fail(path, "text after 'end'");
                return n;
            }
            if (word == "object") {
                // The nested call expects to read the word 'object' itself, so the position goes
                // back in front of it.
                pos_ = save;
                n.children.push_back(Object(path, depth + 1));
                continue;
            }
            if (word.empty()) Fail(path, "expected a property name");
            LayoutProperty p;
            p.name = word;
            p.line = line_;
            if (!Expect('=')) Fail(path + "." + word, "expected '='");
            p.value = Value(path + "." + word);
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
                if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(path, "unterminated string");
                if (s_[pos_] == '\'') {
                    // A doubled quote stands for one quote and does not end the string.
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
            // At most seven digits, so stoul cannot overflow; the next check stops at the last
            // Unicode code point.
            if (start == pos_ || pos_ - start > 7) Fail(path, "bad character code");
            const unsigned long code = std::stoul(s_.substr(start, pos_ - start));
            if (code > 0x10FFFF) Fail(path, "bad character code");
            const char32_t ch = static_cast<char32_t>(code);
            out += QString::fromUcs4(&ch, 1).toStdString();
            return true;
        }
        return false;
    }

    String StringValue(const String& path) {
        String out;
        if (!StringPiece(out, path)) Fail(path, "expected a string");
        for (;;) {
            // Pieces with only blanks between them join without a plus: 'a'#39'b' gives a'b.
            while (StringPiece(out, path)) {
            }
            // 'a' + (newline) 'b' continues the string.
            const size_t save = pos_;
            const int saveLine = line_;
            // The plus must stand on the same line as the piece before it; only after it may the
            // text go on to another line.
            if (Expect('+')) {
                SkipSpace();
                if (!StringPiece(out, path)) Fail(path, "expected a string after '+'");
                continue;
            }
            pos_ = save;
            line_ = saveLine;
            return out;
        }
    }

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
            size_t start = pos_++;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            const String digits = s_.substr(start, pos_ - start);
            // A lone sign is one character without a digit and fails, while a single digit passes.
            if (digits.size() < 2 && !std::isdigit(static_cast<unsigned char>(c)))
                Fail(path, "bad number");
            // Eleven characters are just enough for -2147483648 and keep stoll far from overflow.
            if (digits.size() > 11) Fail(path, "number out of range");
            v.number = std::stoll(digits);
            // Rejects 12px and 1.5 as a whole instead of stopping after the digits.
            if (pos_ < s_.size() && IdentChar(s_[pos_])) Fail(path, "bad number");
        } else if (c == '[') {
            ++pos_;
            v.kind = LayoutValue::Set;
            // [] is an empty set. After a comma an item must follow, so [a,] fails, and as only
            // blanks are skipped the set has to fit on one line.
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
                // Line ends separate the items: StringValue stops at one and this skips it. Two
                // strings on one line become a single item, and a plus at the end of a line joins
                // it to the next.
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

    const String& s_;
    String file_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

LayoutNode ParseLayout(const String& text, const String& file) {
    return Parser(text, file).Document();
}
