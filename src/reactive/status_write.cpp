/*
 * Runs a write as a coroutine and passes its status to a callback before and after.
 */
#include "reactive/status_write.h"

#include "reactive/object_guard.h"

#include <exception>
#include <utility>

namespace kivelo {

QCoro::Task<bool> statusWrite(const QObject *self, std::function<void(AsyncStatus)> store,
                              std::function<QCoro::Task<void>()> work) {
    // Set up before the first suspension, so that after the await it can tell whether `self` was
    // destroyed meanwhile.
    ObjectGuard guard(self);
    store(AsyncStatus::loading());
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (guard) store(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    co_return !failure;
}

} // namespace kivelo
