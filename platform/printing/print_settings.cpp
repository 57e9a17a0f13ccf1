/*
 * Turns a print scale into a size in dots, and fixed job choices plus paper and orientation into
 * option pairs, using only the arguments.
 */
#include "platform/printing/print_settings.h"

std::pair<int, int> PrintedSize(TPrintScale scale, int width, int height, int printableWidth,
                                int printableHeight, int dpiX, int dpiY, int screenPpi) {
    if (width <= 0 || height <= 0) return {0, 0};
    switch (scale) {
        case poPrintToFit: {
            // Full height is tried first: an 800 x 600 image on 4000 x 6000 dots would be 8000
            // wide, so the width limits it and 4000 x 3000 results.
            const int w = MulDiv(width, printableHeight, height);
            if (w < printableWidth) return {w, printableHeight};
            return {printableWidth, MulDiv(height, printableWidth, width)};
        }
        case poProportional:
            return {MulDiv(width, dpiX, screenPpi), MulDiv(height, dpiY, screenPpi)};
        case poNone:
            break;
    }
    return {width, height};
}

std::vector<std::pair<String, String>> JobOptions(const String& paper,
                                                  TPrinterOrientation orientation) {
    std::vector<std::pair<String, String>> options = {
        {"copies", "1"},
        {"number-up", "1"},
        {"sides", "one-sided"},
        {"fit-to-page", "false"},
        {"print-scaling", "none"},
        {"orientation-requested", orientation == poLandscape ? "4" : "3"},
    };
    // Without a paper name no media is asked for, leaving the printer's own.
    if (!paper.empty()) options.emplace_back("media", paper);
    return options;
}
