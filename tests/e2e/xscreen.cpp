// What the screen shows, for the end-to-end tests: under a compositing
// window manager a window can be mapped and still never reach a frame, so
// only the screen's pixels tell that it was seen.
//
//   book_xscreen colour X,Y,W,H RRGGBB RUN [--timeout-ms N]
//       Reads the screen's rectangle over and over, as fast as the server
//       answers, and prints "seen MS" (ms since it started) the first time
//       a row of it holds RUN pixels of that colour side by side, then ends
//       with status 0; prints "ready" once it reads. Ends with status 1
//       after the timeout (10 s unless given) without having seen it, or
//       when the X server goes.
//
// Each read is one GetImage of the root window, which holds the composited
// frame where a compositor draws; a read takes about a millisecond for a
// window-sized rectangle, far less than a frame.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "book_xscreen: %s\n", why);
    std::exit(2);
}

// A row of the image holds `run` pixels of `rgb` side by side. The server
// gives 32 bits a pixel at depth 24, blue first (ZPixmap, LSBFirst).
bool HasRun(const uint8_t* data, int width, int height, int stride, uint32_t rgb, int run) {
    const uint8_t r = rgb >> 16, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + y * stride;
        int n = 0;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 4 * x;
            n = (p[0] == b && p[1] == g && p[2] == r) ? n + 1 : 0;
            if (n >= run) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[1], "colour") != 0)
        Fail("usage: book_xscreen colour X,Y,W,H RRGGBB RUN [--timeout-ms N]");
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(argv[2], "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0)
        Fail("the rectangle is X,Y,W,H");
    const uint32_t rgb = std::strtoul(argv[3], nullptr, 16);
    const int run = std::atoi(argv[4]);
    double timeout = 10000;
    if (argc == 7 && std::strcmp(argv[5], "--timeout-ms") == 0) timeout = std::atof(argv[6]);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) Fail("cannot open the display");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24) Fail("reads 24-bit screens only");

    const double start = NowMs();
    bool ready = false;
    while (NowMs() - start < timeout) {
        auto* r = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y),
                          uint16_t(w), uint16_t(h), ~0u),
            nullptr);
        if (!r) {
            if (xcb_connection_has_error(c)) return 1;
            Fail("the rectangle is not on the screen");
        }
        const int length = xcb_get_image_data_length(r);
        const bool seen =
            length >= 4 * w * h && HasRun(xcb_get_image_data(r), w, h, length / h, rgb, run);
        std::free(r);
        if (!ready) {
            std::printf("ready\n");
            std::fflush(stdout);
            ready = true;
        }
        if (seen) {
            std::printf("seen %.2f\n", NowMs() - start);
            return 0;
        }
    }
    return 1;
}
