#include "platform/widgets/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "platform/core/guard.h"
#include "platform/core/properties.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/screen.h"
#include "platform/windowing/window_system.h"
#include "platform/windowing/x11_window.h"

const char* const kBookWindow = "bookWindow";

namespace {

// The top-level window: the menu bar, if any, above the client area.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(TForm* form) : QWidget(nullptr, Qt::Window), form_(form) {
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_NoSystemBackground);
        setProperty(kBookWindow, true);
    }

  protected:
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        form_->WindowReported();
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        form_->WindowResized();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!form_->WindowKeyPress(e)) QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange) form_->WindowReported();
    }
    void closeEvent(QCloseEvent* e) override {
        // The form decides; Qt must not hide it behind the model's back.
        e->ignore();
        form_->WindowCloseRequested();
    }

  private:
    TForm* form_;
};

// The frame of each border style on this desktop: asked of the window
// manager once per style, before the first window of that style is placed.
// Until it has answered (or where it cannot), a typical frame: a caption
// bar, and a grip at the bottom of resizable windows.
struct StyleFrame {
    TMargins margins;
    bool known = false;                // seen on a framed window
    std::optional<TMargins> estimate;  // the window manager's, asked before
    QPointer<QWidget> asked;           // the window its estimate was asked for
};
StyleFrame& FrameOfStyle(TFormBorderStyle style) {
    static StyleFrame seen[] = {{{0, 0, 0, 0}, true, {}, {}},   {{1, 20, 1, 1}, false, {}, {}},
                                {{1, 20, 1, 5}, false, {}, {}}, {{1, 20, 1, 1}, false, {}, {}},
                                {{1, 20, 1, 1}, false, {}, {}}, {{1, 20, 1, 5}, false, {}, {}}};
    return seen[style];
}
// The maximised frame of each style, once seen.
std::optional<TMargins>& MaximisedFrameOfStyle(TFormBorderStyle style) {
    static std::optional<TMargins> seen[6];
    return seen[style];
}

std::set<TForm*>& AllForms() {
    static std::set<TForm*> forms;
    return forms;
}

bool ToolStyle(TFormBorderStyle s) {
    return s == bsToolWindow || s == bsSizeToolWin;
}

TMargins FromExtents(const x11::Extents& e) {
    return {e.left, e.top, e.right, e.bottom};
}

// How long the window manager may take to carry out what the book asked
// before the book takes what it did instead.
constexpr int kPatienceMs = 1000;

// The form's default (or cancel) button when it can be pressed: shown and
// enabled, as is everything it lies on.
TButton* DialogButton(const TForm& form, bool byDefault) {
    for (TComponent* c : form.Components()) {
        auto* b = dynamic_cast<TButton*>(c);
        if (!b || !(byDefault ? b->Default() : b->Cancel())) continue;
        const TControl* p = b;
        while (p && p != &form && p->Visible() && p->Enabled()) p = p->Parent();
        if (p == &form) return b;
    }
    return nullptr;
}

// The frame of each border style on the desktop the layouts were drawn on;
// a layout that stores an outer size means the client area inside it.
TMargins DesignFrame(TFormBorderStyle s) {
    switch (s) {
        case bsNone:
            return {0, 0, 0, 0};
        case bsToolWindow:
            return {3, 19, 3, 3};
        case bsSizeToolWin:
            return {4, 23, 4, 4};
        case bsSingle:
        case bsDialog:
            return {3, 22, 3, 3};
        case bsSizeable:
            return {4, 23, 4, 4};
    }
    return {};
}

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    visible_ = false;
    SetWidget(new ControlWidget(this));
    window_ = new FormWindow(this);
    Handle()->setParent(window_);
    Handle()->show();
    margins_ = ExpectedMargins();
    normalMargins_ = margins_;
    AllForms().insert(this);
    settle_ = new QTimer(window_);
    settle_->setSingleShot(true);
    QObject::connect(settle_, &QTimer::timeout, window_, [this] { Settle(); });
    ApplyWindowFlags();
}

TForm::~TForm() {
    AllForms().erase(this);
    if (MainForm() == this) SetMainForm(nullptr, {});
    // The client widget goes with the window; the base class must not
    // delete it again.
    Handle()->setParent(nullptr);
    delete window_;
}

