#include "model/core/album/album_media_rows.h"

#include "model/core/album/album_media_row.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cstring>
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

// The blocks the texts are packed into: a list's first block is small (a page of 30 rows takes
// about 20 KiB, a preview's list a few rows), later ones as large as what the list holds, up to a
// size the allocator still serves from its heap rather than mapping each block apart.
constexpr qsizetype kFirstBlockBytes = 4 * 1024;
constexpr qsizetype kLargestBlockBytes = 64 * 1024;

} // namespace

AlbumMediaRows AlbumMediaRows::from(const QJsonArray &rows) {
    AlbumMediaRows out;
    for (const QJsonValue &row : rows) out.append(row.toObject());
    return out;
}

QJsonObject AlbumMediaRows::at(qsizetype index) const {
    const Row &row = _store->rows[std::size_t(index)];
    // Parsed into objects of their own: nothing read back points into the block.
    return QJsonDocument::fromJson(QByteArray::fromRawData(row.text, row.length)).object();
}

qsizetype AlbumMediaRows::indexOf(const QString &id) const {
    for (qsizetype i = 0; i < _size; ++i) {
        if (idAt(i) == id) return i;
    }
    return -1;
}

AlbumMediaRows::Store &AlbumMediaRows::appendable() {
    // Another copy appended past this one's end: these rows go on in a store of their own, which
    // shares the texts already held and packs its new ones into a block of its own.
    if (!_store || _store->rows.size() != std::size_t(_size)) {
        auto own = std::make_shared<Store>();
        if (_store) {
            own->rows.assign(_store->rows.begin(), _store->rows.begin() + _size);
            own->blocks = _store->blocks;
        }
        _store = std::move(own);
    }
    return *_store;
}

const char *AlbumMediaRows::keep(Store &store, const char *text, qsizetype length) {
    if (!store.lastIsOwn || store.blocks.back()->capacity - store.used < length) {
        qsizetype held = 0;
        for (const auto &block : store.blocks) held += block->capacity;
        auto block = std::make_shared<Block>();
        block->capacity = std::max(length, std::clamp(held, kFirstBlockBytes, kLargestBlockBytes));
        block->bytes = std::make_unique_for_overwrite<char[]>(std::size_t(block->capacity));
        store.blocks.push_back(std::move(block));
        store.used = 0;
        store.lastIsOwn = true;
    }
    char *at = store.blocks.back()->bytes.get() + store.used;
    std::memcpy(at, text, std::size_t(length));
    store.used += length;
    return at;
}

void AlbumMediaRows::append(const QJsonObject &row) {
    QJsonObject compact = kept(row, kRowKeys);
    const QJsonValue image = row.value(QLatin1StringView("app_images"));
    if (image.isObject()) compact.insert(QLatin1StringView("app_images"), kept(image.toObject(), kImageKeys));
    const QByteArray text = QJsonDocument(compact).toJson(QJsonDocument::Compact);
    Store &store = appendable();
    store.rows.push_back({AlbumMediaRow::id(row), keep(store, text.constData(), text.size()), text.size()});
    ++_size;
}

void AlbumMediaRows::append(const AlbumMediaRows &rows) {
    if (rows.isEmpty()) return;
    // Taken before growing: `rows` may share this store, whose iterators a growth invalidates.
    const std::shared_ptr<Store> from = rows._store;
    Store &to = appendable();
    if (from.get() == &to) {
        // Grown by itself: the same texts, in blocks it holds already.
        const std::deque<Row> copy(from->rows.begin(), from->rows.begin() + rows._size);
        to.rows.insert(to.rows.end(), copy.begin(), copy.end());
    } else {
        for (auto row = from->rows.cbegin(); row != from->rows.cbegin() + rows._size; ++row) {
            // A deep copy of the id: a shared one keeps its block where the other list made it.
            to.rows.push_back({QString(row->id.constData(), row->id.size()), keep(to, row->text, row->length),
                               row->length});
        }
    }
    _size += rows._size;
}

void AlbumMediaRows::removeId(const QString &id) {
    if (indexOf(id) < 0) return;
    auto own = std::make_shared<Store>();
    std::copy_if(_store->rows.begin(), _store->rows.begin() + _size, std::back_inserter(own->rows),
                 [&id](const Row &row) { return row.id != id; });
    own->blocks = _store->blocks;
    _size = qsizetype(own->rows.size());
    _store = std::move(own);
}

bool AlbumMediaRows::operator==(const AlbumMediaRows &other) const {
    if (_size != other._size) return false;
    if (_size == 0 || _store == other._store) return true;
    return std::equal(_store->rows.begin(), _store->rows.begin() + _size, other._store->rows.begin(),
                      [](const Row &a, const Row &b) { return a.id == b.id && textOf(a) == textOf(b); });
}

qsizetype AlbumMediaRows::textBlockBytes() const {
    qsizetype bytes = 0;
    if (_store) {
        for (const auto &block : _store->blocks) bytes += block->capacity;
    }
    return bytes;
}

qsizetype AlbumMediaRows::textBlockCount() const { return _store ? qsizetype(_store->blocks.size()) : 0; }

} // namespace kivelo
