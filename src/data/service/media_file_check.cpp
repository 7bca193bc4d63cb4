#include "data/service/media_file_check.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

namespace kivelo {

using namespace Qt::StringLiterals;

std::optional<QString> MediaFileCheck::problem(const QString &path, Accept accept) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.isFile() || !info.isReadable()) return u"%1: File does not exist or cannot be read"_s.arg(name);
    const bool videos = accept == Accept::picturesAndVideos;
    const QString refused = videos ? u"%1: Not a picture or video"_s.arg(name) : u"%1: Not a picture"_s.arg(name);
    if (info.size() == 0) return refused;
    // By content only: the extension would answer for whatever the name claims.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QString mime = type.name();
    if (mime.startsWith(u"image/"_s)) {
        // A format this build cannot decode (HEIC without its plugin) is taken on its signature;
        // one it can decode must decode.
        if (!QImageReader::supportedMimeTypes().contains(mime.toLatin1())) return std::nullopt;
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        if (reader.canRead() && !reader.size().isEmpty()) return std::nullopt;
        return refused;
    }
    if (videos && mime.startsWith(u"video/"_s)) return std::nullopt;
    return refused;
}

} // namespace kivelo