const std::any* TForm::FindHandler(const String& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

bool TForm::AssignField(const String& name, TComponent* c) {
    auto it = fields_.find(name);
    return it == fields_.end() || it->second.assign(c);
}

std::vector<String> TForm::UnboundFields() const {
    std::vector<String> out;
    for (const auto& [name, slot] : fields_)
        if (!slot.bound()) out.push_back(name);
    return out;
}

const TPropertyTable& TForm::Table() {
    using R = const TPropertyReader&;
    static const TPropertyTable table =
        TProperties<TForm>(&TWinControl::Table())
            // The outer frame on the desktop the layout was drawn on.
            .Set("Left", [](TForm& f, R r) { f.SetDesignLeft(r.Coord()); })
            .Set("Top", [](TForm& f, R r) { f.SetDesignTop(r.Coord()); })
            .Set("Width", [](TForm& f, R r) { f.SetDesignOuterWidth(r.Size()); })
            .Set("Height", [](TForm& f, R r) { f.SetDesignOuterHeight(r.Size()); })
            .Set("ClientWidth", [](TForm& f, R r) { f.SetDesignClientWidth(r.Size()); })
            .Set("ClientHeight", [](TForm& f, R r) { f.SetDesignClientHeight(r.Size()); })
            .Set("PixelsPerInch",
                 [](TForm& f, R r) {
                     f.SetDesignResolution(static_cast<int>(r.Int(24, 960)), f.TextHeight());
                 })
            .Set("TextHeight",
                 [](TForm& f, R r) {
                     f.SetDesignResolution(f.PixelsPerInch(), static_cast<int>(r.Int(4, 200)));
                 })
            .Set("Visible",
                 [](TForm&, R r) {
                     if (r.Bool()) r.Fail("a window is created hidden");
                 })
            .Set("BorderStyle",
                 [](TForm& f, R r) {
                     f.SetBorderStyle(r.Enum<TFormBorderStyle>({{"bsNone", bsNone},
                                                                {"bsSingle", bsSingle},
                                                                {"bsSizeable", bsSizeable},
                                                                {"bsDialog", bsDialog},
                                                                {"bsToolWindow", bsToolWindow},
                                                                {"bsSizeToolWin", bsSizeToolWin}}));
                 })
            .Set("FormStyle",
                 [](TForm& f, R r) {
                     f.SetFormStyle(r.Enum<TFormStyle>(
                         {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}}));
                 })
            .Set("Position",
                 [](TForm& f, R r) {
                     f.SetPosition(r.Enum<TPosition>({{"poDesigned", poDesigned},
                                                      {"poDefaultSizeOnly", poDefaultSizeOnly},
                                                      {"poScreenCenter", poScreenCenter}}));
                 })
            .Set("PrintScale",
                 [](TForm& f, R r) {
                     f.SetPrintScale(r.Enum<TPrintScale>({{"poNone", poNone},
                                                          {"poProportional", poProportional},
                                                          {"poPrintToFit", poPrintToFit}}));
                 })
            .Set("WindowState",
                 [](TForm& f, R r) {
                     f.SetWindowState(r.Enum<TWindowState>(
                         {{"wsNormal", wsNormal}, {"wsMaximized", wsMaximized}}));
                 })
            .Set("AutoScroll", [](TForm& f, R r) { f.SetAutoScroll(r.Bool()); })
            .Set("Menu",
                 [](TForm& f, R r) {
                     r.Later([&f, name = r.ComponentName()](R later) {
                         auto* menu = dynamic_cast<TMainMenu*>(f.FindComponent(name));
                         if (!menu) later.Fail("no main menu '" + name + "'");
                         f.SetMenu(menu);
                     });
                 })
            .Set("ActiveControl",
                 [](TForm& f, R r) {
                     r.Later([&f, name = r.ComponentName()](R later) {
                         auto* control = dynamic_cast<TWinControl*>(f.FindComponent(name));
                         if (!control) later.Fail("no windowed control '" + name + "'");
                         f.SetActiveControl(control);
                     });
                 })
            .Set("Icon",
                 [](TForm& f, R r) {
                     TPicture icon;
                     r.Picture(icon, TPicture::Kind::Icon16);
                     f.SetIcon(icon);
                 })
            .Event("OnCreate", &TForm::OnCreate)
            .Event("OnKeyDown", &TForm::OnKeyDown)
            .Event("OnKeyPress", &TForm::OnKeyPress);
    return table;
}

