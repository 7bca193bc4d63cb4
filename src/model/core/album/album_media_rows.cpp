#include "model/core/album/album_media_rows.h"

#include "model/core/album/album_media_row.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <iterator>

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

QJsonObject AlbumMediaRows::at(qsizetype index) const {
    return QJsonDocument::fromJson((*_store)[std::size_t(index)].text).object();
}

qsizetype AlbumMediaRows::indexOf(const QString &id) const {
    for (qsizetype i = 0; i < _size; ++i) {
        if (idAt(i) == id) return i;
    }
    return -1;
}

AlbumMediaRows::Store &AlbumMediaRows::appendable() {
    // Another copy appended past this one's end: these rows go on in a store of their own.
    if (!_store || _store->size() != std::size_t(_size)) {
        auto own = std::make_shared<Store>();
        if (_store) own->assign(_store->begin(), _store->begin() + _size);
        _store = std::move(own);
    }
    return *_store;
}

void AlbumMediaRows::append(const QJsonObject &row) {
    QJsonObject compact = kept(row, kRowKeys);
    const QJsonValue image = row.value(QLatin1StringView("app_images"));
    if (image.isObject()) compact.insert(QLatin1StringView("app_images"), kept(image.toObject(), kImageKeys));
    QByteArray text = QJsonDocument(compact).toJson(QJsonDocument::Compact);
    text.squeeze();
    appendable().push_back({AlbumMediaRow::id(row), std::move(text)});
    ++_size;
}

void AlbumMediaRows::append(const AlbumMediaRows &rows) {
    if (rows.isEmpty()) return;
    // Taken before growing: `rows` may share this store, whose iterators a growth invalidates.
    const std::shared_ptr<Store> from = rows._store;
    Store &to = appendable();
    if (from.get() == &to) {
        const Store copy(from->begin(), from->begin() + rows._size);
        to.insert(to.end(), copy.begin(), copy.end());
    } else {
        to.insert(to.end(), from->begin(), from->begin() + rows._size);
    }
    _size += rows._size;
}

void AlbumMediaRows::removeId(const QString &id) {
    if (indexOf(id) < 0) return;
    auto own = std::make_shared<Store>();
    std::copy_if(_store->begin(), _store->begin() + _size, std::back_inserter(*own),
                 [&id](const Row &row) { return row.id != id; });
    _size = qsizetype(own->size());
    _store = std::move(own);
}

bool AlbumMediaRows::operator==(const AlbumMediaRows &other) const {
    if (_size != other._size) return false;
    if (_size == 0 || _store == other._store) return true;
    return std::equal(_store->begin(), _store->begin() + _size, other._store->begin());
}

} // namespace kivelo
