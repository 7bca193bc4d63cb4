/*
 * Reads typed values out of a JSON object and throws RecordFormatException, naming the key, when
 * one does not fit. Each getter fetches the value, either through required() or after an isNull()
 * check, and passes it to a converter that tests the JSON type before it reads. The two macros
 * generate most getters from those converters, so strictness is decided in the converters and the
 * handling of absent values in the getters. The object is not changed after construction.
 */
#include "foundation/core/json_reader.h"

#include <cmath>
#include <limits>

namespace kivelo {

namespace {

// The words for a value's type in error messages; Undefined leaves the switch and reads "nothing".
const char *typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "bool";
    case QJsonValue::Double: return "number";
    case QJsonValue::String: return "string";
    case QJsonValue::Array: return "array";
    case QJsonValue::Object: return "object";
    case QJsonValue::Undefined: break;
    }
    return "nothing";
}

// JSON carries numbers as doubles: check the value is integral (unless truncating) and in range.
template<typename Int, bool truncate = false>
Int toInteger(const QString &key, const QJsonValue &value) {
    if (!value.isDouble()) {
        throw RecordFormatException(key, JsonReader::mismatch(truncate ? "number" : "integer", value));
    }
    // Truncation goes toward zero: 3.7 gives 3 and -3.7 gives -3. Without it 3.7 is refused below,
    // while 3.0 passes as 3.
    const double d = truncate ? std::trunc(value.toDouble()) : value.toDouble();
    if (std::trunc(d) != d) {
        throw RecordFormatException(key, QStringLiteral("expected integer, got %1").arg(d));
    }
    // The type's maximum may not be a double (2^63 - 1 rounds up to 2^63), so test against the
    // exact powers of two that bound the range: [-2^(n-1), 2^(n-1)). Converting anything outside
    // would be undefined.
    constexpr double lower = static_cast<double>(std::numeric_limits<Int>::min());
    // Negating the minimum gives the exact power of two. For int the bounds are -2147483648 and
    // 2147483648, so 2147483647 passes and 2147483648 does not.
    constexpr double upperExclusive = -lower;
    // Large whole numbers such as 1e300 pass the integral test and are stopped here, before the
    // cast.
    if (!(d >= lower && d < upperExclusive)) {
        throw RecordFormatException(
            key, QStringLiteral("%1 is outside the range %2..%3")
                     .arg(d, 0, 'g', 17)
                     .arg(std::numeric_limits<Int>::min())
                     .arg(std::numeric_limits<Int>::max()));
    }
    return static_cast<Int>(d);
}

QString toStringValue(const QString &key, const QJsonValue &value) {
    if (!value.isString()) {
        throw RecordFormatException(key, JsonReader::mismatch("string", value));
    }
    return value.toString();
}

double toNumber(const QString &key, const QJsonValue &value) {
    if (!value.isDouble()) {
        throw RecordFormatException(key, JsonReader::mismatch("number", value));
    }
    return value.toDouble();
}

bool toBool(const QString &key, const QJsonValue &value) {
    if (!value.isBool()) {
        throw RecordFormatException(key, JsonReader::mismatch("bool", value));
    }
    return value.toBool();
}

Timestamp toTimestamp(const QString &key, const QJsonValue &value) {
    // A value that is not a string already throws in toStringValue with a type message; the
    // message below is for strings that do not parse.
    const auto parsed = Timestamp::tryParse(toStringValue(key, value));
    if (!parsed) {
        throw RecordFormatException(key, QStringLiteral("expected ISO-8601 date-time, got \"%1\"").arg(value.toString()));
    }
    return *parsed;
}

QJsonObject toObject(const QString &key, const QJsonValue &value) {
    if (!value.isObject()) {
        throw RecordFormatException(key, JsonReader::mismatch("object", value));
    }
    return value.toObject();
}

QJsonArray toArray(const QString &key, const QJsonValue &value) {
    if (!value.isArray()) {
        throw RecordFormatException(key, JsonReader::mismatch("array", value));
    }
    return value.toArray();
}

} // namespace

// QJsonObject is implicitly shared, so the reader keeps its own value cheaply and later changes to
// the caller's object do not reach it.
JsonReader::JsonReader(QJsonObject object) : _object(std::move(object)) {}

QString JsonReader::mismatch(const char *expected, const QJsonValue &value) {
    return QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), QLatin1String(typeName(value)));
}

// True also for a key whose value is null, which isNull() counts as absent.
bool JsonReader::has(const QString &key) const { return _object.contains(key); }

