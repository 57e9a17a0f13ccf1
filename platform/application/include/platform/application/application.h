#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/context.h"
#include "platform/widgets/form.h"
#include "platform/widgets/screen.h"

class QApplication;

class TApplication : public TComponent {
  public:
    // Owns the toolkit's application object and the platform's state
    // (platform/core/context.h); one per process.
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    BOOK_COMPONENT_NAME(TApplication)

    void Initialize();

    // Makes a form, fills its entry (a pointer to its class, or anything
    // assignable from one), and only then builds it and runs its creation
    // handler, so that both see the entry filled. The first form created
    // this way is the main form. `args` go to the form's constructor after
    // its owner.
    template <class Entry, class... Args>
    auto* CreateForm(Entry& entry, Args&&... args) {
        using T = std::remove_pointer_t<decltype(&*entry)>;
        T* form = new T(this, std::forward<Args>(args)...);
        entry = form;
        if (!::MainForm()) SetMainForm(form, [this] { Terminate(); });
        try {
            form->Construct();
        } catch (...) {
            entry = nullptr;
            delete form;  // no longer the main form either
            throw;
        }
        return form;
    }

    TForm* MainForm() const { return ::MainForm(); }
    // A form the application owns, by name; throws when there is none.
    TForm* FindForm(const String& name) const;
    // Destroys every form, newest first; the next CreateForm makes a new main form.
    void DestroyComponents();
    // Shows the main form and processes events until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Runs a handler; an error that leaves it is shown in the error box
    // (platform/core/guard.h: the application reports the guard's errors).
    void Guard(const std::function<void()>& handler);
    void ShowException(const String& message);
    // Replaces the modal error box (tests script it through this).
    std::function<void(const String& message)> OnShowException;

    String Title() const { return title_; }
    void SetTitle(const String& t) { title_ = t; }
    // The installed desktop entry's name, which lets the desktop match the
    // windows with it and its icon.
    void SetDesktopEntry(const String& name);
    // True when a real window system is present (not the offscreen one).
    bool HasDisplay() const;

  private:
    std::unique_ptr<QApplication> qapp_;
    // Declared after the toolkit's object: the state goes before it does.
    TContext context_;
    bool terminated_ = false;
    bool running_ = false;
    String title_;
};

// The application object while it exists (it sets and clears this itself).
extern TApplication* Application;
