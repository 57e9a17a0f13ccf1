#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/form.h"

class QApplication;

// The screen the book is shown on.
class TScreen {
  public:
    int Width() const;
    int Height() const;
    QRect WorkAreaRect() const;
    int PixelsPerInch() const;
    // Text height of the standard window font at this resolution; layouts
    // are rescaled by it over the text height they were drawn with.
    int TextHeight() const;
};

extern TScreen* Screen;

class TApplication : public TComponent {
  public:
    // Owns the toolkit's application object; one per process.
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    String ClassName() const override { return "TApplication"; }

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
        if (!mainForm_) mainForm_ = form;
        try {
            form->Construct();
        } catch (...) {
            entry = nullptr;
            if (mainForm_ == form) mainForm_ = nullptr;
            delete form;
            throw;
        }
        return form;
    }

    TForm* MainForm() const { return mainForm_; }
    // A form the application owns, by name; throws when there is none.
    TForm* FindForm(const String& name) const;
    // Destroys every form, newest first; the next CreateForm makes a new main form.
    void DestroyComponents();
    // Shows the main form and processes events until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Runs a handler; an error that leaves it is shown in the error box
    // (platform/guard.h: the application reports the guard's errors).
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

    // The window a modal window belongs to: the book's active window, else
    // the main window while it shows.
    QWidget* ModalOwner() const;
    // Runs a modal window (an error box, a dialog) above every window of the
    // book, some of which stay on top, and gives the keyboard back to its
    // owner when it closes. `scripted`, when set, answers in place of the
    // reader (tests): the window is opened, not run.
    int RunModal(QWidget& modal, const std::function<int()>& scripted = {});

  private:
    std::unique_ptr<QApplication> qapp_;
    QPointer<QWidget> lastActive_;  // the book's window that last had the keyboard
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    String title_;
};

extern TApplication* Application;
// Set on the top-level windows of the book's forms.
extern const char* const kBookWindow;
