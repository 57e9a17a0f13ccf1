/*
 * Runs handlers under a catch for std::exception and hands the message to one process-wide
 * reporter.
 */
#include "platform/core/guard.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace {
TErrorReporter& Reporter() {
    // Built on first use, so it exists even if called during static initialisation.
    static TErrorReporter reporter;
    return reporter;
}
}  // namespace

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // A copy: the reporter may be replaced while it runs.
        if (const TErrorReporter report = Reporter())
            report(e.what());
        else
            std::fprintf(stderr, "%s\n", e.what());
    }
}

TErrorReporter SetErrorReporter(TErrorReporter reporter) {
    return std::exchange(Reporter(), std::move(reporter));
}
