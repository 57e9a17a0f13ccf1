/*
 * Tells benchmarks whether a window has reached its place on the X server, and when a sound
 * reaches the default sink. For sound, a child recorder writes the sink's monitor into a pipe, and
 * a reader thread stamps each block with its arrival time. That thread and the caller share
 * atomics: the block count, the last loud time and the armed flag with its result.
 */
#include "bench/bench_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

namespace bench {

bool PlacedOnServer(const TForm& form) {
    const QRect asked = WindowOf(form)->geometry();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return true;
    xcb_connection_t* c = x11->connection();
    const auto w = static_cast<xcb_window_t>(WindowOf(form)->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    // A window manager may put the window inside a frame, making its own x and y relative to that
    // frame; translating its origin gives root coordinates.
    auto* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    const bool placed =
        geometry && at && QRect(at->dst_x, at->dst_y, geometry->width, geometry->height) == asked;
    std::free(geometry);
    std::free(at);
    return placed;
}

SinkListener::SinkListener() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string latency = "--latency-msec=" + std::to_string(kFragmentMs);
    const std::string rate = "--rate=" + std::to_string(kRate);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execlp("parec", "parec", "-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le",
               "--channels=1", rate.c_str(), latency.c_str(), static_cast<char*>(nullptr));
        // Reached when exec fails; _exit skips the exit handlers and stdio buffers copied from the
        // parent.
        _exit(127);
    }
    // While the parent held this end open, the reader would never see end of file.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    fd_ = fds[0];
    reader_ = std::thread([this] { Read(fd_); });
    // The recorder is live once the sink's silence comes through.
    const double until = NowMs() + 3000;
    while (blocks_.load() < 10 && NowMs() < until) usleep(2000);
}

SinkListener::~SinkListener() {
    if (pid_ > 0) {
        // The recorder's death closes the pipe's last write end, so the blocked read returns and
        // the join below can finish.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
}

void SinkListener::Read(int fd) {
    // Smaller than a fragment, so a block is taken as soon as it arrives.
    std::int16_t buf[kRate * kFragmentMs / 1000];
    // Well above rounding noise, a few samples into any sound.
    constexpr int kThreshold = 64;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        const double t = NowMs();
        blocks_.fetch_add(1);
        bool loud = false;
        for (ssize_t i = 0; i < n / 2 && !loud; ++i) loud = std::abs(buf[i]) > kThreshold;
        if (!loud) continue;
        lastSound_.store(t);
        // The exchange lets just the first loud block after arming set the time.
        if (armed_.exchange(false)) heardAt_.store(t);
    }
}

// Silence counts from the call or the last loud block, whichever is later: with quietMs 150 and a
// sound 40 ms in, it returns true at about 190 ms.
bool SinkListener::WaitQuiet(int quietMs, int timeoutMs) {
    const double until = NowMs() + timeoutMs;
    const double start = NowMs();
    for (;;) {
        const double now = NowMs();
        const double last = lastSound_.load();
        if (now - (last > start ? last : start) >= quietMs) return true;
        if (now > until) return false;
        usleep(2000);
    }
}

}  // namespace bench
