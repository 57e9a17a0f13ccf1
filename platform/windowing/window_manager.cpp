#include "platform/windowing/window_manager.h"

#include "platform/windowing/window_managers.h"
#include "platform/windowing/window_system.h"

namespace {

std::unique_ptr<TWindowManager>& Current() {
    static std::unique_ptr<TWindowManager> manager;
    return manager;
}

TWindowManager::Listener& TheListener() {
    static TWindowManager::Listener listener;
    return listener;
}

}  // namespace

void TWindowManager::SetListener(Listener listener) {
    TheListener() = std::move(listener);
}

void TWindowManager::Report(QWidget* window, TWmReport what) {
    if (TheListener()) TheListener()(window, what);
}

TWindowManager& WindowManager() {
    std::unique_ptr<TWindowManager>& m = Current();
#ifdef BOOK_HAVE_X11
    if (!m && CurrentWindowSystem() == TWindowSystem::X11) m = NewX11WindowManager();
#endif
    if (!m) m = NewToolkitWindowManager();
    return *m;
}

void SetWindowManager(std::unique_ptr<TWindowManager> manager) {
    Current() = std::move(manager);
}
