#pragma once

#include "data/latest_version_info.h"

#include <QByteArray>

#include <optional>

namespace kivelo {

// Reads the release feed (an RSS document in the appcast format) and finds the newest Windows
// build: the first `item`, in document order, whose first `enclosure` child is for "windows" and
// which has both a version and a download URL. A document that is not well-formed XML gives
// nothing, even when a usable item came before the fault.
class ReleaseFeedReader
{
public:
    static std::optional<LatestVersionInfo> latestWindowsVersion(const QByteArray& document);
};

}  // namespace kivelo
