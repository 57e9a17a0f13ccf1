#pragma once

// What the platform keeps for the program's run, in one place. The
// application object makes the context and tears it down after its forms,
// before the toolkit goes (platform/application). Each part of the platform
// keeps its share in a type private to its source file: the class registry,
// the layout overrides, the desktop's frames and the window manager, the
// main form and the forms on screen, the windows kept in front, the printer
// of the run, and what tests put in the reader's place. A share is made at
// its first use, as the statics it replaces were, and the shares go newest
// first with the context.

#include <memory>
#include <typeindex>
#include <vector>

class TContext {
  public:
    TContext();
    ~TContext();
    TContext(const TContext&) = delete;
    TContext& operator=(const TContext&) = delete;

    // The application's context. Asking before the application object is
    // made or after it is gone ends the program: nothing may keep state
    // then.
    static TContext& Current();

    // This context's share of type T, made at its first use.
    template <class T>
    T& Share() {
        if (void* found = Find(typeid(T))) return *static_cast<T*>(found);
        auto held = std::make_unique<Held<T>>();
        T& share = held->value;
        Keep(typeid(T), &share, std::move(held));
        return share;
    }

  private:
    struct Holder {
        virtual ~Holder() = default;
    };
    template <class T>
    struct Held final : Holder {
        T value;
    };
    struct Entry {
        std::type_index type;
        void* share;
        std::unique_ptr<Holder> holder;
    };
    void* Find(std::type_index type) const;
    void Keep(std::type_index type, void* share, std::unique_ptr<Holder> holder);

    std::vector<Entry> shares_;
    TContext* outer_;
};
