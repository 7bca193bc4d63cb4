#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace kivelo {

// The album image rows of an open album, held compactly: an album can hold tens of thousands of
// rows and all of them stay loaded while it is open. As JSON objects a row takes about 4 KB; here
// it is the compact JSON text of the keys the client reads of it (AlbumMediaRow's readers: the
// row's id, album and child-album marks, and its stored image's id, type, storage and keys), with
// its id beside it for look-ups: about a fifth of that. A row read back is a JSON object again.
//
// The texts are packed one after another into blocks of up to 64 KiB rather than held each in a
// block of its own: tens of thousands of small blocks made while pages of rows are read, between
// the much larger blocks each page's parse takes and frees again, keep most of the pages around
// them resident though those pages are otherwise free, and no release of freed memory gives them
// back. Rows appended from another list (a page read on a reader thread, handed over) are copied
// into this list's own blocks, where it is appended to, and its ids made anew there: kept, they
// would hold on to the reader thread's heap for as long as the album stays open.
//
// Copies share their rows. A further page is appended to rows that every copy shares, past the
// end the copies see, so a page costs what its own rows cost however many are loaded (a state
// copied and grown by a page, the page's list and the preview all hold the same rows); only a
// copy that is no longer at the end of what it shares, or a removal, copies the rows (not their
// texts). An append writes to what the copies share, so every copy stays on one thread (the
// window's); a list built whole on another thread (a page read there) and then handed over has no
// copies yet.
class AlbumMediaRows {
public:
    AlbumMediaRows() = default;
    static AlbumMediaRows from(const QJsonArray &rows);

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    // The row at `index` (0 ≤ index < size()), with the keys kept.
    QJsonObject at(qsizetype index) const;
    QJsonObject first() const { return at(0); }
    QJsonObject last() const { return at(size() - 1); }
    // The row's id, without reading the row.
    const QString &idAt(qsizetype index) const { return _store->rows[std::size_t(index)].id; }
    // The index of the first row with this id, or -1.
    qsizetype indexOf(const QString &id) const;

    // Appends the row, keeping only the keys the client reads.
    void append(const QJsonObject &row);
    // Appends the rows of `rows`; from another list they are copied (see above).
    void append(const AlbumMediaRows &rows);
    // Drops every row with this id.
    void removeId(const QString &id);

    bool operator==(const AlbumMediaRows &other) const;

    // The bytes of the blocks that hold the rows' texts, and how many blocks (for tests and
    // measurements).
    qsizetype textBlockBytes() const;
    qsizetype textBlockCount() const;

private:
    struct Row {
        QString id;
        const char *text = nullptr; // in one of the store's blocks
        qsizetype length = 0;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        qsizetype capacity = 0;
    };
    struct Store {
        // A deque: growing it never moves the rows already held.
        std::deque<Row> rows;
        // Shared with the stores copied from this one, whose rows point into them; only the last
        // block of a store's own has room for more.
        std::vector<std::shared_ptr<Block>> blocks;
        qsizetype used = 0; // of the last block, when it is this store's own
        bool lastIsOwn = false;
    };
    // The store to append to: this list's rows are all of it.
    Store &appendable();
    // Copies `text` into the store's blocks and answers where it now is.
    static const char *keep(Store &store, const char *text, qsizetype length);
    static QByteArrayView textOf(const Row &row) { return QByteArrayView(row.text, row.length); }

    std::shared_ptr<Store> _store;
    qsizetype _size = 0; // the store's first rows that are this list's
};

} // namespace kivelo
