#pragma once

// What the in-process benchmarks share: a clock, the process's resident
// memory, waiting until a window has really painted, and a listener on the
// sound server's null sink that notes when sound first reaches it.

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/testing/widgets.h"
#include "platform/widgets/form.h"

namespace bench {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A field of /proc/self/status in kB ("VmRSS:", "RssAnon:"), -1 if absent.
inline long StatusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string key(field);
    while (std::getline(f, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// Counts paint events per top-level window. A widget paints and its window's
// backing store is flushed within one pass of the event loop, so once a
// pass has delivered a paint to the window the new picture is on its way to
// the screen.
class PaintWatch : public QObject {
  public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    void Reset() { painted_.clear(); }
    bool Painted(const TForm& form) const { return painted_.count(WindowOf(form)) > 0; }
    // The window's width at its last paint since Reset, or -1.
    int LastPaintWidth(const TForm& form) const {
        const auto it = painted_.find(WindowOf(form));
        return it == painted_.end() ? -1 : it->second;
    }

    // Runs the event loop until every one of `forms` has painted since the
    // last Reset; false on timeout.
    template <class... Forms>
    bool WaitPainted(int timeoutMs, const Forms&... forms) {
        return WaitFor([&] { return (Painted(forms) && ...); }, timeoutMs);
    }

    // Runs the event loop until `done` holds; false on timeout.
    template <class F>
    static bool WaitFor(F done, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        const Waker waker;
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Runs the event loop for a while, so that late window-system replies
    // do not fall into the next measurement.
    static void Settle(int ms) {
        QDeadlineTimer deadline(ms);
        const Waker waker;
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

  protected:
    // Wakes the blocking waits above now and then, so a deadline is noticed
    // when nothing else happens.
    struct Waker {
        QTimer timer;
        Waker() {
            timer.setTimerType(Qt::PreciseTimer);
            timer.start(1);
        }
    };

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            const QWidget* w = static_cast<QWidget*>(o)->window();
            painted_[w] = w->width();
        }
        return false;
    }

  private:
    std::map<const QWidget*, int> painted_;
};

// Whether the window server has the form's client area where the toolkit
// says it is. Qt records a move or resize as done at once; on X the window
// manager carries it out later, so the server itself is asked there. Other
// platforms have only the toolkit's word.
bool PlacedOnServer(const TForm& form);

// Records the null sink's monitor with a small fragment in a thread of its
// own and notes the arrival of the first block with sound in it after Arm().
// The figure is an upper bound: it includes up to one fragment of the
// recorder's own delay.
class SinkListener {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kFragmentMs = 2;

    SinkListener();
    ~SinkListener();
    bool Ok() const { return pid_ > 0 && blocks_ > 0; }

    // Forgets what was heard; the next block with sound is noted.
    void Arm() {
        heardAt_.store(-1);
        armed_.store(true);
    }
    // Monotonic time (NowMs) of the first sound since Arm, or -1.
    double HeardAt() const { return heardAt_.load(); }
    // Monotonic time of the last block with sound in it.
    double LastSoundAt() const { return lastSound_.load(); }
    // Waits (without the event loop) until nothing was heard for quietMs.
    bool WaitQuiet(int quietMs, int timeoutMs);

  private:
    void Read(int fd);

    int pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<bool> armed_{false};
    std::atomic<double> heardAt_{-1};
    std::atomic<double> lastSound_{-1};
    std::atomic<long> blocks_{0};
};

}  // namespace bench
