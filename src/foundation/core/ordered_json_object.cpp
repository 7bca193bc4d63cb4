/*
 * Builds a JSON object as a list of entries, each holding a value for lookup and comparison beside
 * its ready-made text for output. The insert overloads fill both halves together, so the two must
 * always be set as a pair. Writing then only joins the stored texts, while the plain object is
 * built from the values and loses the order.
 */
#include "foundation/core/ordered_json_object.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kivelo {

namespace {

QByteArray valueText(const QJsonValue &value) {
    // QJsonDocument only writes arrays and objects; wrap the value and strip the brackets.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace

// Finds the key by a linear scan or appends an empty entry, so a replaced key keeps its place. The
// reference points into the list and holds only until the next append.
OrderedJsonObject::Entry &OrderedJsonObject::slot(const QString &key) {
    for (Entry &e : _entries) {
        if (e.key == key) {
            return e;
        }
    }
    _entries.append(Entry{key, {}, {}});
    return _entries.last();
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value) {
    Entry &e = slot(key);
    e.value = value;
    e.text = valueText(value);
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonObject &nested) {
    Entry &e = slot(key);
    e.value = nested.toJsonObject();
    e.text = nested.toJson();
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QList<OrderedJsonObject> &nested) {
    QJsonArray array;
    QByteArray text = "[";
    for (qsizetype i = 0; i < nested.size(); ++i) {
        array.append(nested.at(i).toJsonObject());
        if (i > 0) {
            text += ',';
        }
        text += nested.at(i).toJson();
    }
    // An empty list skips the loop and gives "[]".
    text += ']';
    Entry &e = slot(key);
    e.value = array;
    e.text = text;
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const Timestamp &value) {
    return insert(key, value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toIso8601()));
}

QList<QString> OrderedJsonObject::keys() const {
    QList<QString> result;
    result.reserve(_entries.size());
    for (const Entry &e : _entries) {
        result.append(e.key);
    }
    return result;
}

QJsonValue OrderedJsonObject::value(const QString &key) const {
    for (const Entry &e : _entries) {
        if (e.key == key) {
            return e.value;
        }
    }
    // Undefined marks an absent key, so contains() still returns true for a key stored as JSON
    // null.
    return QJsonValue(QJsonValue::Undefined);
}

bool OrderedJsonObject::contains(const QString &key) const {
    return !value(key).isUndefined();
}

QJsonObject OrderedJsonObject::toJsonObject() const {
    QJsonObject object;
    for (const Entry &e : _entries) {
        object.insert(e.key, e.value);
    }
    return object;
}

QByteArray OrderedJsonObject::toJson() const {
    QByteArray text = "{";
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        // The key goes through valueText too, which adds its quotes and escapes: key b with value
        // 1 becomes "b":1.
        text += valueText(_entries.at(i).key);
        text += ':';
        text += _entries.at(i).text;
    }
    text += '}';
    return text;
}

// Order counts at this level: keys a, b differ from b, a. Nested objects are compared as plain
// QJsonObject values, so their key order does not.
bool OrderedJsonObject::operator==(const OrderedJsonObject &other) const {
    if (_entries.size() != other._entries.size()) {
        return false;
    }
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (_entries.at(i).key != other._entries.at(i).key || _entries.at(i).value != other._entries.at(i).value) {
            return false;
        }
    }
    return true;
}

} // namespace kivelo
