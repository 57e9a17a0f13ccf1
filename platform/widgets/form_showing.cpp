// TForm's showing, hiding, centring and activation.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/core/guard.h"
#include "platform/widgets/form.h"
#include "platform/widgets/form_parts.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/stacking.h"
#include "platform/windowing/window_manager.h"
#include "platform/windowing/window_system.h"

namespace {

bool ToolStyle(TFormBorderStyle s) {
    return s == bsToolWindow || s == bsSizeToolWin;
}

}  // namespace

void TForm::SetPosition(TPosition v) {
    if (v == position_) return;
    position_ = v;
    if (v == poScreenCenter && visible_) {
        CentreOnScreen();
        position_ = poDesigned;
    }
}

TRect TForm::Centred(const TRect& r) const {
    const int l = std::max(0, (Screen->Width() - r.Width()) / 2);
    const int t = std::max(0, (Screen->Height() - r.Height()) / 2);
    return {l, t, l + r.Width(), t + r.Height()};
}

void TForm::CentreOnScreen() {
    // A tool window has no maximise of its own; one that a window manager
    // maximised all the same is placed in its normal state.
    if (ToolStyle(borderStyle_) && frame_.State() == wsMaximized) SetWindowState(wsNormal);
    const TRect centred = Centred(BoundsRect());
    if (frame_.State() == wsMaximized) {
        const TRect n = frame_.NormalFrame();
        frame_.MoveNormalFrame(
            {centred.Left, centred.Top, centred.Left + n.Width(), centred.Top + n.Height()});
        return;
    }
    SetBounds(centred.Left, centred.Top, width_, height_);
}

void TForm::SetVisible(bool visible) {
    if (visible == visible_) return;
    if (visible) {
        TakeFrameEstimates();
        StyleFrameChanged();
        // Centring is armed for one showing only.
        const bool centred = position_ == poScreenCenter;
        frame_.Showing(centred);
        if (centred) {
            CentreOnScreen();
            position_ = poDesigned;
        }
        visible_ = true;
        // Hidden a moment ago (closed and shown again in one handler): the
        // window manager takes the window in anew only once it has seen it go.
        if (shownBefore_) WindowManager().AwaitWithdrawn(window_, kShownBound);
        PushBounds();
        ApplyHints();
        if (frame_.State() == wsMaximized)
            window_->showMaximized();
        else
            window_->show();
        WindowManager().Mapping(window_);
        if (!shownBefore_) {
            shownBefore_ = true;
            MeasureCaptions(*this);
            // The toolkit gives the keyboard to this control once the window
            // is active, in place of the first in the tab order.
            if (TWinControl* c = ActiveControl(); c && WidgetOf(*c)->focusPolicy() != Qt::NoFocus)
                WidgetOf(*c)->setFocus(Qt::OtherFocusReason);
        }
        Apply(frame_.Shown(BoundsRect(), AwaitsReports(), std::chrono::steady_clock::now()));
    } else {
        visible_ = false;
        frame_.Hidden();
        if (window_->isActiveWindow()) WentWithTheKeyboard();
        window_->hide();
        if (OnHide) Guard([this] { OnHide(this); });
    }
}

void TForm::BringToFront() {
    if (!visible_) return;
    WindowManager().Raise(window_);
    BringKeptInFront();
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
    new FirstPaintWatch(window_, std::move(then));
}

void TForm::Show() {
    const bool appearing = !visible_;
    QWidget* hadKeyboard = QApplication::activeWindow();
    SetVisible(true);
    // Minimised by the reader through the window manager: shown means on
    // the screen again, in its place in the order the handler raises windows.
    const auto wm = WindowManager().State(window_);
    const bool minimised = (wm && wm->minimised) || window_->windowState() & Qt::WindowMinimized;
    if (minimised) WindowManager().Unminimise(window_);
    // One that appears comes to the front as it is activated.
    if (!appearing) BringToFront();
    if (!appearing && !minimised) return;
    // On X the toolkit would ask for the activation only once it learns the
    // window is mapped, after whatever the handler raises next, and the
    // window manager would stack the window above that: the book waits for
    // the mapping and asks at once, in order.
    const bool mapped = WindowManager().AwaitShown(window_, kShownBound);
    LearnFrameOfStyle();
    if (appearing) {
        // A window that appears takes the keyboard.
        window_->setProperty(kKeyboardAsked, window_->property(kKeyboardAsked).toInt() + 1);
        KeyboardAsked(window_);
        if (mapped)
            WindowManager().Activate(window_);
        else
            window_->activateWindow();
    } else if (hadKeyboard && hadKeyboard != window_ && hadKeyboard->isVisible()) {
        // One back from the taskbar only comes forward: the reader's window
        // (a palette being paged with the arrow keys, say) keeps the
        // keyboard, whatever the window manager gave it.
        WindowManager().Activate(hadKeyboard);
    }
    BringKeptInFront();
}

void TForm::TakeKeyboardBack() {
    if (visible_) WindowManager().HandBack(window_);
}

void TForm::Hide() {
    SetVisible(false);
}
