// TForm's part of the frame model: what the window manager says of its
// window goes into the model (platform/windowing/frame_model.h), and what the
// model decides comes back to the form's bounds and its window.

#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/core/context.h"
#include "platform/widgets/form.h"
#include "platform/widgets/form_parts.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/stacking.h"
#include "platform/windowing/window_manager.h"
#include "platform/windowing/window_system.h"

namespace {

TClockTime Now() {
    return std::chrono::steady_clock::now();
}

QRect Inner(const TRect& frame, const TMargins& m, int menuHeight, int clientWidth,
            int clientHeight) {
    return QRect(frame.Left + m.Left, frame.Top + m.Top, clientWidth, clientHeight + menuHeight);
}

// The window each style's estimate was asked for, until it is read.
struct EstimatesAsked {
    QPointer<QWidget> byStyle[bsSizeToolWin + 1];
};
QPointer<QWidget>& EstimateAskedFor(TFormBorderStyle style) {
    return TContext::Current().Share<EstimatesAsked>().byStyle[style];
}

void Route(QWidget* window, TWmReport what) {
    for (TForm* f : FormsOnScreen())
        if (WindowOf(*f) == window) return f->WindowManagerReported(what);
    // A window kept in front (the video's) mapped by the window manager,
    // which may have put it above the window it stays behind.
    if (what == TWmReport::Mapped) BringKeptInFront();
}

// With the first form, the window manager's reports start coming to the
// forms, on the desktop's frames as the window manager guesses them.
struct Forms {
    Forms() {
        DesktopFrames().Reset([](TFormBorderStyle s) { return WindowManager().GuessFrame(s); });
        TWindowManager::SetListener(Route);
    }
    std::set<TForm*> onScreen;
};

}  // namespace

std::set<TForm*>& FormsOnScreen() {
    return TContext::Current().Share<Forms>().onScreen;
}

void ResetDesktopFrames() {
    DesktopFrames().Reset([](TFormBorderStyle s) { return WindowManager().GuessFrame(s); });
    for (int s = bsNone; s <= bsSizeToolWin; ++s) EstimateAskedFor(TFormBorderStyle(s)) = nullptr;
}

// A tool window has a caption with a close box and nothing else, and no
// button in the taskbar.
void TForm::ApplyHints() {
    const bool tool = borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin;
    WindowManager().ApplyHints(
        window_, {.tool = tool,
                  .resizable = borderStyle_ == bsSizeToolWin || borderStyle_ == bsSizeable,
                  .stayOnTop = formStyle_ == fsStayOnTop,
                  .splash = splash_});
}

// Before the first window of a style is placed, the window manager is asked
// for its estimate of the frame. The answers are read without waiting when
// the first window shows, or come later as reports.
void TForm::AskFrameEstimate() {
    if (borderStyle_ == bsNone ||
        DesktopFrames().Of(borderStyle_).knowledge != TFrameKnowledge::Guessed ||
        EstimateAskedFor(borderStyle_))
        return;
    ApplyHints();
    WindowManager().RequestFrameEstimate(window_);
    EstimateAskedFor(borderStyle_) = window_;
}

void TForm::TakeFrameEstimates() {
    bool changed = false;
    for (int s = bsNone; s <= bsSizeToolWin; ++s) {
        QPointer<QWidget>& asked = EstimateAskedFor(TFormBorderStyle(s));
        if (!asked || asked->isVisible()) continue;
        if (const auto e = WindowManager().TakeFrameEstimate(asked)) {
            changed = DesktopFrames().Estimated(TFormBorderStyle(s), *e) || changed;
            asked = nullptr;
        }
    }
    if (changed)
        for (TForm* f : FormsOnScreen()) f->StyleFrameChanged();
}

// The first window of a style to be framed tells the frame of all of them,
// as soon as the window manager has put it in its frame, so that the rest of
// the handler showing it (a palette docked to its height, say) reads real
// frames.
void TForm::LearnFrameOfStyle() {
    if (borderStyle_ == bsNone || frame_.State() != wsNormal || frame_.Minimised() ||
        DesktopFrames().Of(borderStyle_).knowledge == TFrameKnowledge::Known)
        return;
    const auto m = WindowManager().Frame(window_);
    if (!m || !WindowManager().Mapped(window_)) return;
    if (DesktopFrames().Seen(borderStyle_, *m))
        for (TForm* f : FormsOnScreen()) f->StyleFrameChanged();
}

