// Starts a program and watches the X server for its windows: the time from
// exec until the first window of the program is mapped, until the window
// whose title holds a given text is mapped, exposed and first drawn into
// (a DAMAGE report, i.e. the program's own paint reached the server), and
// the program's resident memory a while later. Knows nothing of the program:
// everything is seen from outside.
//
//   book_startwatch [--title TEXT] [--timeout-ms N] [--settle-ms N] -- PROGRAM [ARGS...]
//
// Prints one line of key=value pairs (milliseconds, kilobytes) and exits 0,
// or prints error=... and exits 1.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
    std::string out;
    if (r && r->type != XCB_ATOM_NONE)
        out.assign(static_cast<const char*>(xcb_get_property_value(r)),
                   xcb_get_property_value_length(r));
    std::free(r);
    return out;
}

long RssKb(pid_t pid, const char* field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}

// The main thread's time on a processor and waiting for one, in ms.
void SchedMs(pid_t pid, double& cpu, double& queued) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
    double onCpuNs = -1e6, queuedNs = -1e6;
    f >> onCpuNs >> queuedNs;
    cpu = onCpuNs / 1e6;
    queued = queuedNs / 1e6;
}

// Page faults of the process so far (minor + major).
long Faults(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces, closed by ')'.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long minor = 0, major = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 10) minor = std::atol(field.c_str());
        if (i == 12) major = std::atol(field.c_str());
    }
    return minor + major;
}

struct Seen {
    double map = -1, expose = -1, damage = -1;
    long damageArea = 0;
    bool ours = false, target = false, classified = false;
    // Mapped before the watcher could select its events: times are late.
    bool late = false;
};

[[noreturn]] void Fail(const char* why) {
    std::printf("error=%s\n", why);
    std::exit(1);
}

void StopChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string title;
    double timeoutMs = 15000, settleMs = 500;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) Fail("usage");
        if (a == "--title")
            title = argv[++i];
        else if (a == "--timeout-ms")
            timeoutMs = std::atof(argv[++i]);
        else if (a == "--settle-ms")
            settleMs = std::atof(argv[++i]);
        else
            Fail("usage");
    }
    if (i >= argc) Fail("usage");

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) Fail("cannot open the display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_query_extension_reply_t* damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damageExt || !damageExt->present) Fail("no DAMAGE extension");
    std::free(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const xcb_atom_t netWmPid = Atom(c, "_NET_WM_PID");
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");

    // New top-level windows are announced on the root; each is then watched
    // itself, so its map and paint are seen wherever the window manager
    // reparents it.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const double t0 = NowMs();
    const pid_t pid = fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        execvp(argv[i], argv + i);
        _exit(127);
    }

    std::map<xcb_window_t, Seen> windows;
    double firstMap = -1;
    xcb_window_t first = XCB_WINDOW_NONE;
    xcb_window_t target = XCB_WINDOW_NONE;

    auto classify = [&](xcb_window_t w, Seen& s) {
        if (s.classified) return;
        s.classified = true;
        const std::string p = Property(c, w, netWmPid, XCB_ATOM_CARDINAL);
        s.ours = p.size() == 4 && *reinterpret_cast<const uint32_t*>(p.data()) == uint32_t(pid);
        if (!s.ours) return;
        const std::string name = Property(c, w, netWmName, utf8);
        s.target = title.empty() || name.find(title) != std::string::npos;
    };

    const int fd = xcb_get_file_descriptor(c);
    bool done = false;
    while (!done) {
        const double left = t0 + timeoutMs - NowMs();
        if (left <= 0) {
            StopChild(pid);
            Fail("timeout");
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) Fail("the program ended before it was painted");
        pollfd pfd{fd, POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(left < 50 ? left : 50));
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const double t = NowMs() - t0;
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
                if (e->parent == screen->root && !e->override_redirect &&
                    !windows.count(e->window)) {
                    windows[e->window];
                    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
                    xcb_change_window_attributes(c, e->window, XCB_CW_EVENT_MASK, &mask);
                    xcb_damage_create(c, xcb_generate_id(c), e->window,
                                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                    auto* a = xcb_get_window_attributes_reply(
                        c, xcb_get_window_attributes(c, e->window), nullptr);
                    if (a && a->map_state != XCB_MAP_STATE_UNMAPPED) {
                        Seen& s = windows[e->window];
                        s.map = t;
                        s.late = true;
                        classify(e->window, s);
                        if (s.ours && firstMap < 0) {
                            firstMap = t;
                            first = e->window;
                        }
                        if (s.target && target == XCB_WINDOW_NONE) target = e->window;
                    }
                    std::free(a);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                auto it = windows.find(e->window);
                if (it != windows.end() && it->second.map < 0) {
                    it->second.map = t;
                    classify(e->window, it->second);
                    if (it->second.ours && firstMap < 0) {
                        firstMap = t;
                        first = e->window;
                    }
                    if (it->second.target && target == XCB_WINDOW_NONE) target = e->window;
                }
            } else if (type == XCB_EXPOSE) {
                auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
                auto it = windows.find(e->window);
                if (it != windows.end() && it->second.expose < 0) it->second.expose = t;
            } else if (type == damageExt->first_event + XCB_DAMAGE_NOTIFY) {
                auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(ev);
                auto it = windows.find(e->drawable);
                // Only what is drawn once the window is on screen counts.
                if (it != windows.end() && it->second.map >= 0 && it->second.damage < 0) {
                    it->second.damage = t;
                    it->second.damageArea = long(e->area.width) * e->area.height;
                }
            }
            std::free(ev);
            if (target != XCB_WINDOW_NONE && windows[target].damage >= 0) done = true;
        }
        if (xcb_connection_has_error(c)) Fail("lost the display");
    }

    // Read at once: the split of the time until the paint between work,
    // waiting for a processor, and waiting for the server or window manager.
    double cpu = -1, queued = -1;
    SchedMs(pid, cpu, queued);
    const long faults = Faults(pid);
    const Seen& s = windows[target];
    const double firstPaint = windows[first].damage;
    // Resident memory once start-up has settled.
    const double settleUntil = NowMs() + settleMs;
    while (NowMs() < settleUntil) usleep(10000);
    const long rss = RssKb(pid, "VmRSS:");
    const long anon = RssKb(pid, "RssAnon:");
    StopChild(pid);
    std::printf(
        "first_map_ms=%.2f first_paint_ms=%.2f map_ms=%.2f expose_ms=%.2f paint_ms=%.2f "
        "paint_area=%ld "
        "cpu_ms=%.2f runqueue_ms=%.2f faults=%ld rss_kb=%ld rss_anon_kb=%ld late=%d\n",
        firstMap, firstPaint, s.map, s.expose, s.damage, s.damageArea, cpu, queued, faults, rss,
        anon, s.late ? 1 : 0);
    xcb_disconnect(c);
    return 0;
}
