#pragma once

#include "foundation/core/record_format_exception.h"
#include "foundation/core/timestamp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// Strict reading of one JSON object into a record. Every getter checks the value's type and throws
// RecordFormatException naming the key on the first value that does not fit:
// - `string(key)` and friends: the key must be present and not null;
// - `stringOrNull(key)`: missing or null gives std::nullopt, any other wrong type still fails;
// - `string(key, fallback)`: missing or null gives the fallback, a wrong type still fails.
// Integers must be whole numbers within the type's range; `number` accepts any JSON number.
class JsonReader {
public:
    explicit JsonReader(QJsonObject object);

    const QJsonObject &object() const { return _object; }
    bool has(const QString &key) const;       // present, even if null
    bool isNull(const QString &key) const;    // missing or null

    QString string(const QString &key) const;
    std::optional<QString> stringOrNull(const QString &key) const;
    QString string(const QString &key, const QString &fallback) const;

    int integer(const QString &key) const;
    std::optional<int> integerOrNull(const QString &key) const;
    int integer(const QString &key, int fallback) const;

    qint64 int64(const QString &key) const;
    std::optional<qint64> int64OrNull(const QString &key) const;
    qint64 int64(const QString &key, qint64 fallback) const;

    // Any JSON number cut to a whole number (a fraction is dropped), for fields the backend may
    // send either way; a value outside Int's range is refused like every other misfit. Int is
    // int or qint64.
    template<typename Int>
    Int truncated(const QString &key) const;
    template<typename Int>
    std::optional<Int> truncatedOrNull(const QString &key) const;

    double number(const QString &key) const;
    std::optional<double> numberOrNull(const QString &key) const;
    double number(const QString &key, double fallback) const;

    bool boolean(const QString &key) const;
    std::optional<bool> booleanOrNull(const QString &key) const;
    bool boolean(const QString &key, bool fallback) const;

    // An ISO-8601 text (see Timestamp); UTC or local as written.
    Timestamp timestamp(const QString &key) const;
    std::optional<Timestamp> timestampOrNull(const QString &key) const;

    QJsonObject object(const QString &key) const;
    std::optional<QJsonObject> objectOrNull(const QString &key) const;
    QJsonArray array(const QString &key) const;
    std::optional<QJsonArray> arrayOrNull(const QString &key) const;

    // A list of records read with `fromJson` (any callable taking a QJsonObject); an element that is
    // not an object fails with the key and index, e.g. "todo_subtasks[2]".
    template<typename FromJson>
    auto list(const QString &key, FromJson fromJson) const {
        return readList(key, array(key), fromJson);
    }
    // Missing or null gives an empty list.
    template<typename FromJson>
    auto listOrEmpty(const QString &key, FromJson fromJson) const {
        return readList(key, arrayOrNull(key).value_or(QJsonArray()), fromJson);
    }
    QList<QString> stringList(const QString &key) const;

    // The rows of a backend answer (a top-level array) read with `fromJson`; a failure names the
    // row, e.g. "[3].title".
    template<typename FromJson>
    static auto rows(const QJsonArray &items, FromJson fromJson) {
        return readList(QString(), items, fromJson);
    }

    // The problem text for a value of the wrong type, e.g. "expected string, got number".
    static QString mismatch(const char *expected, const QJsonValue &value);

private:
    QJsonValue required(const QString &key) const;
    template<typename FromJson>
    static auto readList(const QString &key, const QJsonArray &items, FromJson fromJson) {
        QList<std::decay_t<decltype(fromJson(QJsonObject()))>> result;
        result.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QJsonValue item = items.at(i);
            const QString at = QStringLiteral("%1[%2]").arg(key).arg(i);
            if (!item.isObject()) {
                throw RecordFormatException(at, mismatch("object", item));
            }
            try {
                result.append(fromJson(item.toObject()));
            } catch (const RecordFormatException &e) {
                throw e.nestedIn(at);
            }
        }
        return result;
    }

    QJsonObject _object;
};

} // namespace kivelo
