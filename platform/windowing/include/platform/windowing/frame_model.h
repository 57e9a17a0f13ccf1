#pragma once

// The book places its own windows by their outer frame, which only the window
// manager knows, and only after it has framed a window. The frame model says
// what the book knows of frames and what a window waits for, as two state
// machines fed by the window manager's reports:
//
//   per border style, on this desktop          per window
//
//     Guessed --estimate--> Estimated            Hidden --show--> OnGuess | OnKnown
//        \                    |                     ^                 |       ^
//         '------seen------> Known                  '------hide-------+       |
//                                                        request      v       |
//   A style's frame is guessed (the window               Awaiting ---done-----'
//   manager's typical one) until the window              (deadline)  or expired
//   manager estimates it for a window not yet
//   mapped, and known once a window of that style has been seen framed in
//   the normal state. Some window managers never estimate (the style stays
//   guessed until seen); some estimate a tool window as if it were a normal
//   one (so seeing one tool style corrects the other by as much).
//
//   A window is placed on a guess while its style's frame is not known, and
//   moved to the known frame as soon as it is; once the window manager has
//   reported on it, its frame is the window manager's. While the book waits
//   for the window manager to carry out a request (first placement,
//   maximise, restore) it is Awaiting: reports that do not match are
//   ignored until the deadline, a restore is asked once more, and then
//   whatever the window manager did stands.
//
// No toolkit, no clock of its own: times come in with the events, so tests
// drive it with a clock of their own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/types.h"

using TClockTime = std::chrono::steady_clock::time_point;

enum class TFrameKnowledge { Guessed, Estimated, Known };

class TDesktopFrames {
  public:
    struct Style {
        TFrameKnowledge knowledge = TFrameKnowledge::Guessed;
        TMargins margins;                   // the best word on the frame so far
        std::optional<TMargins> estimate;   // the window manager's, before any was mapped
        std::optional<TMargins> maximised;  // as seen on a maximised window
    };

    // Every style guessed again; a window without a border is known to have
    // no frame.
    void Reset(const std::function<TMargins(TFormBorderStyle)>& guess);
    const Style& Of(TFormBorderStyle s) const { return styles_[s]; }

    // The window manager's estimate; only a guess gives way to it. True when
    // the style's frame changed.
    bool Estimated(TFormBorderStyle s, const TMargins& m);
    // A window of the style framed in the normal state. The two tool styles
    // are the same kind of window to the window manager: the other one,
    // unless known, is corrected by as much as this one's estimate was off,
    // or takes this frame when there was no estimate. True when any style's
    // frame changed.
    bool Seen(TFormBorderStyle s, const TMargins& m);
    void SeenMaximised(TFormBorderStyle s, const TMargins& m) { styles_[s].maximised = m; }

  private:
    Style styles_[bsSizeToolWin + 1];
};

// The desktop of this run (the application's context, platform/core/context.h).
TDesktopFrames& DesktopFrames();

enum class TPlacement { Hidden, OnGuess, OnKnown, Awaiting };

// What the window manager says of a shown window now.
struct TWmView {
    bool maximised = false;
    bool minimised = false;
    TMargins margins;  // the frame around the client area
    TRect frame;       // the outer frame on the screen
};

// What a window must do after a transition.
struct TFrameStep {
    std::optional<TRect> frame;  // its outer frame is now this
    bool push = false;           // ... and the window is told
    bool realign = false;        // the client area changed size
    bool maximise = false;       // the toolkit is asked to maximise it
    bool restore = false;        // ... or to bring it to the normal state
    bool unminimise = false;     // back from the taskbar
    // Settle again then, unless a report comes first.
    std::optional<TClockTime> wake;
};

class TFormFrame {
  public:
    // Reports come in bursts (a drag, a maximise in steps): they are read
    // once quiet this long.
    static constexpr std::chrono::milliseconds kQuiet{20};
    // How long the window manager may take to carry out what the book
    // asked before the book takes what it did instead.
    static constexpr std::chrono::milliseconds kPatience{1000};

    TFormFrame(TDesktopFrames& desktop, TFormBorderStyle style);

    TPlacement Placement() const { return request_ ? TPlacement::Awaiting : placement_; }
    TFormBorderStyle Style() const { return style_; }
    TMargins Margins() const { return margins_; }
    TWindowState State() const { return state_; }
    bool Minimised() const { return minimised_; }
    TRect NormalFrame() const { return normalFrame_; }
    bool CentredAtShowing() const { return centredAtShowing_; }

    // The style's frame as the desktop knows it now; a hidden window takes
    // it whenever it changes.
    void SetStyle(TFormBorderStyle style);
    void Loaded() { loaded_ = true; }
    // The book set the outer size itself: that size stays when the frame
    // turns out other than thought.
    void BookSized(bool width, bool height);

    // The style's frame changed on the desktop. A window not yet placed on
    // a known frame takes it, keeping its client size (the layout's) or its
    // outer size (the book's), and is centred again if it was centred at
    // this showing. `inner` is the client area with the menu bar.
    TFrameStep StyleChanged(const TRect& frame, int innerWidth, int innerHeight, bool visible,
                            const std::function<TRect(const TRect&)>& centre);
    // The window shows: centred when armed (`centre` is set), awaiting the
    // window manager's placement.
    void Showing(bool centred) { centredAtShowing_ = centred; }
    // Shown at `frame`; where the window manager reports, the book awaits
    // its placement.
    TFrameStep Shown(const TRect& frame, bool awaits, TClockTime now);
    void Hidden();

