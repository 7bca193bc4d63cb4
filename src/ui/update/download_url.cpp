/*
 * Trims the text and returns it as a URL only when it is valid https with a host.
 */
#include "ui/update/download_url.h"

namespace kivelo {

std::optional<QUrl> DownloadUrl::parse(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Strict mode rejects malformed text that the tolerant default would repair.
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return std::nullopt;
    return url;
}

}  // namespace kivelo
