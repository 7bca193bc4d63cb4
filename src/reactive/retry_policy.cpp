/*
 * Decides from a failure's type and the retry index whether to try again, and how long to wait
 * first.
 */
#include "reactive/retry_policy.h"

#include "foundation/core/record_format_exception.h"

#include <any>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <variant>

namespace kivelo {

std::chrono::milliseconds RetryPolicy::delayBeforeRetry(int retryIndex) const {
    auto delay = _initialDelay;
    // Stopping once the cap is reached keeps a large index from overflowing. With 200 ms and a
    // 1000 ms cap, index 3 goes through 400 and 800 to 1600, which min cuts to 1000.
    for (int i = 0; i < retryIndex && delay < _maxDelay; ++i) {
        delay *= 2;
    }
    return std::min(delay, _maxDelay);
}

bool RetryPolicy::isProgrammingError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const RecordFormatException &) {
        return true;
    } catch (const std::logic_error &) {
        return true;
    } catch (const std::bad_cast &) {
        return true;
    } catch (const std::bad_variant_access &) {
        return true;
    } catch (const std::bad_optional_access &) {
        return true;
    } catch (...) {
        return false;
    }
}

bool RetryPolicy::shouldRetry(const std::exception_ptr &error, int retryIndex) const {
    // The null check must come first, since isProgrammingError rethrows the pointer and needs a
    // real exception in it.
    return error && retryIndex < _maxRetries && !isProgrammingError(error);
}

} // namespace kivelo
