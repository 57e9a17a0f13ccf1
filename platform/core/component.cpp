/*
 * Keeps the ownership tree: a component joins its owner's list when built and leaves it when
 * destroyed, so it may be deleted directly or through its owner.
 */
#include "platform/core/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Newest first, as they were built on each other.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Cleared first, or the child's destructor would look for itself in the list being emptied
        // here.
        c->owner_ = nullptr;
        components_.pop_back();
        delete c;
    }
    if (owner_) std::erase(owner_->components_, this);
}

TComponent* TComponent::FindComponent(const String& name) const {
    // Searches direct children only; among equal names the oldest wins.
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](TComponent* c) { return c->Name() == name; });
    return it == components_.end() ? nullptr : *it;
}

String TComponent::PlaceIn(TComponent& parent) {
    return parent.Holds() == TNesting::MenuItems ? "a menu holds only menu items" : "";
}

bool TComponent::AssignField(const String&, TComponent*) {
    return true;
}

const std::any* TComponent::FindHandler(const String&) const {
    return nullptr;
}
