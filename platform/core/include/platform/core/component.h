#pragma once

#include <any>
#include <vector>

#include "platform/core/types.h"

class TPropertyTable;

// A component class's metadata, said once in its class body: its name, as
// the layouts and the registry know it (RegisterComponentClass<T>() in
// properties.h), and its property table, which its source file defines.
#define BOOK_COMPONENT_CLASS(Class) \
    BOOK_COMPONENT_NAME(Class)      \
    BOOK_COMPONENT_TABLE()
// The name alone, for a class with no properties beyond its base's.
#define BOOK_COMPONENT_NAME(Class)                    \
    static constexpr const char* kClassName = #Class; \
    String ClassName() const override {               \
        return kClassName;                            \
    }
// The table alone, for a base class that no layout names (a control, a
// windowed control, a form).
#define BOOK_COMPONENT_TABLE()                          \
    static const TPropertyTable& Table();               \
    const TPropertyTable& Properties() const override { \
        return Table();                                 \
    }

// An object with a name and an owner; the owner destroys what it owns.
class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const String& Name() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const String& name) const;
    // The class name as the layout descriptions write it.
    virtual String ClassName() const = 0;

    // What a layout may set on this class (platform/core/properties.h). Each
    // class that adds properties has a table of its own, built on its base
    // class's, and returns it here.
    static const TPropertyTable& Table();
    virtual const TPropertyTable& Properties() const;

    // How a layout nests components: what this one may hold, and where one
    // goes that the layout nests in `parent`.
    enum class TNesting { Nothing, Controls, MenuItems };
    virtual TNesting Holds() const { return TNesting::Nothing; }
    // Returns why this component cannot lie in `parent`, or an empty string.
    virtual String PlaceIn(TComponent& parent);

    // The component a layout describes (a form) names the fields that its
    // components fill and the handlers that its events take; others have
    // neither. False when a field of that name has another type.
    virtual bool AssignField(const String& name, TComponent* c);
    // Declared fields that no component of the layout filled.
    virtual std::vector<String> UnboundFields() const { return {}; }
    // A handler of any event's kind, or null.
    virtual const std::any* FindHandler(const String& name) const;
    // Called once the whole layout has been read: on the component it
    // describes (the form), then on each component it built.
    virtual void Loaded() {}
    // True while the layout loader sets this component's properties. What
    // a component derives from several of them (a label's size from its
    // caption and font) waits for Loaded instead of following each one.
    bool Loading() const { return loading_; }
    void SetLoading(bool on) { loading_ = on; }

  private:
    bool loading_ = false;
    String name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};
