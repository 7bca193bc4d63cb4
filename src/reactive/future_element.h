#pragma once

#include "foundation/core/exception.h"
#include "reactive/async_value.h"
#include "reactive/clock.h"
#include "reactive/elsewhere.h"
#include "reactive/provider_container.h"
#include "reactive/provider_element.h"
#include "reactive/ref.h"
#include "reactive/retry_policy.h"

#include <QCoroTask>

#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kivelo {

// The live value of a FutureProvider: an AsyncValue<T> fed by a coroutine. Each build starts the
// coroutine afresh; a result that arrives after the value was rebuilt or disposed is dropped. A
// failure is retried by the provider's policy (see RetryPolicy), the wait coming from the
// container's clock; the error is on show meanwhile.
template<typename T>
class FutureElement final : public ProviderElement {
public:
    using Value = AsyncValue<T>;
    using Builder = std::function<QCoro::Task<T>(Ref)>;

    FutureElement(ProviderContainer &container, Builder builder, bool keepAlive, RetryPolicy retry, QString name)
        : ProviderElement(container, keepAlive, std::move(name)), _builder(std::move(builder)), _retry(retry) {}

    const AsyncValue<T> &value() const { return _state; }
    int retryCount() const { return _retries; }
    bool hasFailedRead() const override { return _settled && !isDirty() && _state.hasError() && !_state.isLoading(); }

    // The next settled result of the value behind `handle` (data, or its error thrown).
    static QCoro::Task<T> awaitResult(std::shared_ptr<ElementHandle> handle) {
        for (;;) {
            auto *element = static_cast<FutureElement *>(handle->element);
            if (!element) {
                throw Exception(QStringLiteral("The value was disposed before it loaded"));
            }
            element->ensureBuilt();
            if (element->_settled) {
                if (element->_state.hasError()) {
                    std::rethrow_exception(element->_state.error());
                }
                co_return element->_state.value();
            }
            co_await SettleAwaiter{element};
        }
    }

protected:
    void performBuild(bool refreshing) override {
        _retryCall.reset();
        const bool first = !_everBuilt;
        _everBuilt = true;
        _settled = false;
        const AsyncValue<T> before = _state;
        _state = first ? AsyncValue<T>::loading() : _state.toLoading(refreshing);
        const quint64 generation = this->generation();
        std::optional<QCoro::Task<T>> task;
        try {
            task.emplace(_builder(Ref(*this)));
        } catch (...) {
            complete(std::nullopt, std::current_exception());
            return;
        }
        run(handle(), generation, std::move(*task));
        // A computation that finished at once has told its result already.
        if (!first && this->generation() == generation && !_settled && !(before == _state)) {
            notifyListeners();
        }
    }

    void resetRetries() override {
        _retries = 0;
        _retryCall.reset();
    }

    void aboutToDispose() override {
        _retryCall.reset();
        wakeWaiters();
    }

private:
    struct SettleAwaiter {
        FutureElement *element;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { element->_waiters.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<void> run(std::shared_ptr<ElementHandle> handle, quint64 generation, QCoro::Task<T> task) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        auto *element = static_cast<FutureElement *>(handle->element);
        if (!element || element->generation() != generation) {
            co_return; // replaced or disposed meanwhile
        }
        element->complete(std::move(value), error);
    }

    void complete(std::optional<T> value, std::exception_ptr error) {
        _settled = true;
        if (error) {
            _state = _state.withError(error);
            if (_retry.shouldRetry(error, _retries)) {
                std::weak_ptr<ElementHandle> weak = handle();
                _retryCall = container().clock().callAfter(_retry.delayBeforeRetry(_retries), [weak] {
                    if (const auto h = weak.lock(); h && h->element) {
                        static_cast<FutureElement *>(h->element)->retryNow();
                    }
                });
            }
        } else {
            letGo(std::exchange(_state, AsyncValue<T>::data(std::move(*value))));
            _retries = 0;
        }
        notifyChanged();
        wakeWaiters();
    }

    // The value a reload replaced. A list of thousands of records is let go on a worker: freeing
    // 7,000 chores with their members took the window 30-100 ms, as the reload arrived.
    static void letGo(AsyncValue<T> replaced) {
        if constexpr (requires(const T &v) { { v.size() } -> std::convertible_to<qsizetype>; }) {
            const T *old = replaced.valueOrNull();
            if (old && qsizetype(old->size()) >= kLetGoElsewhereFrom) releaseElsewhere(std::move(replaced));
        }
    }

    static constexpr qsizetype kLetGoElsewhereFrom = 1000;

    void retryNow() {
        ++_retries;
        invalidateForRetry();
        container().flush();
    }

    void wakeWaiters() {
        auto waiters = std::move(_waiters);
        _waiters.clear();
        for (auto waiting : waiters) {
            waiting.resume();
        }
    }

    Builder _builder;
    RetryPolicy _retry;
    AsyncValue<T> _state;
    bool _everBuilt = false;
    bool _settled = false;
    int _retries = 0;
    std::unique_ptr<PendingCall> _retryCall;
    std::vector<std::coroutine_handle<>> _waiters;
};

} // namespace kivelo
