#include "platform/core/context.h"

#include <cstdio>
#include <cstdlib>

namespace {
// The one pointer that stays process-wide: how the parts find the context
// without every call being handed it.
TContext* current = nullptr;
}  // namespace

TContext::TContext() : outer_(current) {
    current = this;
}

TContext::~TContext() {
    // Newest first: a share may use one made before it while it goes. One
    // made while they go goes too.
    while (!shares_.empty()) {
        std::unique_ptr<Holder> last = std::move(shares_.back().holder);
        shares_.pop_back();
        last.reset();
    }
    current = outer_;
}

TContext& TContext::Current() {
    if (!current) {
        std::fputs("the platform was used with no application object\n", stderr);
        std::abort();
    }
    return *current;
}

void* TContext::Find(std::type_index type) const {
    for (const Entry& e : shares_)
        if (e.type == type) return e.share;
    return nullptr;
}

void TContext::Keep(std::type_index type, void* share, std::unique_ptr<Holder> holder) {
    shares_.push_back({type, share, std::move(holder)});
}
