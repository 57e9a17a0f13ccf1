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

#include "platform/core/context.h"
#include "platform/core/guard.h"
#include "platform/core/properties.h"
#include "platform/core/toolkit_picture.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/form_parts.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/toolkit_font.h"
#include "platform/windowing/window_manager.h"
#include "platform/windowing/window_system.h"

const char* const kBookWindow = "bookWindow";
const char* const kKeyboardAsked = "keyboardAsked";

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
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) form_->WindowActivated();
    }
    void closeEvent(QCloseEvent* e) override {
        // The form decides; Qt must not hide it behind the model's back.
        e->ignore();
        form_->WindowCloseRequested();
    }

  public:
    TForm* Form() const { return form_; }

  private:
    TForm* form_;
};

namespace {

// A menu closing gives the keyboard back to the window it was opened on
// without activating it again: the window's control is told by a focus
// event of its own.
class MenuReturns : public QObject {
  public:
    MenuReturns() : QObject(qApp) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason) return false;
        if (auto* w = dynamic_cast<FormWindow*>(static_cast<QWidget*>(watched)->window()))
            w->Form()->WindowActivated(true);
        return false;
    }
};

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

// The frame of each border style on the desktop the layouts were drawn on
// (the classic desktop's 3 and 4 px borders, 19 to 23 px captions): a layout
// that stores an outer size means the client area inside this frame. Not
// the frame of this desktop, which the window manager tells (or, until it
// does, its GuessFrame): that one goes round the client area on the screen.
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

TForm::TForm(TComponent* owner) : TWinControl(owner), frame_(DesktopFrames(), bsSizeable) {
    visible_ = false;
    GiveWidget(*this, new ControlWidget(this));
    window_ = new FormWindow(this);
    WidgetOf(*this)->setParent(window_);
    WidgetOf(*this)->show();
    FormsOnScreen().insert(this);
    static QPointer<MenuReturns> menuReturns;
    if (!menuReturns) menuReturns = new MenuReturns;
    settle_ = new QTimer(window_);
    settle_->setSingleShot(true);
    settle_->setTimerType(Qt::PreciseTimer);
    QObject::connect(settle_, &QTimer::timeout, window_, [this] { Settle(); });
    ApplyWindowFlags();
}

QWidget* TPeerAccess::Window(const TForm& form) {
    return form.window_;
}

TForm::~TForm() {
    FormsOnScreen().erase(this);
    if (MainForm() == this) SetMainForm(nullptr, {});
    // The client widget goes with the window; the base class must not
    // delete it again.
    WidgetOf(*this)->setParent(nullptr);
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
    window_->setWindowIcon(QIcon(PixmapOf(icon)));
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
    frame_.SetStyle(v);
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
            // Not the toolkit's splash type, which runs the event loop as it
            // shows the window: the window manager is told (ApplyHints).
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
    if (window_->testAttribute(Qt::WA_WState_Created)) ApplyHints();
    PushBounds();
    if (shown) window_->show();
}

void TForm::SetCaption(const String& caption) {
    TControl::SetCaption(caption);
    window_->setWindowTitle(QString::fromStdString(caption));
}

int TForm::ClientWidth() const {
    const TMargins m = frame_.Margins();
    return std::max(0, width_ - m.Left - m.Right);
}
int TForm::ClientHeight() const {
    const TMargins m = frame_.Margins();
    return std::max(0, height_ - m.Top - m.Bottom - MenuHeight());
}
void TForm::SetClientWidth(int w) {
    SetWidth(w + frame_.Margins().Left + frame_.Margins().Right);
}
void TForm::SetClientHeight(int h) {
    SetHeight(h + frame_.Margins().Top + frame_.Margins().Bottom + MenuHeight());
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
    AskFrameEstimate();
    frame_.SetStyle(borderStyle_);
    const TMargins margins = frame_.Margins();
    const TMargins design = DesignFrame(borderStyle_);
    int cw = designClientW_ >= 0  ? designClientW_
             : designOuterW_ >= 0 ? designOuterW_ - design.Left - design.Right
                                  : ClientWidth();
    int ch = designClientH_ >= 0  ? designClientH_
             : designOuterH_ >= 0 ? designOuterH_ - design.Top - design.Bottom
                                  : ClientHeight();
    TControl::SetBounds(designLeft_, designTop_, cw + margins.Left + margins.Right,
                        ch + margins.Top + margins.Bottom + MenuHeight());
    const int screenText = Screen->TextHeight();
    if (textHeight_ > 0 && screenText != textHeight_) ChangeScale(screenText, textHeight_);
    PushBounds();
    Realign();
    ApplyTabOrder();
    loaded_ = true;
    frame_.Loaded();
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
            if (c->TabStop()) chain.push_back(WidgetOf(*c));
            walk(c);
        }
    };
    walk(this);
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

