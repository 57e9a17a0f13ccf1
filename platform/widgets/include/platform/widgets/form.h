#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "platform/widgets/control.h"
#include "platform/widgets/keyboard_asked.h"
#include "platform/windowing/frame_model.h"

class FormWindow;
class QKeyEvent;
class QMenuBar;
class QTimer;
class TMainMenu;
class TPicture;
// platform/windowing/window_manager.h
enum class TWmReport;

// A top-level window. Left, Top, Width and Height are its outer frame in
// screen pixels; the layer keeps its own model of the frame and pushes it to
// the window system, so a change reads back at once.
class TForm : public TWinControl {
  public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    BOOK_COMPONENT_TABLE()

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v);
    TWindowState WindowState() const { return frame_.State(); }
    void SetWindowState(TWindowState v);
    TPrintScale PrintScale() const { return printScale_; }
    void SetPrintScale(TPrintScale v) { printScale_ = v; }
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool on) { autoScroll_ = on; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    // The window's icon, which the window manager shows with it.
    void SetIcon(const TPicture& icon);
    // The control that takes the keyboard when the window first shows.
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);

    // The resolution the layout was drawn at.
    int PixelsPerInch() const { return pixelsPerInch_; }
    int TextHeight() const { return textHeight_; }

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    TMargins FrameMargins() const { return frame_.Margins(); }
    // Where the frame model stands with this window.
    const TFormFrame& Frame() const { return frame_; }

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetCaption(const String& caption) override;
    void ChangeScale(int m, int d) override;
    void BringToFront() override;

    void Show();  // visible, then to the front
    void Hide();
    void Close();  // hides; the main form ends the application instead
    // Takes the keyboard from a window of the book that has just closed, and
    // keeps it for a moment against the window manager, which may hand it
    // to a window of its own choosing as it sees the other go.
    void TakeKeyboardBack();
    // Paints now, without the event loop, and waits (bounded) until the
    // screen shows it: a compositing window manager draws the screen some
    // frames after the window is painted.
    void Update();
    // The window is a program's splash, shown while it starts: window
    // managers show it at once, without the animation of a window opening.
    void SetSplash(bool splash);
    // Runs `then` once from the event loop after the window has first been
    // painted: for work that must not hold up what the reader sees first.
    void AfterFirstPaint(std::function<void()> then);

    TNotifyEvent OnCreate;
    TNotifyEvent OnHide;
    // The keyboard has come to this window from another one, or back to it
    // from a menu; raised from the event loop once no menu or modal window
    // is open and the window still has the keyboard.
    TNotifyEvent OnActivate;
    // In OnActivate: whether the keyboard came back from a menu, or came
    // as a window of the program that had it went a moment ago (a window
    // manager then hands it to a window of its choosing), rather than by
    // the reader's bringing this window forward.
    bool KeyboardHandedBack() const { return handedBack_; }
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    // Builds the form's controls (Build), then runs its creation handler.
    // The application's CreateForm calls it once the form's entry is
    // filled; a form made otherwise calls it itself.
    void Construct();

    // Layout support: the fields that the layout's components fill, and the
    // handlers that its events name.
    template <class T>
    void Field(const String& name, T*& ref) {
        ref = nullptr;
        fields_[name] = {[&ref](TComponent* c) {
                             auto* typed = dynamic_cast<T*>(c);
                             if (typed) ref = typed;
                             return typed != nullptr;
                         },
                         [&ref] { return ref != nullptr; }};
    }
    // A handler of any event's kind; the layout checks the kind where an
    // event names it.
    void AddHandler(const String& name, std::any handler) { handlers_[name] = std::move(handler); }
    // A handler that is not a method: many entries sharing one pattern.
    void Handler(const String& name, TNotifyEvent fn) { AddHandler(name, std::move(fn)); }
    // A method of the form, for the event whose arguments follow the sender.
    template <class F, class... A>
    void Handler(const String& name, void (F::*m)(TObject*, A...)) {
        AddHandler(name, std::function<void(TObject*, A...)>([this, m](TObject* s, A... a) {
                       (static_cast<F*>(this)->*m)(s, std::forward<A>(a)...);
                   }));
    }
    const std::any* FindHandler(const String& name) const override;
    bool AssignField(const String& name, TComponent* c) override;
    std::vector<String> UnboundFields() const override;

    // Set by the layout loader before Loaded().
    void SetDesignResolution(int pixelsPerInch, int textHeight);
    void SetDesignPlace(int left, int top);
    void SetDesignClientSize(int width, int height);
    void SetDesignOuterWidth(int w) { designOuterW_ = w; }
    void SetDesignOuterHeight(int h) { designOuterH_ = h; }
    void SetDesignClientWidth(int w) { designClientW_ = w; }
    void SetDesignClientHeight(int h) { designClientH_ = h; }
    void SetDesignLeft(int v) { designLeft_ = v; }
    void SetDesignTop(int v) { designTop_ = v; }
    // Applies the stored size and place, scaled to this screen.
    void Loaded() override;

    // Called by the window, and by the window manager's reports.
    void WindowManagerReported(TWmReport what);
    void WindowReported();
    void WindowCloseRequested();
    void WindowResized();
    void WindowActivated(bool fromMenu = false);

  protected:
    // A window class loads its layout here and finishes what the layout
    // leaves; its constructor only names its fields and handlers.
    virtual void Build() {}
    void PushBounds() override;
    void AccessibleNameChanged() override;

  private:
    friend struct TPeerAccess;
    friend class FormWindow;
    bool WindowKeyPress(QKeyEvent* e);
    void ApplyWindowFlags();
    void ApplyHints();
    void ApplyTabOrder();
    void CentreOnScreen();
    TRect Centred(const TRect& r) const;
    void Apply(const TFrameStep& step);
    void StyleFrameChanged();
    void AskFrameEstimate();
    void TakeFrameEstimates();
    void LearnFrameOfStyle();
    void Settle();
    bool AwaitsReports() const;
    int MenuHeight() const;
    void PlaceClient();
    void KeyboardAfterShowing(bool appearing, QWidget* hadKeyboard);

    TFormBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TPrintScale printScale_ = poProportional;
    bool autoScroll_ = true;
    TMainMenu* menu_ = nullptr;
    QWidget* window_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    int menuHeight_ = 0;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    int designLeft_ = 0, designTop_ = 0;
    int designOuterW_ = -1, designOuterH_ = -1, designClientW_ = -1, designClientH_ = -1;
    TFormFrame frame_;
    QTimer* settle_ = nullptr;
    bool loaded_ = false;
    bool pushing_ = false;
    struct FieldSlot {
        std::function<bool(TComponent*)> assign;
        std::function<bool()> bound;
    };
    std::map<String, FieldSlot> fields_;
    std::map<String, std::any> handlers_;
    String activeControl_;
    bool shownBefore_ = false;
    bool handedBack_ = false;
    bool splash_ = false;
};

// The program's main window: closing it ends the program, by `endProgram`,
// instead of hiding it, and modal windows fall back on it. The application
// makes its first window the main one (TApplication::CreateForm).
TForm* MainForm();
void SetMainForm(TForm* form, std::function<void()> endProgram);

// Forgets what was learnt of the desktop's frames, as for a window manager
// never met (tests put one of their own in place).
void ResetDesktopFrames();

// At a window's first showing: sends the request to map it, then measures
// every caption and list item, so that the font list is read and the faces
// are loaded while the window manager frames and maps the window, not after
// its exposure. Same-run A/B against a build without it: the main window's
// first paint 4.4 ms sooner, the splash's 1.8 ms (paired medians of 82
// alternated starts, scripts/bench's watcher); no memory of its own.
void MeasureCaptions(const TForm& form);
