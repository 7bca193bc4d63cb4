/*
 * Finds a MIME type by looking up a file name's last extension in a fixed table, and cuts the
 * subtype out of a MIME type. Both are plain text operations, so the file need not exist. The R2
 * upload takes its declared content type and its video flag from this lookup, so a changed entry
 * changes what the worker is told.
 */
#include "data/service/mime_type_lookup.h"

#include <QFileInfo>
#include <QHash>

namespace kivelo {

namespace {

// Built on first use and only read afterwards; the language makes that first initialisation
// thread-safe. Keys must be lower case, because forPath lowers the extension before searching and
// a key with a capital would never match.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> types{
        // pictures
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpe"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heif")},
        {QStringLiteral("avif"), QStringLiteral("image/avif")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("ico"), QStringLiteral("image/x-icon")},
        // videos
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("m4v"), QStringLiteral("video/x-m4v")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("qt"), QStringLiteral("video/quicktime")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},
        {QStringLiteral("avi"), QStringLiteral("video/x-msvideo")},
        {QStringLiteral("mkv"), QStringLiteral("video/x-matroska")},
        {QStringLiteral("wmv"), QStringLiteral("video/x-ms-wmv")},
        {QStringLiteral("mpeg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("mpg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("3gp"), QStringLiteral("video/3gpp")},
        // sound
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("aac"), QStringLiteral("audio/aac")},
        {QStringLiteral("wav"), QStringLiteral("audio/x-wav")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("flac"), QStringLiteral("audio/x-flac")},
        // documents
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
    };
    return types;
}

} // namespace

std::optional<QString> MimeTypeLookup::forPath(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // Only the last dot of the last path component counts: "a.tar.zip" gives "zip", while
    // "/my.dir/photo" has no extension. A name such as ".png" is looked up as "png", and "photo."
    // yields an empty extension, which the table does not hold.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return std::nullopt;
    }
    const auto it = table().constFind(name.mid(dot + 1).toLower());
    if (it == table().constEnd()) {
        return std::nullopt;
    }
    return *it;
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text comes back.
QString MimeTypeLookup::subtype(const QString& mimeType) {
    return mimeType.mid(mimeType.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace kivelo
