// An X window manager, read from the X server itself: the toolkit's own view
// of a window's state changes the moment the program asks, long before the
// window manager has acted.

#include <poll.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QInputEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/windowing/frame_model.h"
#include "platform/windowing/window_manager.h"
#include "platform/windowing/window_managers.h"

namespace {

xcb_connection_t* Connection() {
    auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}

// The native window, or none while it is not created (nothing to read yet).
xcb_window_t Native(QWidget* w) {
    return w && w->isWindow() ? static_cast<xcb_window_t>(w->internalWinId()) : 0;
}
// The native window, created now if it is not yet: something is asked of it.
xcb_window_t Created(QWidget* w) {
    return w && w->isWindow() ? static_cast<xcb_window_t>(w->winId()) : 0;
}

// A client message to the window manager about a window, on the root window.
void AskWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t what,
                      std::initializer_list<uint32_t> data) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = what;
    int i = 0;
    for (uint32_t d : data) m.data.data32[i++] = d;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c);
}

// _NET_ACTIVE_WINDOW's and _NET_WM_STATE's source: an application.
constexpr uint32_t kFromApplication = 1;
// _NET_ACTIVE_WINDOW's source for what the reader asked through a pager or
// taskbar, or did directly: focus-stealing prevention lets it through.
constexpr uint32_t kFromPager = 2;
// _NET_RESTACK_WINDOW's source.
constexpr uint32_t kRestackSource = 2;
// _NET_WM_STATE's action.
constexpr uint32_t kStateAdd = 1;

// Every atom the book names, interned in one go at the start.
constexpr const char* kAtoms[] = {
    "WM_STATE",
    "_MOTIF_WM_HINTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_RESTACK_WINDOW",
    "_NET_SUPPORTED",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
};

// A connection of the book's own to the X server, beside the toolkit's:
// the toolkit reads the events of its own connection on a thread of its
// own and hands them on only from the event loop, which a handler waiting
// for the window manager must not run. This one is told of the book's
// windows' mapping and properties, and of the root window's, and is read
// while the book waits, with poll(); between waits its events are only
// read off.
class WmWatch {
  public:
    explicit WmWatch(xcb_window_t root) : root_(root) {
        // The toolkit's display, however it was named.
        const std::string display = ToolkitDisplayName();
        c_ = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
        if (xcb_connection_has_error(c_)) {
            xcb_disconnect(c_);
            c_ = nullptr;
            return;
        }
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        reader_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
        QObject::connect(reader_, &QSocketNotifier::activated, [this] { Drain(); });
    }
    ~WmWatch() {
        delete reader_;
        if (c_) xcb_disconnect(c_);
    }
    xcb_connection_t* Connection() const { return Usable() ? c_ : nullptr; }
    bool Usable() const { return c_ && !xcb_connection_has_error(c_); }

    void Watch(xcb_window_t w) {
        if (!Usable() || !watched_.insert(w).second) return;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    void Forget(xcb_window_t w) { watched_.erase(w); }

    // Reads off what has come, keeping which of the root window's
    // properties changed.
    void Drain() {
        if (!Usable()) return;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                if (p->window == root_) changed_.insert(p->atom);
            }
            free(e);
        }
    }
    // Whether the root window's property changed since last asked.
    bool TakeChanged(xcb_atom_t atom) { return changed_.erase(atom) > 0; }

    // Until something comes, or the deadline passes: false then.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
        if (!Usable()) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        const bool came = ::poll(&p, 1, int(left.count())) > 0;
        Drain();
        return came;
    }

  private:
    xcb_window_t root_;
    xcb_connection_t* c_ = nullptr;
    QSocketNotifier* reader_ = nullptr;
    std::set<xcb_window_t> watched_;
    std::set<xcb_atom_t> changed_;
};

class X11WindowManager final : public TWindowManager, public QAbstractNativeEventFilter {
  public:
    explicit X11WindowManager(xcb_connection_t* c)
        : c_(c), root_(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root), watch_(root_) {
        InternAtoms();
        qApp->installNativeEventFilter(this);
        input_ = new InputTimes(this);
    }
    ~X11WindowManager() override {
        if (qApp) qApp->removeNativeEventFilter(this);
        delete input_;
    }

