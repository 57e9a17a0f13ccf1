#include "platform/form.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/layout.h"
#include "platform/menus.h"
#include "platform/peer.h"
#include "platform/printer.h"

namespace {

// The top-level window: the menu bar, if any, above the client area.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(TForm* form) : QWidget(nullptr, Qt::Window), form_(form) {
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        form_->WindowGeometryChanged();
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
        if (e->type() == QEvent::WindowStateChange && e->spontaneous())
            form_->WindowStateChangedBySystem(windowState() & Qt::WindowMaximized);
    }
    void closeEvent(QCloseEvent* e) override {
        // The form decides; Qt must not hide it behind the model's back.
        e->ignore();
        form_->WindowCloseRequested();
    }

  private:
    TForm* form_;
};

// Margins last seen on a window of each border style, the best guess for a
// window that has not been mapped yet. Before any, a typical frame: a caption
// bar, and a grip at the bottom of resizable windows.
TMargins& LearnedMargins(TFormBorderStyle style) {
    static TMargins seen[] = {{0, 0, 0, 0},  {1, 20, 1, 1}, {1, 20, 1, 5},
                              {1, 20, 1, 1}, {1, 20, 1, 1}, {1, 20, 1, 5}};
    return seen[style];
}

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
    window_ = new FormWindow(this);
    Handle()->setParent(window_);
    Handle()->show();
    margins_ = ExpectedMargins();
    ApplyWindowFlags();
}

TForm::~TForm() {
    // The client widget goes with the window; the base class must not
    // delete it again.
    Handle()->setParent(nullptr);
    delete window_;
}

void TForm::LoadLayout(const String& className) {
    LoadFormLayout(*this, className);
}

const THandler* TForm::FindHandler(const String& name) const {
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

void TForm::AfterConstruction() {
    if (OnCreate) Application->Guard([&] { OnCreate(this); });
}

// ------------------------------------------------------------ window style

void TForm::SetBorderStyle(TFormBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    margins_ = ExpectedMargins();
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
    if (marginsLearned_) return margins_;
    // Headless platforms draw no frame of their own worth guessing; what
    // they report is learned at the first showing.
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return {};
    return LearnedMargins(borderStyle_);
}

void TForm::LearnMargins() {
    QWindow* w = window_->windowHandle();
    if (!w || !window_->isVisible() || borderStyle_ == bsNone) return;
    const QMargins m = w->frameMargins();
    if (m.isNull() && QGuiApplication::platformName() == "xcb") return;  // not reparented yet
    const TMargins learned{m.left(), m.top(), m.right(), m.bottom()};
    if (windowState_ == wsNormal) LearnedMargins(borderStyle_) = learned;
    marginsLearned_ = true;
    if (learned == margins_) return;
    margins_ = learned;
    // The frame the book set stays; the client area takes what is left.
    PushBounds();
    Realign();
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
    if (OnKeyDown && key) Application->Guard([&] { OnKeyDown(this, key, shift); });
    const QString text = e->text();
    if (OnKeyPress && !text.isEmpty() && text[0].isPrint()) {
        char32_t ch = text.toUcs4().value(0);
        Application->Guard([&] { OnKeyPress(this, ch); });
    }
    return true;
}

void TForm::SetBounds(int left, int top, int width, int height) {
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

void TForm::WindowGeometryChanged() {
    if (pushing_) return;
    LearnMargins();
    if (windowState_ == wsMaximized) return;  // the model holds the work area
    const QRect g = window_->geometry();
    // The window holds the menu bar and the client area.
    const int l = g.x() - margins_.Left, t = g.y() - margins_.Top;
    const int w = g.width() + margins_.Left + margins_.Right;
    const int h = g.height() + margins_.Top + margins_.Bottom;
    if (TRect{l, t, l + w, t + h} == BoundsRect()) return;
    const bool resized = w != width_ || h != height_;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    if (resized) Realign();
}

void TForm::WidgetResized(int, int) {}

void TForm::WindowResized() {
    PlaceClient();
    if (pushing_) return;
    if (windowState_ == wsMaximized) {
        LearnMargins();
        Realign();
        return;
    }
    WindowGeometryChanged();
}

int TForm::MenuHeight() const {
    return menuBar_ ? menuHeight_ : 0;
}

// The client widget under the menu bar fills the rest of the window.
void TForm::PlaceClient() {
    const int menu = MenuHeight();
    const QSize size = windowState_ == wsMaximized && window_->isVisible()
                           ? QSize(window_->width(), window_->height() - menu)
                           : QSize(ClientWidth(), ClientHeight());
    if (menuBar_) menuBar_->setGeometry(0, 0, size.width(), menu);
    Handle()->setGeometry(0, menu, size.width(), size.height());
}

void TForm::WindowStateChangedBySystem(bool maximized) {
    const TWindowState s = maximized ? wsMaximized : wsNormal;
    if (s == windowState_) return;
    if (s == wsMaximized) {
        normalFrame_ = BoundsRect();
        windowState_ = wsMaximized;
    } else {
        windowState_ = wsNormal;
        WindowGeometryChanged();
    }
}

void TForm::SetWindowState(TWindowState v) {
    if (v == wsMinimized) v = wsNormal;  // the book never minimises a window itself
    if (v == windowState_) return;
    QWidget* w = window_;
    if (v == wsMaximized) {
        normalFrame_ = BoundsRect();
        windowState_ = wsMaximized;
        const QRect area = Screen->WorkAreaRect();
        TControl::SetBounds(area.x(), area.y(), area.width(), area.height());
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    } else {
        windowState_ = wsNormal;
        w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        const TRect r = normalFrame_;
        TControl::SetBounds(r.Left, r.Top, r.Width(), r.Height());
        PushBounds();
    }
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
        // Centring is armed for one showing only.
        if (position_ == poScreenCenter) {
            CentreOnScreen();
            position_ = poDesigned;
        }
        visible_ = true;
        PushBounds();
        if (windowState_ == wsMaximized)
            window_->showMaximized();
        else
            window_->show();
    } else {
        visible_ = false;
        window_->hide();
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
    BringToFront();
    // A window that appears takes the keyboard; one already open only comes
    // forward, so the reader's window (a palette being paged with the arrow
    // keys, say) keeps it.
    if (appearing) window_->activateWindow();
}

void TForm::Hide() {
    SetVisible(false);
}

void TForm::Close() {
    if (!visible_) return;
    if (Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

void TForm::WindowCloseRequested() {
    Close();
}

void TForm::Update() {
    if (!visible_) return;
    QWidget* w = window_;
    // On X the window must be mapped before it can be painted, and only the
    // event loop learns that; at start-up nothing else is queued yet.
    // Headless platforms paint into memory at once.
    QElapsedTimer t;
    t.start();
    while (Application->HasDisplay() && (!w->windowHandle() || !w->windowHandle()->isExposed()) &&
           t.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    w->repaint();
}

void TForm::Print() {
    PrintForm(*this);
}

void TForm::AccessibleNameChanged() {
    TWinControl::AccessibleNameChanged();
    window_->setAccessibleName(QString::fromStdString(AccessibleName()));
}

void TForm::Announce(const String& text) {
    window_->setAccessibleDescription(QString::fromStdString(text));
    QAccessibleEvent e(window_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
}

String TForm::Announcement() const {
    return window_->accessibleDescription().toStdString();
}
