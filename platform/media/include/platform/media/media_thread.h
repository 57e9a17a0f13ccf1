#pragma once

// A thread for the media system's blocking calls. A state change can block
// for minutes inside the sound output when the sound server hangs, and
// opening a pipe blocks until someone writes to it; the UI thread waits for
// such a call only up to a bound and then gives up on what the call works
// on. Calls run one after another in the order given, so a teardown queued
// behind a stuck call waits for it instead of pulling its objects away. The
// thread is never joined: once its owner has let go and the calls queued so
// far have run, however long a stuck one takes, it waits idle for the next
// owner (a few are kept) or ends.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

class TMediaThread {
  public:
    TMediaThread();
    // Lets go: the calls already queued still run; nothing waits for them.
    ~TMediaThread();
    TMediaThread(const TMediaThread&) = delete;
    TMediaThread& operator=(const TMediaThread&) = delete;

    // Runs call on the thread and waits for it up to bound. True when it
    // ended in time; when it did not, it may still run later, so it must
    // own (by value or shared) everything it touches.
    bool Run(std::function<void()> call, std::chrono::milliseconds bound);
    // Queues call without waiting for it.
    void Post(std::function<void()> call);
    // True once a call has missed its bound and not yet ended.
    bool Stuck() const;

    // The thread's side, which outlives the owner.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

// Waits up to bound for a call to end on a thread of its own, which is
// never joined (see above). True when it ended in time.
bool RunDetached(std::function<void()> call, std::chrono::milliseconds bound);

// True when no call is queued or running on any media thread: nothing of
// the media system's runs behind the caller's back.
bool MediaThreadsIdle();

// Threads that wait for their next owner.
std::size_t IdleMediaThreads();
