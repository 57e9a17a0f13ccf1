#pragma once

// The text of a layout description: a nested `object Name: TClass ... end`
// tree of `Property = value` lines, read into nodes without building
// anything.

#include <vector>

#include "platform/core/types.h"

struct LayoutValue {
    enum Kind { Int, Ident, Str, Set, List } kind = Int;
    long long number = 0;
    String text;                // Ident, Str
    std::vector<String> items;  // Set (identifiers), List (strings)
};

struct LayoutProperty {
    String name;  // may be dotted: Font.Height
    LayoutValue value;
    int line = 0;
};

struct LayoutNode {
    String name, className;
    int line = 0;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutNode> children;
};

// A layout that cannot be read or built: names the file, the line and the
// dotted property path.
class ELayoutError : public Exception {
  public:
    ELayoutError(const String& file, int line, const String& path, const String& message);
    String File, Path, Reason;
    int Line;
};

LayoutNode ParseLayout(const String& text, const String& file);