void TForm::StyleFrameChanged() {
    Apply(frame_.StyleChanged(BoundsRect(), ClientWidth(), ClientHeight() + MenuHeight(), visible_,
                              [this](const TRect& r) { return Centred(r); }));
}

void TForm::WindowManagerReported(TWmReport what) {
    switch (what) {
        case TWmReport::Estimate:
            // For a window not yet shown: its style's frame; for one that is,
            // the frame it was just given.
            if (!visible_) return TakeFrameEstimates();
            [[fallthrough]];
        case TWmReport::Frame:
        case TWmReport::Mapped:
            LearnFrameOfStyle();
            [[fallthrough]];
        case TWmReport::State:
        case TWmReport::Unmapped:
            WindowReported();
            break;
    }
}

void TForm::SetBounds(int left, int top, int width, int height) {
    frame_.BookSized(width != width_, height != height_);
    TControl::SetBounds(left, top, width, height);
}

void TForm::PushBounds() {
    QWidget* w = window_;
    if (!w) return;
    pushing_ = true;
    PlaceClient();
    if (frame_.State() != wsMaximized) {
        const QRect inner =
            Inner(BoundsRect(), frame_.Margins(), MenuHeight(), ClientWidth(), ClientHeight());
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
    Apply(frame_.Reported(Now()));
}

bool TForm::AwaitsReports() const {
    return visible_ && WindowManager().Reports();
}

void TForm::Settle() {
    if (!visible_ || !window_->isVisible()) return;
    TWmView wm;
    if (const auto s = WindowManager().State(window_)) {
        wm.maximised = s->maximised;
        wm.minimised = s->minimised;
    } else {
        const Qt::WindowStates qt = window_->windowState();
        wm.maximised = qt & Qt::WindowMaximized;
        wm.minimised = qt & Qt::WindowMinimized;
    }
    // Not framed yet: the frame the book placed it with.
    wm.margins = WindowManager().Frame(window_).value_or(frame_.Margins());
    const QRect g = window_->geometry();
    wm.frame = {g.x() - wm.margins.Left, g.y() - wm.margins.Top,
                g.x() + g.width() + wm.margins.Right, g.y() + g.height() + wm.margins.Bottom};
    // Some window managers hide a maximised window's borders beyond the
    // screen's edges (icewm): its frame is what the screen shows of it, as
    // the book read it back when it asked, so that what is docked to it
    // lies on the screen, the first time as every time.
    if (wm.maximised) {
        const TRect area = Screen->WorkAreaRect();
        const TRect f = wm.frame;
        const TRect clipped{std::max(f.Left, area.Left), std::max(f.Top, area.Top),
                            std::min(f.Right, area.Right), std::min(f.Bottom, area.Bottom)};
        if (clipped.Width() > 0 && clipped.Height() > 0) {
            wm.margins = wm.margins - TMargins{clipped.Left - f.Left, clipped.Top - f.Top,
                                               f.Right - clipped.Right, f.Bottom - clipped.Bottom};
            wm.frame = clipped;
        }
    }
    Apply(frame_.Settle(wm, BoundsRect(), Now()));
}

void TForm::Apply(const TFrameStep& step) {
    if (step.frame) {
        const TRect& r = *step.frame;
        TControl::SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    if (step.maximise)
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) |
                                Qt::WindowMaximized);
    if (step.restore)
        window_->setWindowState(window_->windowState() &
                                ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (step.unminimise && visible_) WindowManager().Unminimise(window_);
    if (step.push) PushBounds();
    if (step.frame || step.push) PlaceClient();
    if (step.realign) Realign();
    if (step.wake) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*step.wake - Now()).count();
        settle_->start(int(std::max<long long>(0, ms)));
    }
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
    WidgetOf(*this)->setGeometry(0, menu, size.width(), size.height());
}

void TForm::SetWindowState(TWindowState v) {
    if (v == wsMinimized) v = wsNormal;  // the book never minimises a window itself
    const bool asks = AwaitsReports();
    // Minimised by the reader a moment ago: the window manager's word now,
    // not once its reports have settled.
    if (asks && window_->isVisible())
        if (const auto s = WindowManager().State(window_); s && s->minimised)
            frame_.SeenMinimised();
    if (v == wsMaximized)
        Apply(frame_.AskMaximised(BoundsRect(), Screen->WorkAreaRect(), asks, Now()));
    else
        Apply(frame_.AskNormal(asks, Now()));
}
