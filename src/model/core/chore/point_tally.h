#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace kivelo {

// Whole numbers by text key (64-bit: a household's points over a period may pass 2^31), in the order the keys were first added (the statistics' maps keep the
// order in which members and categories first appear in the rows). Compared and hashed by content
// and order.
class PointTally {
public:
    PointTally() = default;

    // Adds `amount` to the key's number (a new key starts at 0 and goes last).
    void add(const QString &key, qint64 amount);

    qint64 value(const QString &key, qint64 fallback = 0) const;
    bool contains(const QString &key) const { return _index.contains(key); }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    QStringList keys() const;
    const QList<QPair<QString, qint64>> &entries() const { return _entries; }

    // {"key": number, …} in key order.
    OrderedJsonObject toJson() const;
    // "{key: number, …}"
    QString toString() const;
    bool operator==(const PointTally &other) const { return _entries == other._entries; }

private:
    QList<QPair<QString, qint64>> _entries;
    QHash<QString, qsizetype> _index;
};

size_t qHash(const PointTally &tally, size_t seed = 0);

} // namespace kivelo
