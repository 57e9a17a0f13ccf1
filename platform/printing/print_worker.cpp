#include "platform/printing/print_worker.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <exception>
#include <thread>

class TPrintWorker {
  public:
    // Made on the UI thread at the first call, and never destroyed: its
    // thread may be stuck in the print server when the program ends.
    static TPrintWorker& Instance() {
        static auto* worker = new TPrintWorker;
        return *worker;
    }

    void Post(std::shared_ptr<TPrintCall> call) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(call));
        }
        wake_.notify_one();
    }

  private:
    TPrintWorker() {
        ui_ = new QObject;
        std::thread([this] { Run(); }).detach();
    }

    void Run() {
        for (;;) {
            std::shared_ptr<TPrintCall> call;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                call = std::move(queue_.front());
                queue_.pop_front();
            }
            auto queued = TPrintCall::Queued;
            // A call the UI gave up on while it waited in the queue is not
            // started at all.
            if (call->state_.compare_exchange_strong(queued, TPrintCall::Running)) {
                try {
                    call->work_(*call);
                } catch (const std::exception& e) {
                    call->Fail(e.what());
                }
                auto running = TPrintCall::Running;
                if (!call->state_.compare_exchange_strong(running, TPrintCall::Done)) {
                    auto committing = TPrintCall::Committing;
                    call->state_.compare_exchange_strong(committing, TPrintCall::Done);
                }
                QMetaObject::invokeMethod(
                    ui_,
                    [call] {
                        if (call->loop_) call->loop_->quit();
                    },
                    Qt::QueuedConnection);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<TPrintCall>> queue_;
    // Lives on the UI thread; the worker wakes the UI's wait through it.
    QObject* ui_;
};

bool TPrintCall::Commit() {
    auto running = Running;
    return state_.compare_exchange_strong(running, Committing);
}

void TPrintCall::Fail(const String& message) {
    std::lock_guard lock(mutex_);
    if (error_.empty()) error_ = message;
}

bool AwaitPrintCall(const std::shared_ptr<TPrintCall>& call, int boundMs, const String& abandoned,
                    const String& committed) {
    TPrintWorker::Instance().Post(call);
    QEventLoop loop;
    bool late = false;
    QTimer bound;
    bound.setSingleShot(true);
    // A coarse timer may fire up to 5% early.
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        late = true;
        loop.quit();
    });
    bound.start(boundMs);
    call->loop_ = &loop;
    // The worker's wake-up is queued, so a call that ends before the loop
    // starts still ends it.
    if (call->Current() != TPrintCall::Done) loop.exec();
    call->loop_ = nullptr;

    auto state = call->Current();
    if (state != TPrintCall::Done) {
        // Given up, whether for the bound or for the application quitting:
        // the work must not take effect later.
        for (auto from : {TPrintCall::Queued, TPrintCall::Running}) {
            auto expected = from;
            if (call->state_.compare_exchange_strong(expected, TPrintCall::Abandoned)) break;
        }
        state = call->Current();
    }
    if (state == TPrintCall::Done) {
        std::lock_guard lock(call->mutex_);
        if (!call->error_.empty()) throw Exception(call->error_);
        return true;
    }
    if (!late) return false;
    throw Exception(state == TPrintCall::Committing ? committed : abandoned);
}