namespace {
struct Main {
    TForm* form = nullptr;
    std::function<void()> endProgram;
};
Main& TheMain() {
    return TContext::Current().Share<Main>();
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

namespace {

// As long as the window manager takes to hand the keyboard on, with room
// for a loaded machine.
constexpr std::chrono::milliseconds kAskedBound{500};
// As long as a window manager takes to hand the keyboard on once a window
// that had it went, with the same room.
constexpr std::chrono::milliseconds kWentBound{500};

struct Asked {
    QPointer<QWidget> window;
    std::chrono::steady_clock::time_point at;
};
Asked& LastAsked() {
    static Asked asked;
    return asked;
}

}  // namespace

void KeyboardAsked(QWidget* window) {
    LastAsked() = {window, std::chrono::steady_clock::now()};
}

std::chrono::steady_clock::time_point& LastWent() {
    static std::chrono::steady_clock::time_point at;
    return at;
}

void WentWithTheKeyboard() {
    LastWent() = std::chrono::steady_clock::now();
}

bool KeyboardAskedElsewhere(const QWidget* window) {
    const Asked& a = LastAsked();
    return a.window && a.window != window && a.window->isVisible() && !a.window->isActiveWindow() &&
           std::chrono::steady_clock::now() - a.at < kAskedBound;
}

void TForm::WindowActivated(bool fromMenu) {
    if (LastAsked().window == window_) LastAsked() = {};
    if (!OnActivate) return;
    const bool handedBack = fromMenu || std::chrono::steady_clock::now() - LastWent() < kWentBound;
    QPointer<QWidget> window = window_;
    QTimer::singleShot(0, window_, [this, window, handedBack] {
        if (!window || QApplication::activeWindow() != window) return;
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
        if (KeyboardAskedElsewhere(window)) return;
        handedBack_ = handedBack;
        if (OnActivate) Guard([this] { OnActivate(this); });
        handedBack_ = false;
    });
}

namespace {
// A compositor draws a frame every 16 ms or so: a few of them, at most.
constexpr std::chrono::milliseconds kDrawnBound{250};
}  // namespace

void TForm::Update() {
    if (!visible_) return;
    QWidget* w = window_;
    // On X the window must be mapped before it can be painted: the same
    // wait as Show's, paid once (Show has mostly waited already), then
    // the exposure, which only the event loop learns of and which the X
    // server sends as it maps the window; at start-up nothing else is
    // queued yet. Headless platforms paint into memory at once.
    WindowManager().FollowDrawing(w);
    QTimer patience;
    patience.setSingleShot(true);
    patience.start(kShownBound);
    if (HasDisplay() && WindowManager().AwaitShown(w, kShownBound))
        while ((!w->windowHandle() || !w->windowHandle()->isExposed()) && patience.isActive())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    w->repaint();
    WindowManager().Painted(w);
    // Only the drawing of the screen is waited for, before any other window
    // of the program (or a timer) exists to be run meanwhile.
    WindowManager().AwaitDrawn(w, kDrawnBound);
}

void TForm::SetSplash(bool splash) {
    if (splash == splash_) return;
    splash_ = splash;
    ApplyWindowFlags();
}

void TForm::AccessibleNameChanged() {
    TWinControl::AccessibleNameChanged();
    window_->setAccessibleName(QString::fromStdString(AccessibleName()));
}

void MeasureCaptions(const TForm& form) {
    WindowManager().Flush();
    for (const TComponent* c : form.Components()) {
        const auto* control = dynamic_cast<const TControl*>(c);
        if (!control) continue;
        const QFontMetrics metrics(ToQFont(control->Font()));
        if (!control->Caption().empty())
            (void)metrics.horizontalAdvance(QString::fromStdString(control->Caption()));
        if (const auto* list = dynamic_cast<const TListBox*>(control))
            for (const String& item : list->Items())
                (void)metrics.horizontalAdvance(QString::fromStdString(item));
    }
}
