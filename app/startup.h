#pragma once

#include <functional>

class TApplication;

// Creates the sixteen windows in registry order while the splash is shown,
// frees the splash however that ends, and lets an error pass on.
// `afterEach` (tests) is called with each entry's name once it is filled.
void CreateBookWindows(TApplication& app,
                       const std::function<void(const char* entry)>& afterEach = {});

// The whole start-up and the message loop. Returns the process exit status;
// a window that cannot be loaded is reported and gives a non-zero status.
int RunBook(TApplication& app);
