#include "platform/media/video_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "platform/widgets/stacking.h"
#include "platform/windowing/window_manager.h"

struct TVideoWindow::Window : QWidget {
    Window() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
        // The media system draws every pixel: the toolkit keeps out of it.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_QuitOnClose, false);
        // Pictures only: the keyboard stays with the player, whose buttons
        // the reader goes on using while it plays (xfwm4 would give the
        // keyboard to every window that comes up, and so to this one).
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

  protected:
    // The close box takes the picture off the screen; the sound plays on.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        hide();
    }
};

TVideoWindow::TVideoWindow() : window_(std::make_unique<Window>()) {}

// Beside the player, whose buttons must stay in reach: above it, else below
// it, centred on it; else at the screen's top left.
QPoint TVideoWindow::Place(int width, int height) const {
    const QRect screen = window_->screen() ? window_->screen()->availableGeometry() : QRect();
    if (!owner_ || !owner_->window()->isVisible()) return screen.topLeft();
    // The caption the window manager adds, roughly.
    constexpr int kCaption = 30;
    const QRect player = owner_->window()->frameGeometry();
    const int left = std::clamp(player.center().x() - width / 2, screen.left(),
                                std::max(screen.left(), screen.right() + 1 - width));
    // The frame's top left: move() places the frame.
    if (player.top() - height - kCaption >= screen.top())
        return {left, player.top() - height - kCaption};
    if (player.bottom() + 1 + kCaption + height <= screen.bottom() + 1)
        return {left, player.bottom() + 1};
    return screen.topLeft();
}

TVideoWindow::~TVideoWindow() = default;

void TVideoWindow::SetOwner(QWidget* owner) {
    owner_ = owner;
    KeepInFront(window_.get(), owner);
}

std::uintptr_t TVideoWindow::Handle() {
    return static_cast<std::uintptr_t>(window_->winId());
}

void TVideoWindow::Show(int width, int height, const std::string& fileName) {
    shown_ = true;
    window_->setWindowTitle(
        QString::fromStdString(std::filesystem::path(fileName).filename().string()));
    window_->resize(width, height);
    window_->move(Place(width, height));
    WindowManager().ApplyHints(window_.get(), {.tool = true, .resizable = true, .stayOnTop = true});
    // The player's, but not transient for it: the window manager would keep
    // it above the player, over the player's buttons. (Not a child widget
    // either: the native window the media system holds is never made anew.)
    window_->show();
    BringKeptInFront();
}

void TVideoWindow::Reshow() {
    if (!shown_) return;
    if (!window_->isVisible()) window_->show();
    BringKeptInFront();
}

void TVideoWindow::Hide() {
    shown_ = false;
    window_->hide();
}
