#include "data/release_feed_reader.h"

#include <QXmlStreamReader>

#include <vector>

namespace kivelo {

namespace {

// What the reader keeps of one open element. The document is read in a single pass without
// recursion; only the text of an item's first `version` child is kept, so memory stays bounded by
// the depth cap and the size of that text.
struct OpenElement
{
    bool isItem = false;
    qint64 order = 0;  // position of the start tag among all start tags
    bool hasEnclosure = false;
    QXmlStreamAttributes enclosure;
    bool hasVersion = false;
    QString versionText;
    // Set on the first `version` child of an item: the index of that item on the stack.
    std::ptrdiff_t collectsVersionFor = -1;
};

}  // namespace

std::optional<ReleaseFeedItem> ReleaseFeedReader::latestItem(const QByteArray& document, const QString& os)
{
    const QString osAttribute = QStringLiteral("sparkle:os");
    const QString urlAttribute = QStringLiteral("url");
    QXmlStreamReader xml(document);
    std::vector<OpenElement> open;
    open.reserve(kMaxDepth);
    std::optional<ReleaseFeedItem> best;
    qint64 bestOrder = 0;
    qint64 starts = 0;
    // Indices of the open elements whose text is kept.
    std::vector<std::size_t> collecting;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= std::size_t(kMaxDepth))
                return std::nullopt;
            OpenElement element;
            element.order = starts++;
            element.isItem = xml.qualifiedName() == u"item";
            if (!open.empty() && open.back().isItem) {
                OpenElement& parent = open.back();
                if (!parent.hasEnclosure && xml.qualifiedName() == u"enclosure") {
                    parent.hasEnclosure = true;
                    parent.enclosure = xml.attributes();
                } else if (!parent.hasVersion && xml.name() == u"version") {
                    parent.hasVersion = true;
                    element.collectsVersionFor = std::ptrdiff_t(open.size() - 1);
                    collecting.push_back(open.size());
                }
            }
            open.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (open.empty())
                break;
            OpenElement element = std::move(open.back());
            open.pop_back();
            if (element.collectsVersionFor >= 0) {
                collecting.pop_back();
                open[std::size_t(element.collectsVersionFor)].versionText = std::move(element.versionText);
            }
            // Items close inner first, so the winner is the qualifying item that started first.
            if (element.isItem && element.hasEnclosure && element.hasVersion
                && element.enclosure.hasAttribute(osAttribute) && element.enclosure.value(osAttribute) == os
                && element.enclosure.hasAttribute(urlAttribute) && (!best || element.order < bestOrder)) {
                best = ReleaseFeedItem{element.versionText, element.enclosure.value(urlAttribute).toString(),
                                       element.enclosure.value(QStringLiteral("length")).toString(),
                                       element.enclosure.value(QStringLiteral("sparkle:edSignature")).toString()};
                bestOrder = element.order;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            for (std::size_t index : collecting)
                open[index].versionText += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return best;
}

std::optional<LatestVersionInfo> ReleaseFeedReader::latestWindowsVersion(const QByteArray& document)
{
    const auto item = latestItem(document, QStringLiteral("windows"));
    if (!item)
        return std::nullopt;
    return LatestVersionInfo{item->version, item->url};
}

}  // namespace kivelo