    TMargins GuessFrame(TFormBorderStyle style) const override {
        // A caption bar, and a grip at the bottom of resizable windows.
        switch (style) {
            case bsNone:
                return {};
            case bsSizeable:
            case bsSizeToolWin:
                return {1, 20, 1, 5};
            default:
                return {1, 20, 1, 1};
        }
    }

    std::optional<TMargins> Frame(QWidget* window) override { return ReadExtents(Native(window)); }

    std::optional<TWmState> State(QWidget* window) override {
        const xcb_window_t w = Native(window);
        if (!w) return std::nullopt;
        TWmState s;
        bool vert = false, horz = false;
        for (uint32_t a : Property(w, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
            vert |= a == Atom("_NET_WM_STATE_MAXIMIZED_VERT");
            horz |= a == Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        s.maximised = vert && horz;
        s.minimised = Minimised(Read(c_, w).window);
        return s;
    }

    void RequestFrameEstimate(QWidget* window) override {
        const xcb_window_t w = Created(window);
        if (!w) return;
        asked_.insert(w);
        AskWindowManager(c_, w, Atom("_NET_REQUEST_FRAME_EXTENTS"), {});
    }

    std::optional<TMargins> TakeFrameEstimate(QWidget* window) override {
        const xcb_window_t w = Native(window);
        if (!asked_.count(w)) return std::nullopt;
        const auto e = ReadExtents(w);
        if (e) {
            // Taken away again, so that the frame read once the window is
            // mapped is the real one and not this estimate still standing.
            xcb_delete_property(c_, w, Atom("_NET_FRAME_EXTENTS"));
            xcb_flush(c_);
            asked_.erase(w);
        }
        return e;
    }

    bool Mapped(QWidget* window) override {
        const xcb_window_t w = Native(window);
        if (!w) return false;
        // Viewable: mapped, and so is the frame the window manager put it in.
        bool viewable = false;
        if (auto* a =
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr)) {
            viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
        }
        return viewable;
    }

    bool AwaitShown(QWidget* window, std::chrono::milliseconds bound) override {
        const xcb_window_t w = Native(window);
        if (!w) return false;
        // Framed as well, where the window manager tells frames: some set
        // the frame's extents only after they map the window (kwin). One
        // without a border has nothing to tell, and some never do (mutter).
        const bool tellsFrames =
            Supports("_NET_FRAME_EXTENTS") && !(window->windowFlags() & Qt::FramelessWindowHint);
        const Seen seen = AwaitWindowManager(window, bound, [tellsFrames](const Seen& s) {
            std::vector<TAwaited> unmet;
            if (!s.window.mapped) unmet.push_back(TAwaited::Mapping);
            if (!OnScreen(s.window)) unmet.push_back(TAwaited::NormalState);
            if (tellsFrames && !s.framed) unmet.push_back(TAwaited::Frame);
            return unmet;
        });
        return seen.window.mapped;
    }

    void AwaitWithdrawn(QWidget* window, std::chrono::milliseconds bound) override {
        if (!Native(window) || window->isVisible()) return;
        AwaitWindowManager(window, bound, [](const Seen& s) {
            return StillWithdrawing(s.window) ? std::vector{TAwaited::Withdrawal}
                                              : std::vector<TAwaited>{};
        });
    }

    void Activate(QWidget* window) override { ActivateAs(window, kFromApplication); }

    void ActivateAs(QWidget* window, uint32_t source) {
        const xcb_window_t w = Created(window);
        if (!w) return;
        QWidget* active = QApplication::activeWindow();
        // With the time of the reader's last input: without it some window
        // managers take the request for one the reader did not make, and
        // flag the window instead of activating it.
        AskWindowManager(c_, w, Atom("_NET_ACTIVE_WINDOW"),
                         {source, input_->Now(), active ? Native(active) : 0u});
        // Not counted as a restack: some raise the window they activate,
        // others (kwin) do not.
    }

    void Raise(QWidget* window) override {
        const xcb_window_t w = Native(window);
        if (!w) return window->raise();
        // Above the program's own uppermost window, named: some window
        // managers take a raise to the top of everything from a program
        // for one it did not ask the reader about, and flag the window as
        // demanding attention instead (icewm).
        const xcb_window_t sibling = Intend(w);
        const bool restacks = Supports("_NET_RESTACK_WINDOW");
        if (sibling && restacks) {
            AskWindowManager(c_, w, Atom("_NET_RESTACK_WINDOW"),
                             {kRestackSource, sibling, XCB_STACK_MODE_ABOVE});
        } else {
            // One that cannot be asked to restack may give the window it
            // raises the keyboard too (xfwm4): given back to the window that
            // had it, should that happen before the reader does anything.
            QWidget* active = QApplication::activeWindow();
            if (!restacks && active && active != window) input_->Hold(active, window, kHoldBound);
            window->raise();
        }
        xcb_flush(c_);
    }

    void HandBack(QWidget* owner) override {
        // As the reader's own act, which the closing was: a window manager
        // that has just focused a window of its choosing for the one gone
        // (xfwm4, for a window not transient for anything) refuses a
        // program's request bearing the time of the key that closed it.
        ActivateAs(owner, kFromPager);
        // It may move the keyboard on once it has seen the modal window go
        // (xfwm4 gives it to the window under the pointer, after this
        // request, one box in eight): the owner holds it for a moment.
        input_->Hold(owner, nullptr, kHandBackBound);
    }

    // The window `w` is to be named above to come in front of the book's
    // other windows of its layer, by the order the book asked for; none
    // when it is there already, or there is no other. The book now counts
    // it there.
    xcb_window_t Intend(xcb_window_t w) {
        const auto layers = [this](TStackingIntent::Window x) -> std::optional<int> {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->internalWinId() == x) {
                    const auto it = hints_.find(x);
                    return it != hints_.end() && it->second.stayOnTop ? 1 : 0;
                }
            return std::nullopt;
        };
        const auto now = std::chrono::steady_clock::now();
        stacking_.Published(Property(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW), layers,
                            now);
        const xcb_window_t sibling = stacking_.SiblingFor(w, layers);
        stacking_.Asked(w, sibling, now);
        return sibling;
    }

