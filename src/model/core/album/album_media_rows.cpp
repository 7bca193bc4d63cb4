#include "model/core/album/album_media_rows.h"

#include "model/core/album/album_media_row.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <array>

namespace kivelo {

namespace {

// What the client reads of a row and of its stored image; nothing else is kept.
constexpr std::array<QLatin1StringView, 6> kRowKeys = {
    QLatin1StringView("id"),         QLatin1StringView("album_id"),           QLatin1StringView("image_id"),
    QLatin1StringView("created_at"), QLatin1StringView("is_from_child_album"), QLatin1StringView("album_title")};
constexpr std::array<QLatin1StringView, 7> kImageKeys = {
    QLatin1StringView("id"),           QLatin1StringView("mime_type"),        QLatin1StringView("file_path"),
    QLatin1StringView("storage_provider"), QLatin1StringView("storage_bucket"), QLatin1StringView("r2_object_key"),
    QLatin1StringView("thumbnail_r2_object_key")};

template <std::size_t N>
QJsonObject kept(const QJsonObject &object, const std::array<QLatin1StringView, N> &keys) {
    QJsonObject out;
    for (const QLatin1StringView key : keys) {
        const auto found = object.constFind(key);
        if (found != object.constEnd()) out.insert(key, found.value());
    }
    return out;
}

} // namespace

AlbumMediaRows AlbumMediaRows::from(const QJsonArray &rows) {
    AlbumMediaRows out;
    for (const QJsonValue &row : rows) out.append(row.toObject());
    return out;
}

QJsonObject AlbumMediaRows::at(qsizetype index) const { return QJsonDocument::fromJson(_rows.at(index)).object(); }

void AlbumMediaRows::append(const QJsonObject &row) {
    QJsonObject compact = kept(row, kRowKeys);
    const QJsonValue image = row.value(QLatin1StringView("app_images"));
    if (image.isObject()) compact.insert(QLatin1StringView("app_images"), kept(image.toObject(), kImageKeys));
    QByteArray text = QJsonDocument(compact).toJson(QJsonDocument::Compact);
    text.squeeze();
    _ids.append(AlbumMediaRow::id(row));
    _rows.append(std::move(text));
}

void AlbumMediaRows::append(const AlbumMediaRows &rows) {
    _ids.append(rows._ids);
    _rows.append(rows._rows);
}

void AlbumMediaRows::removeId(const QString &id) {
    for (qsizetype i = _ids.size() - 1; i >= 0; --i) {
        if (_ids.at(i) == id) {
            _ids.removeAt(i);
            _rows.removeAt(i);
        }
    }
}

} // namespace kivelo
