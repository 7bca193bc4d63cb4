#pragma once

#include <QJsonObject>
#include <QString>

namespace kivelo {

// Readers of one album image row as the backend returns it (`album_images` with its embedded
// `app_images` and `albums`, plus the client's `is_from_child_album` and `album_title`). Rows stay
// JSON objects: the screens read a handful of keys and the data source adds two.
namespace AlbumMediaRow {

// The row's id, or empty text when it has none (such rows are never shown).
QString id(const QJsonObject &row);
// The stored image's id, or empty text without the embedded image.
QString imageId(const QJsonObject &row);
QJsonObject image(const QJsonObject &row);
// True when the stored image's MIME type begins with "video/"; no image or type: a picture.
bool isVideo(const QJsonObject &row);
bool isFromChildAlbum(const QJsonObject &row);
QString albumTitle(const QJsonObject &row);
// The file name a download offers by default: the last segment of the stored key (or path), reduced
// to characters that cannot leave the chosen folder or name a device; `fallback` when none is left.
// Without an extension, ".mp4" for a video and ".jpg" for a picture is added.
QString downloadFileName(const QJsonObject &row, const QString &fallback);

} // namespace AlbumMediaRow

} // namespace kivelo
