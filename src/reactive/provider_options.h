#pragma once

#include "reactive/retry_policy.h"

#include <QString>

#include <optional>

namespace kivelo {

// How a provider's values live in the container.
struct ProviderOptions {
    // Kept alive for the container's life; otherwise disposed once nothing watches it.
    bool keepAlive = false;
    // Outlives the household: kept when another household is chosen or the account signs out
    // (the theme, analytics, stateless services). Everything else belongs to the household shown
    // and is dropped then (ProviderContainer::forgetHouseholdValues).
    bool appWide = false;
    // Asynchronous values only: how a failed computation is retried; unset uses the container's
    // default policy.
    std::optional<RetryPolicy> retry = std::nullopt;
    // For log lines.
    QString name = QString();
};

} // namespace kivelo
