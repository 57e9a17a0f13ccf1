/*
 * Checks a layout's values as setters ask for them, and resolves names: a property to its setter,
 * a handler to the one the root holds, a class to its factory and table. A wrong value ends in
 * Fail, which throws, so a setter sees only checked results. The class registry lives in the
 * current TContext, which must exist before a class is registered or looked up.
 */
#include "platform/core/properties.h"

#include "platform/core/context.h"

long long TPropertyReader::Int(long long lo, long long hi) const {
    if (Value().kind != LayoutValue::Int) Fail("expected a number");
    if (Value().number < lo || Value().number > hi) Fail("number out of range");
    return Value().number;
}

bool TPropertyReader::Bool() const {
    if (Value().kind == LayoutValue::Ident) {
        if (Value().text == "True") return true;
        if (Value().text == "False") return false;
    }
    Fail("expected True or False");
}

String TPropertyReader::Str() const {
    if (Value().kind != LayoutValue::Str) Fail("expected a string");
    return Value().text;
}

// Numbers stop at 0xFFFFFF, so a system colour can be given only by name. An unknown name falls
// through to the same error, since its kind is not Int.
TColor TPropertyReader::Color() const {
    TColor c;
    if (Value().kind == LayoutValue::Ident && IdentToColor(Value().text, c)) return c;
    if (Value().kind == LayoutValue::Int && Value().number >= 0 && Value().number <= 0xFFFFFF)
        return static_cast<TColor>(Value().number);
    Fail("expected a colour");
}

String TPropertyReader::ComponentName() const {
    if (Value().kind != LayoutValue::Ident) Fail("expected a component name");
    return Value().text;
}

const std::any& TPropertyReader::NamedHandler() const {
    if (Value().kind != LayoutValue::Ident) Fail("expected a handler name");
    const std::any* h = Root().FindHandler(Value().text);
    if (!h) Fail("unknown handler '" + Value().text + "'");
    return *h;
}

const TPropertyTable::Entry* TPropertyTable::Find(const String& name) const {
    for (const TPropertyTable* t = this; t; t = t->base_)
        if (auto it = t->own_.find(name); it != t->own_.end()) return &it->second;
    return nullptr;
}

// Any component: where a non-visual one sat in the designer, which the
// book has no use for.
const TPropertyTable& TComponent::Table() {
    // The values are dropped but still checked: Left = 40000 fails, as Coord stops at 32767. The
    // null base ends the chain that Find walks.
    static const TPropertyTable table =
        TProperties<TComponent>(nullptr)
            .Set("Left", [](TComponent&, const TPropertyReader& r) { r.Coord(); })
            .Set("Top", [](TComponent&, const TPropertyReader& r) { r.Coord(); });
    return table;
}

const TPropertyTable& TComponent::Properties() const {
    return Table();
}

namespace {
// The classes the application registered (TApplication::Initialize).
struct ComponentClasses {
    // Share finds its object by type, so a struct private to this file keeps the map apart from a
    // like map held elsewhere.
    std::map<String, TComponentClass> byName;
};
std::map<String, TComponentClass>& Classes() {
    return TContext::Current().Share<ComponentClasses>().byName;
}
}  // namespace

void RegisterComponentClass(const String& className, ComponentFactory create,
                            const TPropertyTable& properties) {
    // Only the table's address is kept, so the table must outlive the registry. Registering a name
    // again replaces its entry.
    Classes()[className] = {std::move(create), &properties};
}

const TComponentClass* FindComponentClass(const String& className) {
    const auto it = Classes().find(className);
    return it == Classes().end() ? nullptr : &it->second;
}