void TForm::SetIcon(const TPicture& icon) {
    window_->setWindowIcon(QIcon(icon.Pixmap()));
}

TWinControl* TForm::ActiveControl() const {
    return activeControl_.empty() ? nullptr
                                  : dynamic_cast<TWinControl*>(FindComponent(activeControl_));
}

void TForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control ? control->Name() : String();
}

void TForm::Construct() {
    Build();
    if (OnCreate) Guard([&] { OnCreate(this); });
}

// ------------------------------------------------------------ window style

void TForm::SetBorderStyle(TFormBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    margins_ = ExpectedMargins();
    normalMargins_ = margins_;
    ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle v) {
    if (v == formStyle_) return;
    formStyle_ = v;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    Qt::WindowFlags f = Qt::Window;
    switch (borderStyle_) {
        case bsNone:
            f = Qt::Window | Qt::FramelessWindowHint;
            break;
        case bsToolWindow:
        case bsSizeToolWin:
            f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowCloseButtonHint;
            break;
        case bsSingle:
        case bsSizeable:
            f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
            break;
        case bsDialog:
            f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            break;
    }
    if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    const bool shown = window_->isVisible();
    window_->setWindowFlags(f);
    // Before its first showing the window has no X window yet: done there.
    if (window_->testAttribute(Qt::WA_WState_Created)) OfferOnlyWhatTheStyleHas();
    PushBounds();
    if (shown) window_->show();
}

void TForm::SetCaption(const String& caption) {
    TControl::SetCaption(caption);
    window_->setWindowTitle(QString::fromStdString(caption));
}

// ------------------------------------------------------------ frame model

TMargins TForm::ExpectedMargins() const {
    if (borderStyle_ == bsNone) return {};
    // Headless platforms draw no frame of their own worth guessing; what
    // they report is read at the first showing.
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return {};
    return FrameOfStyle(borderStyle_).margins;
}

// A tool window has a caption with a close box and nothing else: the window
// manager must not offer to minimise or maximise it either.
void TForm::OfferOnlyWhatTheStyleHas() {
    if (ToolStyle(borderStyle_)) x11::SetCloseBoxOnly(window_, borderStyle_ == bsSizeToolWin);
}

// Before the first window of a style is placed, the window manager is asked
// for its estimate of the frame; the answers of all styles are read together
// before the first window shows, so start-up does not wait for each.
void TForm::EstimateFrameOfStyle() {
    StyleFrame& style = FrameOfStyle(borderStyle_);
    if (style.known || style.estimate || style.asked || borderStyle_ == bsNone || !HasDisplay())
        return;
    OfferOnlyWhatTheStyleHas();
    x11::AskFrameExtents(window_);
    style.asked = window_;
}

void TForm::TakeFrameEstimates() {
    bool changed = false;
    for (int s = bsNone; s <= bsSizeToolWin; ++s) {
        StyleFrame& style = FrameOfStyle(TFormBorderStyle(s));
        if (!style.asked) continue;
        if (auto e = x11::TakeFrameExtents(style.asked, 200); e && !style.known) {
            style.estimate = style.margins = FromExtents(*e);
            changed = true;
        }
        style.asked = nullptr;
    }
    if (changed)
        for (TForm* f : AllForms()) f->AdoptFrameOfStyle();
}

// The first window of a style to show tells the frame of all of them: read
// as soon as it is framed, so that the rest of the handler showing it (a
// palette docked to its height, say) reads real frames. The estimate for
// the other tool style is off by as much, since both are the same type of
// window to the window manager.
void TForm::LearnFrameOfStyle() {
    StyleFrame& style = FrameOfStyle(borderStyle_);
    if (style.known || borderStyle_ == bsNone || windowState_ != wsNormal) return;
    const auto e = x11::WaitFrameExtents(window_, 300);
    if (!e) return;
    const TMargins real = FromExtents(*e);
    if (ToolStyle(borderStyle_) && style.estimate) {
        StyleFrame& other =
            FrameOfStyle(borderStyle_ == bsToolWindow ? bsSizeToolWin : bsToolWindow);
        if (!other.known && other.estimate)
            other.margins = *other.estimate + (real - *style.estimate);
    }
    style.margins = real;
    style.known = true;
    for (TForm* f : AllForms()) f->AdoptFrameOfStyle();
}

