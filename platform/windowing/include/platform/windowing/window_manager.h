#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/types.h"

class QWidget;

// What the window manager does with the book's top-level windows, and what
// it says of them. One implementation talks to an X window manager through
// the X server; another, for every other window system, takes the toolkit's
// own word. Callers never ask which one runs.
struct TWmState {
    bool maximised = false;  // both ways; one alone is a window manager's step in between
    bool minimised = false;
    bool operator==(const TWmState&) const = default;
};

// What a window asks of the window manager beyond its place and size.
struct TWmHints {
    // A small caption with a close box only: no minimising or maximising,
    // and no button in the taskbar.
    bool tool = false;
    bool resizable = true;
    bool stayOnTop = false;
    // The program's splash, shown while it starts: at once, without the
    // animation some window managers give a window that opens.
    bool splash = false;
};

// Something the window manager has said of a window; read it through the
// queries below.
enum class TWmReport {
    Estimate,  // its estimate of the frame of a window not yet mapped
    Frame,     // the frame around a mapped window
    State,     // maximised or minimised, or neither
    Mapped,
    Unmapped,
};

class TWindowManager {
  public:
    using Listener = std::function<void(QWidget* window, TWmReport)>;
    virtual ~TWindowManager() = default;

    // Whether it reports on the windows at all: where it does not (a
    // headless screen), the book's own placement stands for what it does.
    virtual bool Reports() const { return true; }
    // A typical frame of the style, for placing a window before the window
    // manager has said anything of it.
    virtual TMargins GuessFrame(TFormBorderStyle style) const = 0;
    // The frame the window manager gives the window now; nothing before it
    // has framed the window, or where that cannot be known.
    virtual std::optional<TMargins> Frame(QWidget* window) = 0;
    virtual std::optional<TWmState> State(QWidget* window) = 0;

    // Asks for the window manager's estimate of the frame of a window not
    // yet mapped; the answer comes as an Estimate report, or is read with
    // TakeFrameEstimate without waiting. Some never answer.
    virtual void RequestFrameEstimate(QWidget* window) = 0;
    virtual std::optional<TMargins> TakeFrameEstimate(QWidget* window) = 0;

    virtual bool Mapped(QWidget* window) = 0;
    // The one wait on the window manager the book allows itself: a window
    // just shown or brought back from the taskbar, until it is on the
    // screen (mapped, so stacked, in the normal state, and framed where the
    // window manager tells frames), for at most `bound`. A window manager
    // that once let the bound pass without doing one of these is not waited
    // for again on it for that kind of window. False when it is not mapped.
    virtual bool AwaitShown(QWidget* window, std::chrono::milliseconds bound) = 0;
    // A window hidden a moment ago and to be shown again, until the window
    // manager has taken in its withdrawal: mapped before that, some lose
    // the window (icewm). At most `bound`, learnt as above.
    virtual void AwaitWithdrawn(QWidget* window, std::chrono::milliseconds bound) {
        (void)window;
        (void)bound;
    }

    // A window whose first showing must reach the screen however briefly it
    // stays (the splash): from now on the window manager is asked to tell
    // when it has drawn what was painted. Before the window is painted.
    virtual void FollowDrawing(QWidget* window) { (void)window; }
    // What the window shows is painted in full: a frame for the screen.
    virtual void Painted(QWidget* window) { (void)window; }
    // Waits, for at most `bound`, until the screen has shown the window as
    // last painted. A window manager that draws the screen itself (a
    // compositing one) may take a few frames for that; true at once where it
    // cannot tell, and there the toolkit's exposure of the window stands.
    virtual bool AwaitDrawn(QWidget* window, std::chrono::milliseconds bound) {
        (void)window;
        (void)bound;
        return true;
    }

    // Focus and raise a mapped window, as the reader's last input asked.
    virtual void Activate(QWidget* window) = 0;
    // In front of the others, as the reader's last input asked, without the
    // keyboard.
    virtual void Raise(QWidget* window) = 0;
    // Gives the keyboard back to `owner` when a modal window of its has just
    // closed: some window managers hand it to a window of their own choosing
    // as they see the modal window go, after the activation was asked.
    virtual void HandBack(QWidget* owner) { Activate(owner); }
    // Off the taskbar's icons and back on the screen, without taking the
    // keyboard.
    virtual void Unminimise(QWidget* window) = 0;
    // Before the window is first mapped, and again when its style changes.
    virtual void ApplyHints(QWidget* window, const TWmHints& hints) = 0;
    // Right after the toolkit was asked to map the window: what the toolkit
    // sets as it maps it, put right.
    virtual void Mapping(QWidget* window) { (void)window; }
    // Sends what was asked so far, without waiting.
    virtual void Flush() = 0;

    // Of these shortcuts (stored as menu items keep them), the ones another
    // program holds for itself, so that they never reach the book: a window
    // manager's own keys. None where that cannot be known.
    virtual std::vector<int> KeysHeldElsewhere(const std::vector<int>& shortCuts) {
        (void)shortCuts;
        return {};
    }

    // Reports of whichever window manager is in place reach the listener
    // from the event loop, one at a time.
    static void SetListener(Listener listener);

  protected:
    static void Report(QWidget* window, TWmReport what);
};

// The window manager of the window system the book runs on, chosen once
// for the application (its context, platform/core/context.h).
TWindowManager& WindowManager();
// Puts another in its place (tests: a fake one); nullptr goes back to the
// window system's own.
void SetWindowManager(std::unique_ptr<TWindowManager> manager);
