#include "platform/widgets/accessible_graphics.h"

#include <QAccessible>
#include <map>

namespace {
std::map<const TControl*, QAccessible::Id>& Interfaces() {
    static std::map<const TControl*, QAccessible::Id> ids;
    return ids;
}
}  // namespace

unsigned GraphicInterface(const TControl* control) {
    const auto it = Interfaces().find(control);
    return it == Interfaces().end() ? 0 : it->second;
}

void KeepGraphicInterface(const TControl* control, unsigned id) {
    Interfaces()[control] = id;
}

void ForgetAccessible(const TControl* control) {
    auto& ids = Interfaces();
    auto it = ids.find(control);
    if (it == ids.end()) return;
    const QAccessible::Id id = it->second;
    ids.erase(it);
    QAccessible::deleteAccessibleInterface(id);
}

void GraphicDescriptionChanged(const TControl* control) {
    auto& ids = Interfaces();
    auto it = ids.find(control);
    if (it == ids.end() || !QAccessible::isActive()) return;
    QAccessibleEvent e(QAccessible::accessibleInterface(it->second),
                       QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
}