// A window placed with a guessed frame: a width or height from its layout
// keeps its client area, one the book set keeps the frame; a window centred at
// this showing is centred again.
void TForm::AdoptFrameOfStyle() {
    const StyleFrame& style = FrameOfStyle(borderStyle_);
    if (borderStyle_ == bsNone || !HasDisplay() || windowState_ != wsNormal ||
        style.margins == margins_ || (visible_ && !style.known))
        return;
    // A shown window's frame is the window manager's: only a first guess is
    // corrected.
    if (visible_ && marginsSeen_) return;
    const int cw = ClientWidth(), ch = ClientHeight();
    margins_ = normalMargins_ = style.margins;
    if (!widthByBook_) width_ = cw + margins_.Left + margins_.Right;
    if (!heightByBook_) height_ = ch + margins_.Top + margins_.Bottom + MenuHeight();
    if (centredAtShowing_) CentreOnScreen();
    if (visible_) PushBounds();
    Realign();
}

TMargins TForm::ReportedMargins() const {
    if (borderStyle_ == bsNone) return {};
    if (HasDisplay()) {
        if (auto e = x11::FrameExtents(window_)) return FromExtents(*e);
        if (QGuiApplication::platformName() == "xcb") return margins_;  // not framed yet
    }
    const QMargins m =
        window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
    return {m.left(), m.top(), m.right(), m.bottom()};
}

int TForm::ClientWidth() const {
    return std::max(0, width_ - margins_.Left - margins_.Right);
}
int TForm::ClientHeight() const {
    return std::max(0, height_ - margins_.Top - margins_.Bottom - MenuHeight());
}
void TForm::SetClientWidth(int w) {
    SetWidth(w + margins_.Left + margins_.Right);
}
void TForm::SetClientHeight(int h) {
    SetHeight(h + margins_.Top + margins_.Bottom + MenuHeight());
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    const int clientHeight = ClientHeight();
    delete menuBar_;
    menuBar_ = nullptr;
    menu_ = menu;
    if (menu_) {
        menuBar_ = menu_->BuildMenuBar(window_);
        menuBar_->ensurePolished();
        // One row, fixed: the frame model must not change when the style
        // is applied at the first showing.
        menuHeight_ = menuBar_->sizeHint().height();
        menuBar_->show();
    }
    // The menu bar lies outside the client area: the frame grows, the client keeps its size.
    SetClientHeight(clientHeight);
    PushBounds();
}

bool TForm::WindowKeyPress(QKeyEvent* e) {
    // Tab and Shift+Tab move the focus; they never reach the form.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
    // A modifier alone is the start of a combination (Shift+Tab, a menu
    // shortcut), not a key press of its own.
    switch (e->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return false;
        default:
            break;
    }
    // Enter presses the default button and Escape the cancel button, as in a
    // dialog; a focused button has taken Enter for itself before this.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter || e->key() == Qt::Key_Escape) {
            if (TButton* b = DialogButton(*this, enter)) {
                b->Click();
                return true;
            }
        }
    }
    if (!OnKeyDown && !OnKeyPress) return false;
    int key = VirtualKeyFromQt(e->key());
    const TShiftState shift = ShiftFromQt(e->modifiers(), Qt::NoButton);
    if (OnKeyDown && key) Guard([&] { OnKeyDown(this, key, shift); });
    const QString text = e->text();
    if (OnKeyPress && !text.isEmpty() && text[0].isPrint()) {
        char32_t ch = text.toUcs4().value(0);
        Guard([&] { OnKeyPress(this, ch); });
    }
    return true;
}

void TForm::SetBounds(int left, int top, int width, int height) {
    if (loaded_) {
        widthByBook_ = widthByBook_ || width != width_;
        heightByBook_ = heightByBook_ || height != height_;
    }
    TControl::SetBounds(left, top, width, height);
}

