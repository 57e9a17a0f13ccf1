// libFuzzer: a layout description read and built into a throw-away form, with
// a folder of a few real pictures and a truncated one.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "fuzz/layout_checks.h"
#include "platform/application/application.h"

namespace {
std::unique_ptr<QTemporaryDir> pictures;

[[noreturn]] void Fault(const String& what) {
    std::fprintf(stderr, "fuzz_layout: %s\n", what.c_str());
    std::abort();
}
}  // namespace

// fontconfig keeps the patterns Qt's font database asks for until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static TApplication app(*argc, *argv);
    app.Initialize();
    const QString folder = qEnvironmentVariable("BOOK_FUZZ_PICTURES");
    pictures = std::make_unique<QTemporaryDir>();
    if (fuzz::PreparePictures(folder, pictures->path()) < 4)
        Fault("no pictures in BOOK_FUZZ_PICTURES=" + folder.toStdString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String text(reinterpret_cast<const char*>(data), size);
    if (const String fault = fuzz::LayoutFault(text, pictures->path().toStdString());
        !fault.empty())
        Fault(fault);
    return 0;
}