    // Whether the window manager says it carries out this request; read
    // again only once the window manager has changed what it says.
    bool Supports(const char* what) {
        watch_.Drain();
        if (!supportedRead_ || watch_.TakeChanged(Atom("_NET_SUPPORTED")) || !watch_.Usable()) {
            const auto supported = Property(root_, "_NET_SUPPORTED", XCB_ATOM_ATOM);
            supported_ = {supported.begin(), supported.end()};
            supportedRead_ = true;
        }
        return supported_.count(Atom(what)) > 0;
    }

    void Unminimise(QWidget* window) override {
        const xcb_window_t w = Native(window);
        const TWmWindow was = w ? Read(c_, w).window : TWmWindow{};
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        if (!w) return;
        if (HowToBringBack(was) == TBringBack::ActivateAsPager) {
            // Kept mapped while minimised (mutter, muffin): a map request
            // changes nothing; brought back as the reader's taskbar would,
            // which gives it the keyboard too: back to the window that had
            // it, since a window back from the taskbar only comes forward.
            QWidget* active = QApplication::activeWindow();
            AskWindowManager(c_, w, Atom("_NET_ACTIVE_WINDOW"), {kFromPager, input_->Now(), 0});
            if (active && active != window && active->isVisible()) Activate(active);
        } else {
            // Mapped again, which is how a client asks to have an iconic
            // window back: the toolkit does so only where it saw the window
            // minimised.
            xcb_map_window(c_, w);
        }
        xcb_flush(c_);
    }