void TForm::PushBounds() {
    QWidget* w = window_;
    if (!w) return;
    pushing_ = true;
    PlaceClient();
    if (windowState_ != wsMaximized) {
        const QRect inner(left_ + margins_.Left, top_ + margins_.Top, ClientWidth(),
                          ClientHeight() + MenuHeight());
        if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin || borderStyle_ == bsNone) {
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            w->setFixedSize(inner.size());
        }
        w->setGeometry(inner);
    }
    pushing_ = false;
}

void TForm::WindowResized() {
    // The client area follows the window at once, whoever resized it.
    PlaceClient();
    WindowReported();
}

void TForm::WindowReported() {
    if (pushing_ || !visible_) return;
    // Reports come in bursts (a drag, a maximise in steps): the frame is
    // read once they have settled.
    settle_->start(20);
}

// Takes the frame and state the window manager reports, unless it is still
// carrying out what the book asked.
void TForm::Settle() {
    if (!visible_ || !window_->isVisible()) return;
    TWindowState real = wsNormal;
    bool minimised = false;
    if (const auto wm = x11::State(window_)) {
        real = wm->maximised ? wsMaximized : wsNormal;
        minimised = wm->minimised;
    } else {
        const Qt::WindowStates s = window_->windowState();
        real = s & Qt::WindowMaximized ? wsMaximized : wsNormal;
        minimised = s & Qt::WindowMinimized;
    }
    if (minimised) return;  // off the screen: the last frame stands
    const TMargins m = ReportedMargins();
    const QRect g = window_->geometry();
    const TRect frame{g.x() - m.Left, g.y() - m.Top, g.x() + g.width() + m.Right,
                      g.y() + g.height() + m.Bottom};
    if (request_) {
        const bool done =
            real == request_->state && (!request_->frame || *request_->frame == frame);
        if (!done) {
            const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - requestTime_)
                                 .count();
            if (age < kPatienceMs) {
                settle_->start(int(kPatienceMs - age));
                return;
            }
            // A window manager that restores its own idea of the normal
            // frame is told the book's once more.
            if (real == request_->state && request_->frame && request_->retries-- > 0) {
                PushBounds();
                requestTime_ = std::chrono::steady_clock::now();
                settle_->start(kPatienceMs);
                return;
            }
        }
        request_.reset();
    }
    if (real == wsMaximized && windowState_ != wsMaximized) {
        // Maximised by the reader: restoring from the book goes back here.
        normalFrame_ = BoundsRect();
    }
    windowState_ = real;
    if (real == wsNormal) {
        normalMargins_ = m;
        marginsSeen_ = true;
    } else
        MaximisedFrameOfStyle(borderStyle_) = m;
    margins_ = m;
    const bool resized = frame.Width() != width_ || frame.Height() != height_;
    left_ = frame.Left;
    top_ = frame.Top;
    width_ = frame.Width();
    height_ = frame.Height();
    PlaceClient();
    if (resized) Realign();
}

void TForm::Expect(TWindowState state, std::optional<TRect> frame, int retries) {
    if (!visible_ || !HasDisplay()) return;
    request_ = Request{state, frame, retries};
    requestTime_ = std::chrono::steady_clock::now();
    settle_->start(kPatienceMs);
}

int TForm::MenuHeight() const {
    return menuBar_ ? menuHeight_ : 0;
}

// The client widget under the menu bar fills the rest of the window, as
// large as the window really is.
void TForm::PlaceClient() {
    const int menu = MenuHeight();
    const QSize size = window_->isVisible() ? QSize(window_->width(), window_->height() - menu)
                                            : QSize(ClientWidth(), ClientHeight());
    if (menuBar_) menuBar_->setGeometry(0, 0, size.width(), menu);
    Handle()->setGeometry(0, menu, size.width(), size.height());
}

void TForm::SetWindowState(TWindowState v) {
    if (v == wsMinimized) v = wsNormal;  // the book never minimises a window itself
    if (v == windowState_) return;
    QWidget* w = window_;
    if (v == wsMaximized) {
        normalFrame_ = BoundsRect();
        normalMargins_ = margins_;
        windowState_ = wsMaximized;
        // Read back at once: the work area in the maximised frame last seen
        // (or the normal one's caption without its borders); the window
        // manager's own report replaces it when it comes.
        margins_ = MaximisedFrameOfStyle(borderStyle_)
                       .value_or(borderStyle_ == bsNone ? TMargins{}
                                                        : TMargins{0, normalMargins_.Top, 0, 0});
        const TRect area = Screen->WorkAreaRect();
        TControl::SetBounds(area.Left, area.Top, area.Width(), area.Height());
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        Expect(wsMaximized, std::nullopt, 0);
    } else {
        windowState_ = wsNormal;
        margins_ = normalMargins_;
        w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        const TRect r = normalFrame_;
        TControl::SetBounds(r.Left, r.Top, r.Width(), r.Height());
        PushBounds();
        Expect(wsNormal, r, 1);
    }
    PlaceClient();
    Realign();
}

