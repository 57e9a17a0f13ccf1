/*
 * Maps the address of a control to the id of its accessibility interface, and passes a control's
 * changes on to callbacks installed at run time. The two setters fill one shared set of callbacks,
 * and a notification whose callback is not set does nothing. When a control goes, the forget
 * callback runs first and the id is dropped after it.
 */
#include "platform/widgets/accessible_graphics.h"

#include <QAccessible>
#include <map>

namespace {
// The key is a bare address, so an entry must be dropped before the control's memory is reused, or
// a new control would inherit its id.
std::map<const TControl*, QAccessible::Id>& Interfaces() {
    static std::map<const TControl*, QAccessible::Id> ids;
    return ids;
}

struct Announcer {
    std::function<void(const TControl&)> announce;
    std::function<void(const TControl*)> forget;
    std::function<void(const TControl&)> nameChanged;
    std::function<void(const TControl&)> partsChanged;
    std::function<void(const TControl&)> visibilityChanged;
};
Announcer& TheAnnouncer() {
    static Announcer a;
    return a;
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
    // Runs while the map still holds the id, so the callback can still look it up.
    if (TheAnnouncer().forget) TheAnnouncer().forget(control);
    DropGraphicInterface(control);
}

void DropGraphicInterface(const TControl* control) {
    auto& ids = Interfaces();
    auto it = ids.find(control);
    if (it == ids.end()) return;
    const QAccessible::Id id = it->second;
    // Erased before the deletion, so a look-up made while the interface is torn down finds 0.
    ids.erase(it);
    QAccessible::deleteAccessibleInterface(id);
}

void AnnounceToReader(const TControl& control) {
    if (TheAnnouncer().announce) TheAnnouncer().announce(control);
}

void SetReaderAnnouncer(std::function<void(const TControl&)> announce,
                        std::function<void(const TControl*)> forget) {
    TheAnnouncer().announce = std::move(announce);
    TheAnnouncer().forget = std::move(forget);
}

void AccessibleNameChangedOf(const TControl& control) {
    if (TheAnnouncer().nameChanged) TheAnnouncer().nameChanged(control);
}

void AccessiblePartsChanged(const TControl& control) {
    if (TheAnnouncer().partsChanged) TheAnnouncer().partsChanged(control);
}

void AccessibleVisibilityChangedOf(const TControl& control) {
    if (TheAnnouncer().visibilityChanged) TheAnnouncer().visibilityChanged(control);
}

void SetAccessibleChangeHandlers(std::function<void(const TControl&)> name,
                                 std::function<void(const TControl&)> parts,
                                 std::function<void(const TControl&)> visibility) {
    TheAnnouncer().nameChanged = std::move(name);
    TheAnnouncer().partsChanged = std::move(parts);
    TheAnnouncer().visibilityChanged = std::move(visibility);
}
