#pragma once

#include "data/latest_version_info.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivelo {

// One release in the feed for one system: the `item`'s version and what its first `enclosure`
// says. Attributes the feed leaves out are empty.
struct ReleaseFeedItem
{
    QString version;
    QString url;
    QString length;     // the enclosure's declared size in bytes, as written
    QString signature;  // the enclosure's `sparkle:edSignature`, as written

    friend bool operator==(const ReleaseFeedItem&, const ReleaseFeedItem&) = default;
};

// Reads the release feed (an RSS document in the appcast format) and finds the newest build for a
// system: the first `item`, in document order of start tags, whose first `enclosure` child is for
// that system and which has both a version and a download URL. A document that is not well-formed
// XML, or nests elements deeper than kMaxDepth, gives nothing, even when a usable item came before
// the fault.
class ReleaseFeedReader
{
public:
    // Far beyond any real feed (rss > channel > item > enclosure); deeper documents are refused.
    static constexpr int kMaxDepth = 64;

    static std::optional<ReleaseFeedItem> latestItem(const QByteArray& document, const QString& os);
    static std::optional<LatestVersionInfo> latestWindowsVersion(const QByteArray& document);
};

}  // namespace kivelo
