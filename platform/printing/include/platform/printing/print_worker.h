#pragma once

// The one thread that talks to the print server and writes print files. A
// print server can stop answering for minutes (libcups waits 60 s per
// request, and longer once a request timed out on the same connection), so
// nothing that may reach it runs on the UI thread: the UI hands a call over
// and goes on dispatching events until the call ends or its bound passes.
// The worker is never joined: a call stuck in the print server must not
// keep the process from ending.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/core/types.h"

class QEventLoop;

// One piece of work for the worker and the UI's wait for it.
class TPrintCall {
  public:
    enum State { Queued, Running, Committing, Done, Abandoned };

    explicit TPrintCall(std::function<void(TPrintCall&)> work) : work_(std::move(work)) {}

    // Worker side, just before the step that cannot be taken back (letting
    // a held job print): true when the UI still waits, and from then on it
    // no longer gives the call up. False: the UI has given up, undo.
    bool Commit();
    // Worker side: the work failed with this message.
    void Fail(const String& message);

    State Current() const { return state_.load(); }

  private:
    friend class TPrintWorker;
    friend bool AwaitPrintCall(const std::shared_ptr<TPrintCall>&, int, const String&,
                               const String&);

    std::function<void(TPrintCall&)> work_;
    std::atomic<State> state_{Queued};
    std::mutex mutex_;
    String error_;
    // The UI's wait, touched on the UI thread only.
    QEventLoop* loop_ = nullptr;
};

// Hands `work` to the worker and dispatches events until it ends or `boundMs`
// pass. Returns true when the work ended; throws Exception with its message
// when it failed. When the bound passes first the work is abandoned (it
// learns so at Commit()) and Exception carries `abandoned`, or `committed`
// when the work had already taken its last step. Returns false, abandoning
// the work, when the application's event loop was told to quit meanwhile:
// the program is ending and no one is left to tell.
bool AwaitPrintCall(const std::shared_ptr<TPrintCall>& call, int boundMs, const String& abandoned,
                    const String& committed);
