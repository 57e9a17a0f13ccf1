/*
 * Remembers pairs of windows in a list shared through the current context, added by KeepInFront
 * and walked in order by BringKeptInFront.
 */
#include "platform/widgets/stacking.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/core/context.h"

namespace {

struct Kept {
    QPointer<QWidget> window;
    QPointer<QWidget> behind;
};

struct KeptInFront {
    std::vector<Kept> kept;
};

std::vector<Kept>& AllKept() {
    return TContext::Current().Share<KeptInFront>().kept;
}

}  // namespace

void KeepInFront(QWidget* window, QWidget* behind) {
    auto& kept = AllKept();
    // Entries whose window has been destroyed go here, as does this window's earlier entry, so a
    // window is listed once, with its latest partner.
    std::erase_if(kept,
                  [window](const Kept& k) { return k.window.isNull() || k.window == window; });
    kept.push_back({window, behind});
}

void BringKeptInFront() {
    for (const Kept& k : AllKept()) {
        if (!k.window || !k.window->isVisible()) continue;
        k.window->raise();
        if (k.behind && k.behind->isVisible()) k.behind->window()->raise();
    }
}
