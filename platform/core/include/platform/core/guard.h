#pragma once

// Event handlers run guarded: an error that leaves one is reported (the
// application shows it in its error box) instead of unwinding through the
// toolkit's event loop, which cannot carry it.

#include <functional>

#include "platform/core/types.h"

using TErrorReporter = std::function<void(const String& message)>;

// Runs a handler; a std::exception that leaves it goes to the reporter.
void Guard(const std::function<void()>& handler);

// Replaces the reporter and returns the one before. Without one, the
// message goes to the standard error stream.
TErrorReporter SetErrorReporter(TErrorReporter reporter);
