#pragma once

#include <QString>

#include <optional>

namespace kivelo {

enum class VersionCheckResult { upToDate, recommendedUpdate, forceUpdate };

// "VersionCheckResult.upToDate" and so on.
QString toString(VersionCheckResult result);

// The outcome of the start-up version check: what to do, the version to show the user and where
// to download it.
struct VersionCheckInfo
{
    VersionCheckResult result = VersionCheckResult::upToDate;
    std::optional<QString> version;
    std::optional<QString> downloadUrl;

    static VersionCheckInfo upToDate() { return {}; }

    friend bool operator==(const VersionCheckInfo&, const VersionCheckInfo&) = default;
};

}  // namespace kivelo
