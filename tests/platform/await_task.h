#pragma once

// Runs a coroutine to its end from a test, in a nested event loop, and hands back its result or
// rethrows its exception (QCoro::waitFor would wait forever for a task that throws).

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kivelo::test {

template<typename T>
struct AwaitState {
    QEventLoop loop;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, AwaitState<T>* state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            state->result = co_await task;
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

template<typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds{60}) {
    AwaitState<T> state;
    runToEnd(std::move(task), &state);
    if (!state.done) {
        QTimer::singleShot(timeout, &state.loop, [&state] { state.loop.quit(); });
        state.loop.exec();
    }
    if (!state.done) {
        throw std::runtime_error("the coroutine did not finish in time");
    }
    if (state.error) {
        std::rethrow_exception(state.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*state.result);
    }
}

}  // namespace kivelo::test
