// libFuzzer: picture validation and decoding, as both kinds the book reads.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "fuzz/picture_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const String fault = fuzz::PictureFault({data, size}); !fault.empty()) {
        std::fprintf(stderr, "fuzz_picture: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
