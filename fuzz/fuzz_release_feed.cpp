// The release feed as downloaded: whoever controls the feed's host (or the network on the way)
// writes it.
#include "data/release_feed_reader.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    (void)kivelo::ReleaseFeedReader::latestWindowsVersion(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    return 0;
}
