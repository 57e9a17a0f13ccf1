/*
 * Runs queued calls one by one on a detached thread and lets a caller wait for one up to a bound.
 * Post and Run append to the deque in Shared, and Serve takes from its front; Run tells that its
 * own call has ended by comparing tickets with the ended count. Serve's thread holds a share of
 * that state, so the state outlives the TMediaThread.
 */
#include "platform/media/media_thread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

struct TMediaThread::Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> calls;
    // Calls queued and calls ended so far; a call's ticket is its number.
    std::uint64_t queued = 0;
    std::uint64_t ended = 0;
    // The ticket of a call that missed its bound, 0 for none.
    std::uint64_t late = 0;
    bool released = false;

    void Serve() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            // Release alone does not end the loop: the calls left in the queue run first, and the
            // thread returns once it is empty.
            changed.wait(hold, [this] { return released || !calls.empty(); });
            if (calls.empty()) return;
            std::function<void()> call = std::move(calls.front());
            calls.pop_front();
            // Unlocked during the call, so Post, Stuck and a timed-out Run get the lock while it
            // blocks.
            hold.unlock();
            call();
            // Whatever the call captured goes before anyone hears it ended.
            call = nullptr;
            hold.lock();
            ++ended;
            if (late && ended >= late) late = 0;
            changed.notify_all();
        }
    }
};

TMediaThread::TMediaThread() : shared_(std::make_shared<Shared>()) {
    std::thread([shared = shared_] { shared->Serve(); }).detach();
}

TMediaThread::~TMediaThread() {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->released = true;
    shared_->changed.notify_all();
}

void TMediaThread::Post(std::function<void()> call) {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->calls.push_back(std::move(call));
    ++shared_->queued;
    shared_->changed.notify_all();
}

bool TMediaThread::Run(std::function<void()> call, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->calls.push_back(std::move(call));
    const std::uint64_t ticket = ++shared_->queued;
    shared_->changed.notify_all();
    // Calls end in ticket order, so a count is enough: ticket 3 is done once ended reaches 3.
    if (shared_->changed.wait_for(hold, bound, [&] { return shared_->ended >= ticket; }))
        return true;
    if (!shared_->late) shared_->late = ticket;
    return false;
}

bool TMediaThread::Stuck() const {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->late != 0;
}

bool RunDetached(std::function<void()> call, std::chrono::milliseconds bound) {
    // The temporary lives until Run returns; its destructor then releases the thread.
    return TMediaThread().Run(std::move(call), bound);
}
