#pragma once

#include "foundation/core/timestamp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// A JSON object that keeps its keys in the order they were added, which QJsonObject does not.
// Records write their toJson() with it so the text shows the fields in the record's own order;
// toJsonObject() gives the plain QJsonObject for request bodies.
class OrderedJsonObject {
public:
    OrderedJsonObject() = default;

    // Adds the key, or replaces its value in place when it is already there.
    OrderedJsonObject &insert(const QString &key, const QJsonValue &value);
    OrderedJsonObject &insert(const QString &key, const OrderedJsonObject &nested);
    OrderedJsonObject &insert(const QString &key, const QList<OrderedJsonObject> &nested);
    // A timestamp as its ISO-8601 text; a null one as JSON null.
    OrderedJsonObject &insert(const QString &key, const Timestamp &value);
    // Convenience for nullable fields: std::nullopt becomes JSON null.
    template<typename T>
    OrderedJsonObject &insert(const QString &key, const std::optional<T> &value) {
        if (!value) {
            return insert(key, QJsonValue(QJsonValue::Null));
        }
        return insert(key, *value);
    }
    OrderedJsonObject &insert(const QString &key, const char *) = delete; // use QStringLiteral

    QList<QString> keys() const;
    QJsonValue value(const QString &key) const;
    bool contains(const QString &key) const;
    qsizetype size() const { return _entries.size(); }

    QJsonObject toJsonObject() const;
    // Compact JSON text in insertion order.
    QByteArray toJson() const;

    bool operator==(const OrderedJsonObject &other) const;

private:
    struct Entry {
        QString key;
        QJsonValue value;
        QByteArray text; // the value's JSON text, kept so nested objects keep their order too
    };
    Entry &slot(const QString &key);

    QList<Entry> _entries;
};

} // namespace kivelo
