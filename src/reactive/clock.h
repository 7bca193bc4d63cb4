#pragma once

#include "reactive/pending_call.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kivelo {

// The source of waiting for the reactive layer: the retry delay of asynchronous values and the
// coroutine delay() use it, so tests can swap in a FakeClock and run timing without sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    // Runs `callback` once, on the UI thread, after `delay`, unless the returned handle is
    // destroyed first.
    virtual std::unique_ptr<PendingCall> callAfter(std::chrono::milliseconds delay, std::function<void()> callback) = 0;

    // The process's real clock (Qt timers).
    static Clock &system();
};

} // namespace kivelo