bool JsonReader::isNull(const QString &key) const {
    const QJsonValue v = _object.value(key);
    // Looking up an absent key gives Undefined, so a missing key and an explicit null are treated
    // alike.
    return v.isNull() || v.isUndefined();
}

// Only a missing key fails here. An explicit null is returned, and the converter then refuses it,
// so the error tells "missing" from "expected string, got null".
QJsonValue JsonReader::required(const QString &key) const {
    const QJsonValue v = _object.value(key);
    if (v.isUndefined()) {
        throw RecordFormatException(key, QStringLiteral("missing"));
    }
    return v;
}

// Defines a strict getter and its OrNull twin. OrNull forgives absence, not a wrong type: for
// integers, null gives nullopt, but the string "5" throws from both.
#define KIVELO_JSON_GETTERS(Type, name, convert)                                                    \
    Type JsonReader::name(const QString &key) const { return convert(key, required(key)); }         \
    std::optional<Type> JsonReader::name##OrNull(const QString &key) const {                        \
        if (isNull(key)) {                                                                          \
            return std::nullopt;                                                                    \
        }                                                                                           \
        return convert(key, _object.value(key));                                                    \
    }

// Adds an overload with a default, used for an absent or null value. A value of the wrong type
// still throws, so bad data is not hidden behind the default.
#define KIVELO_JSON_FALLBACK(Type, name, convert)                                                   \
    Type JsonReader::name(const QString &key, Type fallback) const {                                \
        if (isNull(key)) {                                                                          \
            return fallback;                                                                        \
        }                                                                                           \
        return convert(key, _object.value(key));                                                    \
    }

// The integer and int64 getters share one converter and differ in range: 3000000000 throws from
// integer() and passes int64(). A type added here needs a converter that takes the key and the
// value.
KIVELO_JSON_GETTERS(QString, string, toStringValue)
KIVELO_JSON_GETTERS(int, integer, toInteger<int>)
KIVELO_JSON_GETTERS(qint64, int64, toInteger<qint64>)
KIVELO_JSON_GETTERS(double, number, toNumber)
KIVELO_JSON_GETTERS(bool, boolean, toBool)
KIVELO_JSON_GETTERS(Timestamp, timestamp, toTimestamp)
KIVELO_JSON_GETTERS(QJsonObject, object, toObject)
KIVELO_JSON_GETTERS(QJsonArray, array, toArray)

KIVELO_JSON_FALLBACK(int, integer, toInteger<int>)
KIVELO_JSON_FALLBACK(qint64, int64, toInteger<qint64>)
KIVELO_JSON_FALLBACK(double, number, toNumber)
KIVELO_JSON_FALLBACK(bool, boolean, toBool)

#undef KIVELO_JSON_GETTERS
#undef KIVELO_JSON_FALLBACK

template<typename Int>
Int JsonReader::truncated(const QString &key) const {
    // The second template argument turns on truncation, so a fraction is cut off; the range check
    // still applies to the result.
    return toInteger<Int, true>(key, required(key));
}

template<typename Int>
std::optional<Int> JsonReader::truncatedOrNull(const QString &key) const {
    if (isNull(key)) {
        return std::nullopt;
    }
    return toInteger<Int, true>(key, _object.value(key));
}

// The template bodies are in this source file, so other files can link only against the types
// instantiated here. Another integer type needs its own pair of lines.
template int JsonReader::truncated<int>(const QString &) const;
template qint64 JsonReader::truncated<qint64>(const QString &) const;
template std::optional<int> JsonReader::truncatedOrNull<int>(const QString &) const;
template std::optional<qint64> JsonReader::truncatedOrNull<qint64>(const QString &) const;

// Written by hand because the fallback is taken by reference, where the macro would take it by
// value.
QString JsonReader::string(const QString &key, const QString &fallback) const {
    if (isNull(key)) {
        return fallback;
    }
    return toStringValue(key, _object.value(key));
}

QList<QString> JsonReader::stringList(const QString &key) const {
    // The strict getter: a missing or null list throws, while an empty array gives an empty list.
    const QJsonArray items = array(key);
    QList<QString> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The index becomes part of the key, so a number in third place under "tags" is reported
        // as "tags[2]". One bad item fails the whole list.
        result.append(toStringValue(QStringLiteral("%1[%2]").arg(key).arg(i), items.at(i)));
    }
    return result;
}

} // namespace kivelo
