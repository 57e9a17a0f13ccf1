#include "platform/media/media_thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Calls queued on any media thread and not yet ended.
std::atomic<long> callsUnderway{0};

// Threads kept for the next files. Each new thread costs the allocator an
// arena of its own that it keeps after the thread ends, so a reader who
// opens file after file would see the book grow; a thread whose owner let
// go and whose calls all ended waits here for the next owner instead.
constexpr std::size_t kIdleThreads = 3;
}  // namespace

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

    void Serve(const std::shared_ptr<Shared>& self);
};

namespace {
struct Pool {
    std::mutex lock;
    std::vector<std::shared_ptr<TMediaThread::Shared>> idle;
};
// Never destroyed: a thread may still come back to it while the process
// ends.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}
}  // namespace

void TMediaThread::Shared::Serve(const std::shared_ptr<Shared>& self) {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        changed.wait(hold, [this] { return released || !calls.empty(); });
        if (calls.empty()) {
            // Every call of the owner that let go has ended: nothing stuck
            // comes back to the pool.
            Pool& pool = ThePool();
            const std::lock_guard<std::mutex> pooled(pool.lock);
            if (pool.idle.size() >= kIdleThreads) return;
            queued = ended = late = 0;
            released = false;
            pool.idle.push_back(self);
            continue;
        }
        std::function<void()> call = std::move(calls.front());
        calls.pop_front();
        hold.unlock();
        call();
        // Whatever the call captured goes before anyone hears it ended.
        call = nullptr;
        --callsUnderway;
        hold.lock();
        ++ended;
        if (late && ended >= late) late = 0;
        changed.notify_all();
    }
}

TMediaThread::TMediaThread() {
    {
        Pool& pool = ThePool();
        const std::lock_guard<std::mutex> pooled(pool.lock);
        if (!pool.idle.empty()) {
            shared_ = std::move(pool.idle.back());
            pool.idle.pop_back();
            return;
        }
    }
    shared_ = std::make_shared<Shared>();
    std::thread([shared = shared_] { shared->Serve(shared); }).detach();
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
    ++callsUnderway;
    shared_->changed.notify_all();
}

bool TMediaThread::Run(std::function<void()> call, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->calls.push_back(std::move(call));
    ++callsUnderway;
    const std::uint64_t ticket = ++shared_->queued;
    shared_->changed.notify_all();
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

bool MediaThreadsIdle() {
    return callsUnderway == 0;
}

std::size_t IdleMediaThreads() {
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> pooled(pool.lock);
    return pool.idle.size();
}
