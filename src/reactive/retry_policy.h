#pragma once

#include <chrono>
#include <exception>

namespace kivelo {

// How an asynchronous value retries a failed computation. The wait before retry n (0-based) is
// initialDelay * 2^n, capped at maxDelay. Programming errors are never retried: a row that does not
// fit its record (RecordFormatException), a failed cast, or any std::logic_error.
class RetryPolicy {
public:
    constexpr RetryPolicy(int maxRetries, std::chrono::milliseconds initialDelay, std::chrono::milliseconds maxDelay)
        : _maxRetries(maxRetries), _initialDelay(initialDelay), _maxDelay(maxDelay) {}

    // Up to 10 retries, after 200 ms, doubling to at most 6.4 s.
    static constexpr RetryPolicy standard() {
        return RetryPolicy(10, std::chrono::milliseconds(200), std::chrono::milliseconds(6400));
    }
    static constexpr RetryPolicy none() { return RetryPolicy(0, {}, {}); }

    int maxRetries() const { return _maxRetries; }
    std::chrono::milliseconds delayBeforeRetry(int retryIndex) const;
    // Whether retry number `retryIndex` (0-based) should follow this failure.
    bool shouldRetry(const std::exception_ptr &error, int retryIndex) const;
    static bool isProgrammingError(const std::exception_ptr &error);

    bool operator==(const RetryPolicy &) const = default;

private:
    int _maxRetries;
    std::chrono::milliseconds _initialDelay;
    std::chrono::milliseconds _maxDelay;
};

} // namespace kivelo
