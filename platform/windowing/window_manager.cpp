/*
 * Keeps the window manager and the listener for its reports together in the current context, and
 * picks the manager on first use.
 */
#include "platform/windowing/window_manager.h"

#include "platform/core/context.h"
#include "platform/windowing/window_managers.h"
#include "platform/windowing/window_system.h"

namespace {

// The window manager in place, and who hears its reports.
struct Managing {
    std::unique_ptr<TWindowManager> manager;
    TWindowManager::Listener listener;
};

std::unique_ptr<TWindowManager>& Current() {
    return TContext::Current().Share<Managing>().manager;
}

TWindowManager::Listener& TheListener() {
    return TContext::Current().Share<Managing>().listener;
}

}  // namespace

void TWindowManager::SetListener(Listener listener) {
    TheListener() = std::move(listener);
}

void TWindowManager::Report(QWidget* window, TWmReport what) {
    // A report made while no listener is set is dropped, not kept for later.
    if (TheListener()) TheListener()(window, what);
}

TWindowManager& WindowManager() {
    std::unique_ptr<TWindowManager>& m = Current();
#ifdef BOOK_HAVE_X11
    // A nullptr from here falls through to the toolkit's manager below.
    if (!m && CurrentWindowSystem() == TWindowSystem::X11) m = NewX11WindowManager();
#endif
    if (!m) m = NewToolkitWindowManager();
    return *m;
}

void SetWindowManager(std::unique_ptr<TWindowManager> manager) {
    // Destroys the previous manager, so no reference to it may be used afterwards; the listener
    // stays.
    Current() = std::move(manager);
}