void TForm::ChangeScale(int m, int d) {
    TFont f = Font();
    f.Height = MulDiv(f.Height, m, d);
    SetFont(f);
    const int cw = MulDiv(ClientWidth(), m, d), ch = MulDiv(ClientHeight(), m, d);
    for (TControl* c : std::vector<TControl*>(GraphicControls())) c->ChangeScale(m, d);
    for (TWinControl* c : std::vector<TWinControl*>(WinControls())) c->ChangeScale(m, d);
    SetClientWidth(cw);
    SetClientHeight(ch);
    Realign();
}

void TForm::SetDesignResolution(int pixelsPerInch, int textHeight) {
    pixelsPerInch_ = pixelsPerInch;
    textHeight_ = textHeight;
}

void TForm::Loaded() {
    EstimateFrameOfStyle();
    margins_ = normalMargins_ = ExpectedMargins();
    const TMargins design = DesignFrame(borderStyle_);
    int cw = designClientW_ >= 0  ? designClientW_
             : designOuterW_ >= 0 ? designOuterW_ - design.Left - design.Right
                                  : ClientWidth();
    int ch = designClientH_ >= 0  ? designClientH_
             : designOuterH_ >= 0 ? designOuterH_ - design.Top - design.Bottom
                                  : ClientHeight();
    TControl::SetBounds(designLeft_, designTop_, cw + margins_.Left + margins_.Right,
                        ch + margins_.Top + margins_.Bottom + MenuHeight());
    const int screenText = Screen->TextHeight();
    if (textHeight_ > 0 && screenText != textHeight_) ChangeScale(screenText, textHeight_);
    PushBounds();
    Realign();
    ApplyTabOrder();
    loaded_ = true;
}

// Depth first: each windowed child in its tab order, a container's children
// at the container's place.
void TForm::ApplyTabOrder() {
    std::vector<QWidget*> chain;
    std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
        std::vector<TWinControl*> kids = parent->WinControls();
        std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) {
            return a->TabOrder() < b->TabOrder();
        });
        for (TWinControl* c : kids) {
            if (c->TabStop()) chain.push_back(c->Handle());
            walk(c);
        }
    };
    walk(this);
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// ------------------------------------------------------------ showing

void TForm::SetPosition(TPosition v) {
    if (v == position_) return;
    position_ = v;
    if (v == poScreenCenter && visible_) {
        CentreOnScreen();
        position_ = poDesigned;
    }
}

void TForm::CentreOnScreen() {
    const int l = std::max(0, (Screen->Width() - width_) / 2);
    const int t = std::max(0, (Screen->Height() - height_) / 2);
    if (windowState_ == wsMaximized) {
        normalFrame_ = {l, t, l + normalFrame_.Width(), t + normalFrame_.Height()};
        return;
    }
    SetBounds(l, t, width_, height_);
}

void TForm::SetVisible(bool visible) {
    if (visible == visible_) return;
    if (visible) {
        // The screen needs the sizes left for later now.
        for (const TComponent* c : Components())
            if (const auto* control = dynamic_cast<const TControl*>(c)) control->SettleSize();
        TakeFrameEstimates();
        AdoptFrameOfStyle();
        // Centring is armed for one showing only.
        centredAtShowing_ = position_ == poScreenCenter;
        if (centredAtShowing_) {
            CentreOnScreen();
            position_ = poDesigned;
        }
        visible_ = true;
        PushBounds();
        OfferOnlyWhatTheStyleHas();
        if (windowState_ == wsMaximized)
            window_->showMaximized();
        else
            window_->show();
        if (!shownBefore_) {
            shownBefore_ = true;
            // The faces the first paint needs are loaded while the window
            // manager frames and maps the window, not after its exposure.
            x11::Flush();
            MeasureCaptions(*this);
            // The toolkit gives the keyboard to this control once the window
            // is active, in place of the first in the tab order.
            if (TWinControl* c = ActiveControl(); c && c->Handle()->focusPolicy() != Qt::NoFocus)
                c->Handle()->setFocus(Qt::OtherFocusReason);
        }
        LearnFrameOfStyle();
        marginsSeen_ = FrameOfStyle(borderStyle_).known;
        Expect(windowState_, windowState_ == wsNormal ? std::optional(BoundsRect()) : std::nullopt,
               0);
    } else {
        visible_ = false;
        centredAtShowing_ = false;
        window_->hide();
        if (OnHide) Guard([this] { OnHide(this); });
    }
}

