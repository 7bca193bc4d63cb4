#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <memory>

namespace kivelo {

// The album image rows of an open album, held compactly: an album can hold tens of thousands of
// rows and all of them stay loaded while it is open. As JSON objects a row takes about 4 KB; here
// it is the compact JSON text of the keys the client reads of it (AlbumMediaRow's readers: the
// row's id, album and child-album marks, and its stored image's id, type, storage and keys), with
// its id beside it for look-ups: about a fifth of that. A row read back is a JSON object again.
//
// Copies share their rows. A further page is appended to rows that every copy shares, past the
// end the copies see, so a page costs what its own rows cost however many are loaded (a state
// copied and grown by a page, the page's list and the preview all hold the same rows); only a
// copy that is no longer at the end of what it shares, or a removal, copies the rows. An append
// writes to what the copies share, so every copy stays on one thread (the window's); a list built
// whole on another thread (a page read there) and then handed over has no copies yet.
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
    const QString &idAt(qsizetype index) const { return (*_store)[std::size_t(index)].id; }
    // The index of the first row with this id, or -1.
    qsizetype indexOf(const QString &id) const;

    // Appends the row, keeping only the keys the client reads.
    void append(const QJsonObject &row);
    void append(const AlbumMediaRows &rows);
    // Drops every row with this id.
    void removeId(const QString &id);

    bool operator==(const AlbumMediaRows &other) const;

private:
    struct Row {
        QString id;
        QByteArray text;
        bool operator==(const Row &other) const = default;
    };
    // A deque: growing it never moves the rows already held.
    using Store = std::deque<Row>;
    // The store to append to: this list's rows are all of it.
    Store &appendable();

    std::shared_ptr<Store> _store;
    qsizetype _size = 0; // the store's first rows that are this list's
};

} // namespace kivelo
