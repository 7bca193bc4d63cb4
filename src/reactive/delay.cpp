/*
 * Suspends a coroutine until either a clock call or the token's cancellation resumes it. Whichever
 * comes first disarms the other, since a coroutine may be resumed only once per suspension.
 */
#include "reactive/delay.h"

#include <coroutine>

namespace kivelo {

namespace {

class DelayAwaiter {
public:
    DelayAwaiter(std::chrono::milliseconds duration, CancelToken token, Clock &clock)
        : _duration(duration), _token(std::move(token)), _clock(clock) {}

    // A cancelled token never calls new callbacks, so it must be caught before suspending.
    bool await_ready() const noexcept { return _token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> waiting) {
        _call = _clock.callAfter(_duration, [this, waiting] {
            _elapsed = true;
            // Has to precede resume(), which may end the coroutine and destroy this awaiter.
            _token.removeCallback(_cancelId);
            waiting.resume();
        });
        _cancelId = _token.onCancel([this, waiting] {
            // Dropping the handle withdraws the clock call, and _elapsed stays false.
            _call.reset();
            waiting.resume();
        });
    }

    bool await_resume() const noexcept { return _elapsed; }

private:
    std::chrono::milliseconds _duration;
    CancelToken _token;
    Clock &_clock;
    std::unique_ptr<PendingCall> _call;
    int _cancelId = 0;
    bool _elapsed = false;
};

} // namespace

QCoro::Task<bool> delay(std::chrono::milliseconds duration, CancelToken token, Clock &clock) {
    co_return co_await DelayAwaiter(duration, std::move(token), clock);
}

} // namespace kivelo
