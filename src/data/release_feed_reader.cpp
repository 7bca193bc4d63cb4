#include "data/release_feed_reader.h"

#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace kivelo {

namespace {

// The little of each element the reader needs. The feed is small, so it is read whole before
// the items are looked at; a syntax error anywhere then rejects the document as a whole.
struct FeedElement
{
    QString qualifiedName;
    QString localName;
    QXmlStreamAttributes attributes;
    // All text and character data inside the element, nested elements included.
    QString text;
    std::vector<std::unique_ptr<FeedElement>> children;

    const FeedElement* firstChild(bool (*matches)(const FeedElement&)) const
    {
        for (const auto& child : children) {
            if (matches(*child))
                return child.get();
        }
        return nullptr;
    }
};

std::optional<LatestVersionInfo> fromItem(const FeedElement& item)
{
    const FeedElement* enclosure =
        item.firstChild([](const FeedElement& e) { return e.qualifiedName == u"enclosure"; });
    if (enclosure == nullptr || !enclosure->attributes.hasAttribute(QStringLiteral("sparkle:os"))
        || enclosure->attributes.value(QStringLiteral("sparkle:os")) != u"windows")
        return std::nullopt;
    const FeedElement* version =
        item.firstChild([](const FeedElement& e) { return e.localName == u"version"; });
    if (version == nullptr || !enclosure->attributes.hasAttribute(QStringLiteral("url")))
        return std::nullopt;
    return LatestVersionInfo{version->text, enclosure->attributes.value(QStringLiteral("url")).toString()};
}

std::optional<LatestVersionInfo> search(const FeedElement& element)
{
    if (element.qualifiedName == u"item") {
        if (auto found = fromItem(element))
            return found;
    }
    for (const auto& child : element.children) {
        if (auto found = search(*child))
            return found;
    }
    return std::nullopt;
}

}  // namespace

std::optional<LatestVersionInfo> ReleaseFeedReader::latestWindowsVersion(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    FeedElement root;
    std::vector<FeedElement*> open{&root};
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto element = std::make_unique<FeedElement>();
            element->qualifiedName = xml.qualifiedName().toString();
            element->localName = xml.name().toString();
            element->attributes = xml.attributes();
            FeedElement* raw = element.get();
            open.back()->children.push_back(std::move(element));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open.size() > 1)
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            for (std::size_t i = 1; i < open.size(); ++i)
                open[i]->text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return search(root);
}

}  // namespace kivelo
