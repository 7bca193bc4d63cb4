#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kivelo {

// The album image rows of an open album, held compactly: an album can hold tens of thousands of
// rows and all of them stay loaded while it is open. As JSON objects a row takes about 4 KB; here
// it is the compact JSON text of the keys the client reads of it (AlbumMediaRow's readers: the
// row's id, album and child-album marks, and its stored image's id, type, storage and keys), with
// its id beside it for look-ups: about a fifth of that. A row read back is a JSON object again.
class AlbumMediaRows {
public:
    AlbumMediaRows() = default;
    static AlbumMediaRows from(const QJsonArray &rows);

    qsizetype size() const { return _ids.size(); }
    bool isEmpty() const { return _ids.isEmpty(); }
    // The row at `index` (0 ≤ index < size()), with the keys kept.
    QJsonObject at(qsizetype index) const;
    QJsonObject first() const { return at(0); }
    QJsonObject last() const { return at(size() - 1); }
    // The row's id, without reading the row.
    const QString &idAt(qsizetype index) const { return _ids.at(index); }
    const QList<QString> &ids() const { return _ids; }

    // Appends the row, keeping only the keys the client reads.
    void append(const QJsonObject &row);
    void append(const AlbumMediaRows &rows);
    // Drops every row with this id.
    void removeId(const QString &id);

    bool operator==(const AlbumMediaRows &other) const = default;

private:
    QList<QString> _ids;
    QList<QByteArray> _rows;
};

} // namespace kivelo
