#pragma once

#include "foundation/core/exception.h"

#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace kivelo {

// The state of an asynchronous value: loading, data or an error carrying the exception.
//
// A value that loads again keeps what it had and says why it loads:
// - isRefreshing(): the value itself was invalidated, refreshed or retried; screens keep showing the
//   previous data (or error) until the new result arrives;
// - isReloading(): an input it watches changed; screens show the loading view, since the previous
//   data belongs to other inputs.
// when() renders by exactly these rules. An error that follows data keeps that data readable through
// valueOrNull(), but hasError() wins in when().
template<typename T>
class AsyncValue {
public:
    using ValueType = T;

    AsyncValue() = default; // loading, nothing before

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v._value = std::move(value);
        v._loading = false;
        return v;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue v;
        v._error = std::move(error);
        v._loading = false;
        return v;
    }
    // For values without data (a write's status): the done state.
    static AsyncValue done() requires std::is_same_v<T, std::monostate> { return data(std::monostate{}); }

    // Loading again, keeping the previous data and error.
    AsyncValue toLoading(bool refreshing) const {
        AsyncValue v = *this;
        v._loading = true;
        v._refreshing = refreshing && (hasValue() || hasError());
        return v;
    }
    // The error of a new attempt, keeping the previous data.
    AsyncValue withError(std::exception_ptr error) const {
        AsyncValue v = *this;
        v._error = std::move(error);
        v._loading = false;
        v._refreshing = false;
        return v;
    }

    bool isLoading() const { return _loading; }
    bool hasValue() const { return _value.has_value(); }
    bool hasError() const { return _error != nullptr; }
    bool isRefreshing() const { return _loading && _refreshing; }
    bool isReloading() const { return _loading && !_refreshing && (hasValue() || hasError()); }

    // The data. Without data it throws: the error when there is one, otherwise an Exception.
    const T &value() const {
        if (!_value) {
            if (_error) {
                std::rethrow_exception(_error);
            }
            throw Exception(QStringLiteral("The value has not loaded yet"));
        }
        return *_value;
    }
    const T *valueOrNull() const { return _value ? &*_value : nullptr; }
    std::exception_ptr error() const { return _error; }
    // The error's text form ("Exception: ..." for ours), empty without an error.
    QString errorText() const { return Exception::textOf(_error); }

    // Renders the value: loading(), error(std::exception_ptr) or data(const T &).
    template<typename Data, typename Error, typename Loading>
    auto when(Data &&data, Error &&error, Loading &&loading) const {
        if (_loading && !_refreshing) {
            return loading();
        }
        if (hasError()) {
            return error(_error);
        }
        if (hasValue()) {
            return data(*_value);
        }
        return loading();
    }

    bool operator==(const AsyncValue &other) const {
        if (_loading != other._loading || _refreshing != other._refreshing || _error != other._error ||
            hasValue() != other.hasValue()) {
            return false;
        }
        if (!hasValue()) {
            return true;
        }
        if constexpr (std::equality_comparable<T>) {
            return *_value == *other._value;
        } else {
            return false;
        }
    }

private:
    std::optional<T> _value;
    std::exception_ptr _error;
    bool _loading = true;
    bool _refreshing = false;
};

// The state of a write without result: loading, done, or an error carrying the exception.
using AsyncStatus = AsyncValue<std::monostate>;

} // namespace kivelo
