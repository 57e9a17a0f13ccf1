// A window system without a window manager the book can ask (Wayland, the
// offscreen platform): the toolkit's own frame margins and states.

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "platform/windowing/window_manager.h"
#include "platform/windowing/window_managers.h"
#include "platform/windowing/window_system.h"

namespace {

class ToolkitWindowManager final : public TWindowManager {
  public:
    bool Reports() const override { return CurrentWindowSystem() != TWindowSystem::Headless; }
    // Nothing is guessed: whatever frame there is, the toolkit knows it once
    // the window shows.
    TMargins GuessFrame(TFormBorderStyle) const override { return {}; }

    std::optional<TMargins> Frame(QWidget* window) override {
        const QWindow* w = window->windowHandle();
        if (!w || !window->isVisible()) return std::nullopt;
        const QMargins m = w->frameMargins();
        return TMargins{m.left(), m.top(), m.right(), m.bottom()};
    }

    std::optional<TWmState> State(QWidget* window) override {
        const Qt::WindowStates s = window->windowState();
        return TWmState{bool(s & Qt::WindowMaximized), bool(s & Qt::WindowMinimized)};
    }

    void RequestFrameEstimate(QWidget*) override {}
    std::optional<TMargins> TakeFrameEstimate(QWidget*) override { return std::nullopt; }

    bool Mapped(QWidget* window) override { return window->isVisible(); }
    bool AwaitShown(QWidget* window, std::chrono::milliseconds) override { return Mapped(window); }

    void Activate(QWidget* window) override { window->activateWindow(); }
    void Raise(QWidget* window) override { window->raise(); }
    void Unminimise(QWidget* window) override {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    void ApplyHints(QWidget*, const TWmHints&) override {}
    void Flush() override {}
};

}  // namespace

std::unique_ptr<TWindowManager> NewToolkitWindowManager() {
    return std::make_unique<ToolkitWindowManager>();
}
