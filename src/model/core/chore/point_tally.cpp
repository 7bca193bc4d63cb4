#include "model/core/chore/point_tally.h"

#include <QStringList>

namespace kivelo {

void PointTally::add(const QString &key, qint64 amount) {
    const auto it = _index.constFind(key);
    if (it == _index.constEnd()) {
        _index.insert(key, _entries.size());
        _entries.append({key, amount});
    } else {
        _entries[*it].second += amount;
    }
}

qint64 PointTally::value(const QString &key, qint64 fallback) const {
    const auto it = _index.constFind(key);
    return it == _index.constEnd() ? fallback : _entries.at(*it).second;
}

QStringList PointTally::keys() const {
    QStringList out;
    out.reserve(_entries.size());
    for (const auto &entry : _entries) {
        out.append(entry.first);
    }
    return out;
}

OrderedJsonObject PointTally::toJson() const {
    OrderedJsonObject json;
    for (const auto &entry : _entries) {
        json.insert(entry.first, QJsonValue(entry.second));
    }
    return json;
}

QString PointTally::toString() const {
    QStringList parts;
    parts.reserve(_entries.size());
    for (const auto &entry : _entries) {
        parts.append(entry.first + QStringLiteral(": ") + QString::number(entry.second));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

size_t qHash(const PointTally &tally, size_t seed) {
    for (const auto &entry : tally.entries()) {
        seed = ::qHash(entry.first, seed);
        seed = ::qHash(entry.second, seed);
    }
    return seed;
}

} // namespace kivelo
