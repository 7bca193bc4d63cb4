#pragma once

#include <QString>

namespace kivelo {

// The newest Windows build the operators name: its version and where to download it. Either text
// may be empty when the source did not say.
struct LatestVersionInfo
{
    QString version;
    QString downloadUrl;

    friend bool operator==(const LatestVersionInfo&, const LatestVersionInfo&) = default;
};

}  // namespace kivelo
