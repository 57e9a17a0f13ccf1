#pragma once

// Layout descriptions: a nested `object Name: TClass ... end` tree of
// `Property = value` lines. The loader builds the controls through a class
// registry and sets their properties by name.

#include <functional>
#include <vector>

#include "platform/component.h"

class TForm;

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

// Builds a form from a layout. Pictures are read from `pictureDir`
// (":/pictures" for the embedded ones).
void LoadFormFromText(TForm& form, const String& text, const String& file,
                      const String& pictureDir = ":/pictures");
// Builds a form from the embedded layout of its class, or the override set
// for that class.
void LoadFormLayout(TForm& form, const String& className);

// Starts decoding, on a thread of its own, the embedded pictures that the
// embedded layouts of these classes name, in that order; loading a layout
// then takes each picture decoded, or waits for it. Pictures the layouts
// name more than once are decoded again by the later ones.
void PrefetchLayoutPictures(const std::vector<String>& classNames);
// Stops the decoding after the picture under way and drops what it decoded,
// for a start-up that failed.
void CancelLayoutPicturePrefetch();
// How many pictures asked for are decoded or being decoded, and not yet taken.
std::size_t LayoutPicturesWaiting();

// Lets a test replace the layout of one class (a broken one, say).
void SetLayoutOverride(const String& className, const String& text,
                       const String& pictureDir = ":/pictures");
void ClearLayoutOverrides();

// Registers a component class the layouts may name.
using ComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(const String& className, ComponentFactory factory);
