#pragma once

#include "foundation/core/worker_threads.h"

#include <QCoroTask>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kivelo {

// Runs `work` on the client's worker threads and resumes the caller on its own thread once it has run:
// for work on thousands of records that would keep the window from painting. `work` must touch
// nothing the caller's thread uses meanwhile; what it holds is let go on the worker too.
QCoro::Task<void> runElsewhere(std::function<void()> work);

// Lets go of `value` on the worker threads: the last references to thousands of records take
// longer to free than the window may wait. Its parts must be shared with nothing the caller's
// thread changes meanwhile (implicitly shared values count atomically, so any thread may let go).
template<typename Value>
void releaseElsewhere(Value value) {
    workerThreads()->start([value = std::move(value)]() mutable {
        [[maybe_unused]] const Value gone = std::move(value);
    });
}

// The same for work with a value: the value, or what `work` threw, comes back to the caller.
template<typename Work>
auto computeElsewhere(Work work) -> QCoro::Task<std::invoke_result_t<Work &>> {
    using Result = std::invoke_result_t<Work &>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    co_await runElsewhere([outcome, work = std::move(work)]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    });
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    co_return std::move(*outcome->value);
}

} // namespace kivelo
