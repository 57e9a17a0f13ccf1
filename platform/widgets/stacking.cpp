#include "platform/widgets/stacking.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

struct Kept {
    QPointer<QWidget> window;
    QPointer<QWidget> behind;
};

std::vector<Kept>& AllKept() {
    static std::vector<Kept> kept;
    return kept;
}

}  // namespace

void KeepInFront(QWidget* window, QWidget* behind) {
    auto& kept = AllKept();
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