    // A report came: settle after a quiet moment.
    TFrameStep Reported(TClockTime now) const {
        TFrameStep step;
        step.wake = now + kQuiet;
        return step;
    }
    // The transition the window manager's reports drive.
    TFrameStep Settle(const TWmView& wm, const TRect& frame, TClockTime now);
    // The window manager says now that the window is minimised, before
    // its reports have been read: what the book asks next brings it back.
    void SeenMinimised() {
        if (placement_ != TPlacement::Hidden) minimised_ = true;
    }

    // The book asks for a window state; the frame reads back at once.
    TFrameStep AskMaximised(const TRect& frame, const TRect& workArea, bool visible,
                            TClockTime now);
    TFrameStep AskNormal(bool visible, TClockTime now);
    // Centring a maximised window moves the frame it is restored to.
    void MoveNormalFrame(const TRect& r) { normalFrame_ = r; }

  private:
    struct Request {
        TWindowState state;
        std::optional<TRect> frame;
        int retries;
        TClockTime deadline;
    };
    void Await(TWindowState state, std::optional<TRect> frame, int retries, TClockTime now);

    TDesktopFrames& desktop_;
    TFormBorderStyle style_;
    TPlacement placement_ = TPlacement::Hidden;
    std::optional<Request> request_;
    TWindowState state_ = wsNormal;
    bool minimised_ = false;
    TMargins margins_;        // the frame around the client now
    TMargins normalMargins_;  // ... and in the normal state
    TRect normalFrame_;
    bool loaded_ = false;
    bool widthByBook_ = false, heightByBook_ = false;
    bool centredAtShowing_ = false;
};

// What the X server shows of a window as the window manager keeps it: the
// state it set in WM_STATE (none until it takes the window in, and again
// once it has taken in its withdrawal), and EWMH's hidden state. Some window
// managers unmap a minimised window, others keep it mapped (mutter): the map
// state says nothing of being minimised.
enum class TIcccmState { None, Withdrawn, Normal, Iconic };
struct TWmWindow {
    bool mapped = false;
    TIcccmState state = TIcccmState::None;
    bool hidden = false;  // _NET_WM_STATE_HIDDEN
};

bool Minimised(const TWmWindow& w);
// Unmapped by the book while the window manager still keeps it: mapped
// again now, it reaches a window manager that has not yet taken in the
// withdrawal, which may then lose the window (ICCCM 4.1.4).
bool StillWithdrawing(const TWmWindow& w);
// On the screen: mapped, managed in the normal state.
bool OnScreen(const TWmWindow& w);

// How a minimised window is asked back. A map request, as ICCCM has it,
// reaches only a window manager that unmapped it; one that keeps it mapped
// brings it back on an activation from a pager (EWMH source 2, which
// focus-stealing prevention lets through).
enum class TBringBack { Map, ActivateAsPager };
TBringBack HowToBringBack(const TWmWindow& w);

// What the book waits for the window manager to do with a window, within
// a bound; one that has once let a bound pass without doing it is not
// waited for again for that kind of window.
enum class TAwaited { Mapping, NormalState, Frame, Withdrawal };
class TWmPatience {
  public:
    bool Awaits(bool tool, TAwaited what) const { return !missed_[tool][int(what)]; }
    void Missed(bool tool, TAwaited what) { missed_[tool][int(what)] = true; }

  private:
    bool missed_[2][4] = {};
};

// The order the book asked its windows to stand in, bottom to top. The
// window manager publishes its own (_NET_CLIENT_LIST_STACKING) some time
// after it has carried out a request, so two raises in one handler would
// both read the order from before the first: the book keeps the order it
// asked for, and takes the published one only once it shows every request
// the book sent (or the window manager has let those wait kPatience), so
// that the reader's own restacks count and the book's are never undone by
// a stale list. A window's layer (stay-on-top windows above the others) is
// the window manager's: a window is only ever named above one of its own
// layer or lower.
class TStackingIntent {
  public:
    using Window = std::uint32_t;
    // A window of the book's on the screen, and its layer; none for any
    // other window.
    using Layers = std::function<std::optional<int>(Window)>;
    static constexpr std::chrono::milliseconds kPatience{1000};

    // The window manager's published order, bottom to top, of every window.
    void Published(const std::vector<Window>& order, const Layers& layers, TClockTime now);
    // The window `w` is to be stacked right above to come in front of the
    // book's windows of its layer and lower; 0 when it is already.
    Window SiblingFor(Window w, const Layers& layers) const;
    // The book asked for `w` right above `sibling`.
    void Asked(Window w, Window sibling, TClockTime now);
    void Gone(Window w);
    const std::vector<Window>& Order() const { return order_; }
    bool Settled() const { return pending_.empty(); }

  private:
    struct Request {
        Window window, sibling;
        TClockTime deadline;
    };
    std::vector<Window> order_;
    std::vector<Request> pending_;
};
