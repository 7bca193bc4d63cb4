#pragma once

#include "reactive/retry_policy.h"

#include <QString>

#include <optional>

namespace kivelo {

// How a provider's values live in the container.
struct ProviderOptions {
    // Kept alive for the container's life; otherwise disposed once nothing watches it.
    bool keepAlive = false;
    // Asynchronous values only: how a failed computation is retried; unset uses the container's
    // default policy.
    std::optional<RetryPolicy> retry = std::nullopt;
    // For log lines.
    QString name = QString();
};

} // namespace kivelo
