#include "platform/form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/application.h"
#include "platform/layout.h"
#include "platform/peer.h"

namespace {

class FormWidget : public ControlWidget {
  public:
    FormWidget(TForm* form) : ControlWidget(form, nullptr, Qt::Window), form_(form) {}

  protected:
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        form_->WindowGeometryChanged();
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

// Margins last seen on a window of each kind, the best guess for a window
// that has not been mapped yet.
TMargins& LearnedMargins(bool tool) {
    static TMargins framed{1, 20, 1, 5}, toolFramed{1, 20, 1, 5};
    return tool ? toolFramed : framed;
}
bool IsTool(TFormBorderStyle s) {
    return s == bsToolWindow || s == bsSizeToolWin;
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
    ReplaceWidget(new FormWidget(this));
    Handle()->setAttribute(Qt::WA_QuitOnClose, false);
    margins_ = ExpectedMargins();
    ApplyWindowFlags();
}

TForm::~TForm() = default;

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
    const bool shown = Handle()->isVisible();
    Handle()->setWindowFlags(f);
    PushBounds();
    if (shown) Handle()->show();
}

void TForm::SetCaption(const String& caption) {
    TControl::SetCaption(caption);
    Handle()->setWindowTitle(QString::fromStdString(caption));
}

// ------------------------------------------------------------ frame model

TMargins TForm::ExpectedMargins() const {
    if (borderStyle_ == bsNone) return {};
    if (marginsLearned_) return margins_;
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") {
        // These platforms know their frame before a window is shown.
        Handle()->winId();
        if (QWindow* w = Handle()->windowHandle()) {
            const QMargins m = w->frameMargins();
            return {m.left(), m.top(), m.right(), m.bottom()};
        }
        return {};
    }
    return LearnedMargins(IsTool(borderStyle_));
}

void TForm::LearnMargins() {
    QWindow* w = Handle()->windowHandle();
    if (!w || !Handle()->isVisible() || borderStyle_ == bsNone) return;
    const QMargins m = w->frameMargins();
    if (m.isNull() && QGuiApplication::platformName() == "xcb") return;  // not reparented yet
    const TMargins learned{m.left(), m.top(), m.right(), m.bottom()};
    if (windowState_ == wsNormal) LearnedMargins(IsTool(borderStyle_)) = learned;
    marginsLearned_ = true;
    if (learned == margins_) return;
    margins_ = learned;
    Realign();
}

int TForm::ClientWidth() const {
    return std::max(0, width_ - margins_.Left - margins_.Right);
}
int TForm::ClientHeight() const {
    return std::max(0, height_ - margins_.Top - margins_.Bottom);
}
void TForm::SetClientWidth(int w) {
    SetWidth(w + margins_.Left + margins_.Right);
}
void TForm::SetClientHeight(int h) {
    SetHeight(h + margins_.Top + margins_.Bottom);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
}

void TForm::PushBounds() {
    QWidget* w = Handle();
    if (!w || windowState_ == wsMaximized) return;
    pushing_ = true;
    const QRect client(left_ + margins_.Left, top_ + margins_.Top, ClientWidth(), ClientHeight());
    if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin || borderStyle_ == bsNone) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        w->setFixedSize(client.size());
    }
    w->setGeometry(client);
    pushing_ = false;
}

void TForm::WindowGeometryChanged() {
    if (pushing_) return;
    LearnMargins();
    if (windowState_ == wsMaximized) return;  // the model holds the work area
    const QRect g = Handle()->geometry();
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

void TForm::WidgetResized(int, int) {
    if (pushing_) return;
    if (windowState_ == wsMaximized) {
        LearnMargins();
        Realign();
        return;
    }
    WindowGeometryChanged();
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
    QWidget* w = Handle();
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
                        ch + margins_.Top + margins_.Bottom);
    const int screenText = Screen->TextHeight();
    if (textHeight_ > 0 && screenText != textHeight_) ChangeScale(screenText, textHeight_);
    PushBounds();
    Realign();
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
            Handle()->showMaximized();
        else
            Handle()->show();
    } else {
        visible_ = false;
        Handle()->hide();
    }
}

void TForm::BringToFront() {
    if (!visible_) return;
    Handle()->raise();
    Handle()->activateWindow();
}

void TForm::Show() {
    SetVisible(true);
    BringToFront();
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
    QWidget* w = Handle();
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