void TForm::BringToFront() {
    if (!visible_) return;
    window_->raise();
}

namespace {

// Any widget of the window may be the first painted (a client area covered
// by its panels gets no paint of its own): watches them all.
class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(QWidget* window, std::function<void()> then)
        : QObject(window), window_(window), then_(std::move(then)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && then_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            // After the paint has reached the screen.
            QTimer::singleShot(0, std::move(then_));
            then_ = nullptr;
            deleteLater();
        }
        return false;
    }

  private:
    QWidget* window_;
    std::function<void()> then_;
};

}  // namespace

void TForm::AfterFirstPaint(std::function<void()> then) {
    new FirstPaintWatch(Window(), std::move(then));
}

void TForm::Show() {
    const bool appearing = !visible_;
    SetVisible(true);
    // Minimised by the reader through the window manager: shown means on
    // the screen again.
    const auto wm = x11::State(window_);
    if ((wm && wm->minimised) || window_->windowState() & Qt::WindowMinimized) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->show();
        window_->activateWindow();
    }
    BringToFront();
    // A window that appears takes the keyboard; one already open only comes
    // forward, so the reader's window (a palette being paged with the arrow
    // keys, say) keeps it. On X the toolkit would ask for the activation only
    // once it learns the window is mapped, after whatever the handler raises
    // next, and the window manager would stack the new window above that:
    // the book waits for the mapping and asks at once, in order.
    if (appearing) {
        if (x11::WaitMapped(window_, 500) && x11::Activate(window_)) return;
        window_->activateWindow();
    }
}

void TForm::Hide() {
    SetVisible(false);
}

namespace {
struct Main {
    TForm* form = nullptr;
    std::function<void()> endProgram;
};
Main& TheMain() {
    static Main main;
    return main;
}
}  // namespace

TForm* MainForm() {
    return TheMain().form;
}

void SetMainForm(TForm* form, std::function<void()> endProgram) {
    TheMain() = {form, std::move(endProgram)};
}

void TForm::Close() {
    if (!visible_) return;
    if (MainForm() == this) {
        // A copy: ending the program may replace it.
        if (const auto end = TheMain().endProgram) end();
    } else {
        Hide();
    }
}

void TForm::WindowCloseRequested() {
    Close();
}

void TForm::Update() {
    if (!visible_) return;
    QWidget* w = window_;
    // On X the window must be mapped before it can be painted, and only the
    // event loop learns that; at start-up nothing else is queued yet.
    // Headless platforms paint into memory at once. The wait sleeps: a
    // polling one takes the processor the window manager and the X server
    // need to map the window.
    QTimer patience;
    patience.setSingleShot(true);
    patience.start(500);
    while (HasDisplay() && (!w->windowHandle() || !w->windowHandle()->isExposed()) &&
           patience.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    w->repaint();
}

void TForm::AccessibleNameChanged() {
    TWinControl::AccessibleNameChanged();
    window_->setAccessibleName(QString::fromStdString(AccessibleName()));
}

void MeasureCaptions(const TForm& form) {
    for (const TComponent* c : form.Components()) {
        const auto* control = dynamic_cast<const TControl*>(c);
        if (!control) continue;
        const QFontMetrics metrics(control->Font().ToQFont());
        if (!control->Caption().empty())
            (void)metrics.horizontalAdvance(QString::fromStdString(control->Caption()));
        if (const auto* list = dynamic_cast<const TListBox*>(control))
            for (const String& item : list->Items())
                (void)metrics.horizontalAdvance(QString::fromStdString(item));
    }
}