    void ApplyHints(QWidget* window, const TWmHints& hints) override {
        const xcb_window_t w = Created(window);
        if (!w) return;
        hints_[w] = hints;
        if (hints.tool) {
            // The Motif hints every window manager reads: flags, functions,
            // decorations.
            enum : uint32_t { Functions = 1, Decorations = 2 };
            enum : uint32_t { FuncResize = 2, FuncMove = 4, FuncClose = 32 };
            enum : uint32_t { DecorBorder = 2, DecorResizeH = 4, DecorTitle = 8, DecorMenu = 16 };
            const uint32_t motif[5] = {
                Functions | Decorations, FuncMove | FuncClose | (hints.resizable ? FuncResize : 0u),
                DecorBorder | DecorTitle | DecorMenu | (hints.resizable ? DecorResizeH : 0u), 0, 0};
            const xcb_atom_t atom = Atom("_MOTIF_WM_HINTS");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom, atom, 32, 5, motif);
            // As on the classic desktop, a tool window has no button in the
            // taskbar (nor a place in the pager).
            SetStates(w, {Atom("_NET_WM_STATE_SKIP_TASKBAR"), Atom("_NET_WM_STATE_SKIP_PAGER")});
            // A normal window with those hints, not a utility one: KDE's
            // window manager hides a program's utility windows while another
            // program is active, and the book's stay above every other
            // program's windows; a dialog it would minimise with the rest of
            // the book whenever one of them is. openbox keeps minimise and
            // maximise on every type but a toolbar's, whatever the hints say.
            const xcb_atom_t type = Atom(ToolbarsForTools() ? "_NET_WM_WINDOW_TYPE_TOOLBAR"
                                                            : "_NET_WM_WINDOW_TYPE_NORMAL");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
        }
        if (hints.splash) {
            const xcb_atom_t type = Atom("_NET_WM_WINDOW_TYPE_SPLASH");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
        }
        xcb_flush(c_);
    }

    // Asked once: a window manager replaced while the book runs keeps the
    // types its windows were given.
    bool ToolbarsForTools() {
        if (!toolbarsForTools_) toolbarsForTools_ = X11WindowManagerName(c_) == "Openbox";
        return *toolbarsForTools_;
    }

    void Mapping(QWidget* window) override {
        const xcb_window_t w = Native(window);
        const auto it = hints_.find(w);
        if (!w || it == hints_.end() || !it->second.tool) return;
        // The toolkit makes a tool window transient for the program's group,
        // and KDE's window manager then minimises the whole book with any
        // one of them: each stands on its own, as on the classic desktop,
        // above the other programs' windows by its stay-on-top state.
        xcb_delete_property(c_, w, XCB_ATOM_WM_TRANSIENT_FOR);
        xcb_flush(c_);
    }

    void Flush() override { xcb_flush(c_); }

    void FollowDrawing(QWidget* window) override {
        // Only where the window manager reports frames drawn: others put
        // the window on the screen as soon as it is painted.
        if (const xcb_window_t w = Created(window); w && Supports("_NET_WM_FRAME_DRAWN"))
            frames_.Follow(w);
    }
    void Painted(QWidget* window) override { frames_.Painted(Native(window)); }

    bool AwaitDrawn(QWidget* window, std::chrono::milliseconds bound) override {
        const xcb_window_t w = Native(window);
        if (frames_.Drawn(w)) return true;
        // The report comes as an event to the toolkit's queue, run here
        // without the reader's input, as before the first paint.
        QTimer patience;
        patience.setSingleShot(true);
        patience.start(bound);
        while (!frames_.Drawn(w) && patience.isActive())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
        return frames_.Drawn(w);
    }

    std::vector<int> KeysHeldElsewhere(const std::vector<int>& shortCuts) override {
        return X11KeysHeldElsewhere(c_, shortCuts);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        input_->Saw(e);
        switch (e->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                if (p->window == root_ && p->atom == Atom("_NET_SUPPORTED"))
                    supportedRead_ = false;
                else if (p->atom == Atom("_NET_FRAME_EXTENTS") &&
                         p->state == XCB_PROPERTY_NEW_VALUE)
                    Tell(p->window,
                         asked_.count(p->window) ? TWmReport::Estimate : TWmReport::Frame);
                else if (p->atom == Atom("_NET_WM_STATE") || p->atom == Atom("WM_STATE"))
                    Tell(p->window, TWmReport::State);
                break;
            }
            case XCB_CLIENT_MESSAGE:
                if (frames_.Saw(*reinterpret_cast<const xcb_client_message_event_t*>(e)))
                    return true;
                break;
            case XCB_MAP_NOTIFY: {
                const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
                if (m->event == m->window) {
                    asked_.erase(m->window);
                    KeepStates(m->window);
                    Tell(m->window, TWmReport::Mapped);
                }
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
                if (u->event == u->window) Tell(u->window, TWmReport::Unmapped);
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
                watch_.Forget(d->window);
                stacking_.Gone(d->window);
                break;
            }
            default:
                break;
        }
        return false;
    }

  private:
    // How long after a modal window closes its owner holds the keyboard until
    // it has had it once: the window manager moves it elsewhere within a
    // millisecond or two, and a window manager that does not answer should
    // not keep the hold for long.
    static constexpr std::chrono::milliseconds kHandBackBound{300};
    // How long after a raise the keyboard the window manager gave the raised
    // window goes back: it does so at once, and the reader is slower.
    static constexpr std::chrono::milliseconds kHoldBound{300};

    // The time of the reader's last key or button press, as the X server
    // gave it; the toolkit hands it on with its input events.
    struct InputTimes : QObject {
        explicit InputTimes(X11WindowManager* wm) : wm_(wm) {
            qApp->installEventFilter(this);
            connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
                if (!keeper_ || std::chrono::steady_clock::now() > holdUntil_) return;
                if (!keeper_->isVisible()) return;
                if (now == keeper_->windowHandle()) {
                    // A modal window's owner has it back: the window manager
                    // did what it does.
                    if (raised_.empty()) keeper_ = nullptr;
                    return;
                }
                // After a raise, only the windows raised; after a modal
                // window, any other of the program's.
                const bool taken =
                    raised_.empty() ? now && !QGuiApplication::modalWindow()
                                    : std::any_of(raised_.begin(), raised_.end(), [now](auto& w) {
                                          return w && now == w->windowHandle();
                                      });
                if (taken)
                    wm_->ActivateAs(keeper_, raised_.empty() ? kFromPager : kFromApplication);
                else if (now)
                    keeper_ = nullptr;
            });
        }
        bool eventFilter(QObject*, QEvent* e) override {
            switch (e->type()) {
                case QEvent::KeyPress:
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonRelease:
                    last = std::max(
                        last, static_cast<uint32_t>(static_cast<QInputEvent*>(e)->timestamp()));
                    keeper_ = nullptr;
                    break;
                default:
                    break;
            }
            return false;
        }
        // The server's time, as its events tell it: what the toolkit puts on
        // its own activation requests.
        void Saw(const xcb_generic_event_t* e) {
            uint32_t t = 0;
            switch (e->response_type & 0x7f) {
                case XCB_KEY_PRESS:
                case XCB_KEY_RELEASE:
                case XCB_BUTTON_PRESS:
                case XCB_BUTTON_RELEASE:
                case XCB_MOTION_NOTIFY:
                    t = reinterpret_cast<const xcb_key_press_event_t*>(e)->time;
                    break;
                case XCB_ENTER_NOTIFY:
                case XCB_LEAVE_NOTIFY:
                    t = reinterpret_cast<const xcb_enter_notify_event_t*>(e)->time;
                    break;
                case XCB_PROPERTY_NOTIFY:
                    t = reinterpret_cast<const xcb_property_notify_event_t*>(e)->time;
                    break;
                default:
                    return;
            }
            // Server time wraps round after 49 days: later is what differs
            // by less than half the range.
            if (t && (server == 0 || int32_t(t - server) > 0)) server = t;
        }
        // The time to ask with: the latest the program has seen, and never
        // "now" (0), which some window managers take for a request the
        // reader did not make.
        uint32_t Now() const { return int32_t(last - server) > 0 ? last : server; }
        // Keeps the keyboard with `keeper` for `bound`, against the window
        // manager's giving it to `raised` (or, with none, to any window).
        void Hold(QWidget* keeper, QWidget* raised, std::chrono::milliseconds bound) {
            if (keeper_ != keeper || !raised) raised_.clear();
            keeper_ = keeper;
            if (raised) raised_.emplace_back(raised);
            holdUntil_ = std::chrono::steady_clock::now() + bound;
        }
        uint32_t last = XCB_CURRENT_TIME;
        uint32_t server = XCB_CURRENT_TIME;

      private:
        X11WindowManager* wm_;
        QPointer<QWidget> keeper_;
        std::vector<QPointer<QWidget>> raised_;
        std::chrono::steady_clock::time_point holdUntil_;
    };

    // Adds states to a window's _NET_WM_STATE: in the property while the
    // window is withdrawn (the toolkit keeps what it finds there when it
    // maps the window), by asking the window manager once it manages it.
    void SetStates(xcb_window_t w, std::initializer_list<xcb_atom_t> states) {
        const auto wmState = Property(w, "WM_STATE", Atom("WM_STATE"));
        // Normal or iconic: managed; withdrawn (or never mapped): not.
        if (!wmState.empty() && wmState[0] != 0) {
            for (xcb_atom_t a : states)
                AskWindowManager(c_, w, Atom("_NET_WM_STATE"), {kStateAdd, a, 0, 1});
            return;
        }
        std::vector<uint32_t> now = Property(w, "_NET_WM_STATE", XCB_ATOM_ATOM);
        for (xcb_atom_t a : states)
            if (std::find(now.begin(), now.end(), a) == now.end()) now.push_back(a);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            uint32_t(now.size()), now.data());
    }

    // A window hidden and shown again in one go is mapped before the window
    // manager has taken in that it was withdrawn, and it then drops the
    // states the window was mapped with (stay on top, no taskbar button):
    // asked for again once it is managed.
    void KeepStates(xcb_window_t w) {
        const auto it = hints_.find(w);
        if (it == hints_.end()) return;
        const auto now = Property(w, "_NET_WM_STATE", XCB_ATOM_ATOM);
        const auto has = [&](const char* name) {
            return std::find(now.begin(), now.end(), Atom(name)) != now.end();
        };
        std::vector<const char*> missing;
        if (it->second.stayOnTop && !has("_NET_WM_STATE_ABOVE"))
            missing.push_back("_NET_WM_STATE_ABOVE");
        if (it->second.tool && !has("_NET_WM_STATE_SKIP_TASKBAR"))
            missing.push_back("_NET_WM_STATE_SKIP_TASKBAR");
        for (const char* name : missing)
            AskWindowManager(c_, w, Atom("_NET_WM_STATE"), {kStateAdd, Atom(name), 0, 1});
    }

    // What the X server shows of a window now, read in one round trip.
    struct Seen {
        TWmWindow window;
        bool framed = false;
    };
    Seen Read(xcb_connection_t* c, xcb_window_t w) const {
        const auto attributes = xcb_get_window_attributes(c, w);
        const auto wmState = xcb_get_property(c, 0, w, Atom("WM_STATE"), Atom("WM_STATE"), 0, 1);
        const auto netState =
            xcb_get_property(c, 0, w, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024);
        const auto extents =
            xcb_get_property(c, 0, w, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
        Seen s;
        if (auto* a = xcb_get_window_attributes_reply(c, attributes, nullptr)) {
            // Viewable: mapped, and so is the frame the window manager put it in.
            s.window.mapped = a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
        }
        if (auto* r = xcb_get_property_reply(c, wmState, nullptr)) {
            if (r->format == 32 && xcb_get_property_value_length(r) >= 4) {
                switch (*static_cast<const uint32_t*>(xcb_get_property_value(r))) {
                    case 0:
                        s.window.state = TIcccmState::Withdrawn;
                        break;
                    case 1:
                        s.window.state = TIcccmState::Normal;
                        break;
                    case 3:
                        s.window.state = TIcccmState::Iconic;
                        break;
                    default:
                        break;
                }
            }
            free(r);
        }
        if (auto* r = xcb_get_property_reply(c, netState, nullptr)) {
            if (r->format == 32) {
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
                const int n = xcb_get_property_value_length(r) / 4;
                s.window.hidden = std::find(v, v + n, Atom("_NET_WM_STATE_HIDDEN")) != v + n;
            }
            free(r);
        }
        if (auto* r = xcb_get_property_reply(c, extents, nullptr)) {
            s.framed = r->format == 32 && xcb_get_property_value_length(r) == 16;
            free(r);
        }
        return s;
    }

    // The one wait on the window manager: until `unmet` finds nothing left
    // of what the window manager is still waited for on this kind of
    // window, for at most `bound`. Woken by the X server's events on the
    // window (its mapping, WM_STATE, _NET_WM_STATE, _NET_FRAME_EXTENTS), not
    // by a clock. What the bound passes without is not waited for again.
    template <class Unmet>
    Seen AwaitWindowManager(QWidget* window, std::chrono::milliseconds bound, Unmet unmet) {
        const xcb_window_t w = Native(window);
        const auto it = hints_.find(w);
        const bool tool = it != hints_.end() && it->second.tool;
        xcb_connection_t* watching = watch_.Connection();
        watch_.Watch(w);
        // What the toolkit asked of the server is carried out before the
        // book's own connection looks.
        xcb_flush(c_);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        const auto deadline = std::chrono::steady_clock::now() + bound;
        const auto waited = [&](const Seen& s) {
            std::vector<TAwaited> left = unmet(s);
            std::erase_if(left, [&](TAwaited a) { return !patience_.Awaits(tool, a); });
            return left;
        };
        for (;; watching = watch_.Connection()) {
            const Seen seen = Read(watching ? watching : c_, w);
            const std::vector<TAwaited> left = waited(seen);
            // Without a connection of its own to wait on, the book does not.
            if (left.empty() || !watching) return seen;
            if (std::chrono::steady_clock::now() >= deadline) {
                for (TAwaited a : left) patience_.Missed(tool, a);
                return seen;
            }
            watch_.WaitUntil(deadline);
        }
    }

    void Tell(xcb_window_t w, TWmReport what) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->internalWinId() == w) return Report(top, what);
    }

    void InternAtoms() {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char* name : kAtoms)
            cookies.push_back(
                xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name));
        for (std::size_t i = 0; i < cookies.size(); ++i)
            if (auto* r = xcb_intern_atom_reply(c_, cookies[i], nullptr)) {
                atoms_[kAtoms[i]] = r->atom;
                free(r);
            }
    }

    xcb_atom_t Atom(const char* name) const {
        auto it = atoms_.find(name);
        if (it != atoms_.end()) return it->second;
        xcb_atom_t atom = XCB_ATOM_NONE;
        if (auto* r = xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr)) {
            atom = r->atom;
            free(r);
        }
        atoms_[name] = atom;
        return atom;
    }

    std::vector<uint32_t> Property(xcb_window_t w, const char* name, xcb_atom_t type) const {
        std::vector<uint32_t> out;
        if (!w) return out;
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, Atom(name), type, 0, 1024),
                                         nullptr);
        if (!r) return out;
        if (r->format == 32 && r->type == type) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return out;
    }

    std::optional<TMargins> ReadExtents(xcb_window_t w) const {
        const auto v = Property(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        if (v.size() != 4) return std::nullopt;
        // left, right, top, bottom
        return TMargins{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    WmWatch watch_;
    TWmPatience patience_;
    TStackingIntent stacking_;
    std::set<xcb_atom_t> supported_;
    bool supportedRead_ = false;
    mutable std::map<std::string, xcb_atom_t> atoms_;
    // Windows whose frame estimate was asked and not yet read.
    std::set<xcb_window_t> asked_;
    std::map<xcb_window_t, TWmHints> hints_;
    InputTimes* input_ = nullptr;
    std::optional<bool> toolbarsForTools_;
    X11FrameCounters frames_{c_};
};

}  // namespace

std::unique_ptr<TWindowManager> NewX11WindowManager() {
    xcb_connection_t* c = Connection();
    if (!c) return nullptr;
    return std::make_unique<X11WindowManager>(c);
}
