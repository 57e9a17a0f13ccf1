#pragma once

// What a layout may set on each class of component. A class's table maps a
// property name to a setter that reads the layout's value, and inherits the
// table of the class it derives from. A class the layouts may name is
// registered with its factory and its table; the loader needs nothing else.

#include <any>
#include <functional>
#include <initializer_list>
#include <map>
#include <typeinfo>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/layout_parser.h"
#include "platform/core/picture.h"

// One property of a layout as a setter sees it: its value, read with the
// checks every layout gets, and the layout around it. Every failure throws
// an ELayoutError that names the file, the line and the property's path.
class TPropertyReader {
  public:
    virtual ~TPropertyReader() = default;

    virtual const LayoutProperty& Property() const = 0;
    const LayoutValue& Value() const { return Property().value; }
    [[noreturn]] void Fail(const String& why) const { throw Error(why); }

    long long Int(long long lo = -1000000, long long hi = 1000000) const;
    // A place, and a size, in pixels.
    int Coord() const { return static_cast<int>(Int(-32768, 32767)); }
    int Size() const { return static_cast<int>(Int(0, 32767)); }
    bool Bool() const;
    String Str() const;
    TColor Color() const;
    template <class E>
    E Enum(std::initializer_list<std::pair<const char*, E>> names) const {
        if (Value().kind == LayoutValue::Ident)
            for (const auto& [name, value] : names)
                if (Value().text == name) return value;
        Fail("unknown value '" + Value().text + "'");
    }
    // The name of another component of the layout.
    String ComponentName() const;
    // The handler of the layout's root that the value names; it must be of
    // the event's kind.
    template <class Event>
    Event Handler() const {
        if (const auto* e = std::any_cast<Event>(&NamedHandler())) return *e;
        Fail("handler '" + Value().text + "' does not fit this event");
    }
    // Reads the picture the value names.
    virtual void Picture(TPicture& picture, TPicture::Kind kind) const = 0;
    // Runs `then` once every component of the layout exists, for a value
    // that names one of them. Setting the property again replaces it.
    virtual void Later(std::function<void(const TPropertyReader&)> then) const = 0;

  protected:
    // The error that names this property's file, line and path.
    virtual ELayoutError Error(const String& why) const = 0;
    // The component the layout describes: the form, which holds the handlers.
    virtual const TComponent& Root() const = 0;

  private:
    const std::any& NamedHandler() const;
};

class TPropertyTable {
  public:
    struct Entry {
        std::function<void(TComponent&, const TPropertyReader&)> set;
        // For an event: the kind of handler it takes, and one of that kind
        // that does nothing.
        const std::type_info* event = nullptr;
        std::function<std::any()> idleHandler;
    };

    explicit TPropertyTable(const TPropertyTable* base) : base_(base) {}

    // The class's own entry for the name, else its base's; null when neither has one.
    const Entry* Find(const String& name) const;

  protected:
    std::map<String, Entry> own_;

  private:
    const TPropertyTable* base_;
};

// Builds the table of class T; each setter is given the component as a T.
template <class T>
class TProperties : public TPropertyTable {
  public:
    using Setter = void (*)(T&, const TPropertyReader&);

    explicit TProperties(const TPropertyTable* base) : TPropertyTable(base) {}

    TProperties& Set(const String& name, Setter set) {
        own_[name] = {
            [set](TComponent& c, const TPropertyReader& r) { set(static_cast<T&>(c), r); },
            nullptr,
            {}};
        return *this;
    }
    // An event held in a member of the class.
    template <class E>
    TProperties& Event(const String& name, E T::*member) {
        return AddEvent<E>(name, [member](T& c, E e) { c.*member = std::move(e); });
    }
    // An event the class takes through a setter.
    template <class E>
    TProperties& Event(const String& name, void (T::*setter)(E)) {
        return AddEvent<E>(name, [setter](T& c, E e) { (c.*setter)(std::move(e)); });
    }

  private:
    template <class E>
    TProperties& AddEvent(const String& name, std::function<void(T&, E)> bind) {
        own_[name] = {[bind](TComponent& c, const TPropertyReader& r) {
                          bind(static_cast<T&>(c), r.Handler<E>());
                      },
                      &typeid(E), [] { return std::any(E([](auto&&...) {})); }};
        return *this;
    }
};

using ComponentFactory = std::function<TComponent*(TComponent* owner)>;

struct TComponentClass {
    ComponentFactory create;
    const TPropertyTable* properties = nullptr;
};

// Registers a class the layouts may name.
void RegisterComponentClass(const String& className, ComponentFactory create,
                            const TPropertyTable& properties);
// Registers T under the name it gives itself (BOOK_COMPONENT_CLASS).
template <class T>
void RegisterComponentClass() {
    RegisterComponentClass(
        T::kClassName, [](TComponent* owner) -> TComponent* { return new T(owner); }, T::Table());
}

// The registered class of that name, or null.
const TComponentClass* FindComponentClass(const String& className);
