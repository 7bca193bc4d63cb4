#pragma once

// Records described once. A record keeps its values in a plain `Fields` struct and lists them a
// single time, in its .cpp, as a table: the name in the text form, the member, the JSON key and the
// reader's rule. Equality, hash, text form, writer and reader all walk that table, so a field is
// added in two places (the struct member and its table row) plus its getter.
//
//     const auto kFields = record::describe<SubTask::Fields>("SubTask",
//         record::field("id", &F::id, "id", Read::required),
//         record::field("isCompleted", &F::isCompleted, "completed", Read::orDefault),
//         record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault));
//
// Include this header from record .cpp files only: it is template code that other files need not
// compile.

#include "foundation/core/json_reader.h"
#include "foundation/core/table_record.h"
#include "foundation/core/ordered_json_object.h"
#include "foundation/core/record_format_exception.h"
#include "foundation/core/timestamp.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>

namespace kivelo::record {

// How the reader treats a field's key. Exactly one of the first four; `anyNumber` may be added to
// `required`, `orDefault` or `nullable` for integer members.
enum class Read : unsigned {
    required = 0x1,  // present and not null
    orDefault = 0x2, // missing or null keeps the default the Fields struct gives the member
    nullable = 0x4,  // missing or null gives none (for std::optional members)
    notRead = 0x8,   // not in the row; the record's own code fills it in (or it is only written)
    // Integer members: any JSON number, the fraction dropped toward zero. Without it an integer
    // member takes whole numbers only.
    anyNumber = 0x10,
};
constexpr Read operator|(Read a, Read b) { return Read(unsigned(a) | unsigned(b)); }
constexpr bool has(Read rules, Read flag) { return (unsigned(rules) & unsigned(flag)) != 0; }

namespace detail {
template<typename T>
struct Optional : std::false_type {
    using Value = T;
};
template<typename T>
struct Optional<std::optional<T>> : std::true_type {
    using Value = T;
};
} // namespace detail

// A field's own reading, for values the table cannot read by their type (enumerations, embedded
// records, lists). It is called only for a present, non-null value (the rule settles the rest),
// gets the row and the field's key, and returns the value (for an optional member: the value
// inside) or throws RecordFormatException.
template<typename T>
using Reader = typename detail::Optional<T>::Value (*)(const JsonReader &, const QString &key);

template<typename Fields, typename T>
struct Field {
    QString name; // in the text form, e.g. "sortOrder"
    T Fields::*member;
    QString key; // in JSON, e.g. "sort_order"
    Read rule;
    Reader<T> read = nullptr;
};

template<typename Fields, typename T>
Field<Fields, T> field(const char *name, T Fields::*member, const char *key, Read rule,
                       std::type_identity_t<Reader<T>> read = nullptr) {
    Q_ASSERT_X(has(rule, Read::notRead) || has(rule, Read::nullable) == detail::Optional<T>::value, key,
               "std::optional members are read with Read::nullable, other members never");
    return {QString::fromLatin1(name), member, QString::fromLatin1(key), rule, read};
}

// A field the record writes, compares and shows but does not read from JSON (the record's own code
// or a data source fills it in).
template<typename Fields, typename T>
Field<Fields, T> written(const char *name, T Fields::*member, const char *key) {
    return field(name, member, key, Read::notRead);
}

namespace detail {

template<typename T>
struct List : std::false_type {};
template<typename T>
struct List<QList<T>> : std::true_type {
    using Value = T;
};

template<typename T>
concept RecordValue = requires(const T &v) {
    v.toJson();
    v.toString();
};

// The number cut toward zero; out of the member's range is a format error, never a wrapped value.
template<typename Int>
Int truncated(const QString &key, double value) {
    const double cut = std::trunc(value);
    if (!std::isfinite(cut) || cut < static_cast<double>(std::numeric_limits<Int>::min()) ||
        cut >= static_cast<double>(std::numeric_limits<Int>::max()) + 1.0) {
        throw RecordFormatException(key, QStringLiteral("number out of range"));
    }
    return static_cast<Int>(cut);
}

// A present, non-null value of type T (the checks and messages are JsonReader's).
template<typename T>
T readPresent(const JsonReader &r, const QString &key, Read rule) {
    if constexpr (std::is_same_v<T, QString>) {
        return r.string(key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return r.boolean(key);
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
        if (has(rule, Read::anyNumber)) {
            return truncated<T>(key, r.number(key));
        }
        if constexpr (std::is_same_v<T, int>) {
            return r.integer(key);
        } else {
            return r.int64(key);
        }
    } else if constexpr (std::is_same_v<T, double>) {
        return r.number(key);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        return r.timestamp(key);
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        return r.object(key);
    } else {
        throw std::logic_error("record field of this type needs its own reader: " + key.toStdString());
    }
}

// Missing and null are settled by the rule first; a present value goes to the field's own reader
// or is read by its type.
template<typename Fields, typename T>
void readField(const JsonReader &r, const Field<Fields, T> &f, Fields &out) {
    if (has(f.rule, Read::notRead)) {
        return;
    }
    if constexpr (Optional<T>::value) {
        if (r.isNull(f.key)) {
            out.*(f.member) = std::nullopt;
            return;
        }
    } else {
        if (has(f.rule, Read::orDefault) && r.isNull(f.key)) {
            return;
        }
    }
    if (f.read != nullptr) {
        out.*(f.member) = f.read(r, f.key);
    } else if constexpr (Optional<T>::value) {
        out.*(f.member) = readPresent<typename Optional<T>::Value>(r, f.key, f.rule);
    } else {
        out.*(f.member) = readPresent<T>(r, f.key, f.rule);
    }
}

template<typename T>
void write(OrderedJsonObject &json, const QString &key, const T &value) {
    if constexpr (Optional<T>::value) {
        if (value) {
            write(json, key, *value);
        } else {
            json.insert(key, QJsonValue(QJsonValue::Null));
        }
    } else if constexpr (List<T>::value) {
        if constexpr (RecordValue<typename List<T>::Value>) {
            QList<OrderedJsonObject> items;
            items.reserve(value.size());
            for (const auto &item : value) {
                items.append(item.toJson());
            }
            json.insert(key, items);
        } else {
            // A list of plain values (numbers, texts) as a JSON array of them.
            QJsonArray items;
            for (const auto &item : value) {
                items.append(QJsonValue(item));
            }
            json.insert(key, QJsonValue(items));
        }
    } else if constexpr (std::is_enum_v<T>) {
        json.insert(key, QJsonValue(toWire(value)));
    } else if constexpr (RecordValue<T>) {
        json.insert(key, value.toJson());
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        json.insert(key, value);
    } else {
        json.insert(key, QJsonValue(value));
    }
}

template<typename T>
QString text(const T &value) {
    if constexpr (Optional<T>::value) {
        return value ? text(*value) : QStringLiteral("null");
    } else if constexpr (List<T>::value) {
        QStringList parts;
        parts.reserve(value.size());
        for (const auto &item : value) {
            parts.append(text(item));
        }
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else if constexpr (std::is_enum_v<T>) {
        return toString(value);
    } else if constexpr (RecordValue<T>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        return value.isNull() ? QStringLiteral("null") : value.toIso8601();
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    } else {
        return QString::number(value);
    }
}

template<typename T>
size_t hash(const T &value, size_t seed) {
    using ::qHash; // Qt's own overloads, which a record's qHash in kivelo would hide
    if constexpr (Optional<T>::value) {
        // A missing value and an empty one hash apart.
        return value ? hash(*value, qHash(true, seed)) : qHash(false, seed);
    } else if constexpr (List<T>::value) {
        return qHashRange(value.begin(), value.end(), seed);
    } else if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<std::underlying_type_t<T>>(value), seed);
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        // A UTC value by its count (no text to format); a local one by its text, which tells its
        // wall-clock time without asking the zone rules.
        if (value.isNull()) return qHash(0, seed);
        return value.isUtc() ? qHashMulti(seed, 1, value.microsecondsSinceEpoch()) : qHash(value.toIso8601(), seed);
    } else {
        return qHash(value, seed);
    }
}

} // namespace detail

// The table of one record's fields, built once per record by `describe`.
template<typename Fields, typename... T>
class Description {
public:
    Description(const char *record, Field<Fields, T>... fields)
        : _record(QString::fromLatin1(record)), _fields(std::move(fields)...) {}

    const QString &record() const { return _record; }

    // The fields in table order, each by its rule. A failure throws RecordFormatException with the
    // failing key and JsonReader's problem text.
    Fields read(const QJsonObject &json) const { return read(JsonReader(json)); }
    Fields read(const JsonReader &r) const {
        Fields out;
        readInto(r, out);
        return out;
    }
    // Into values set beforehand: a defaulted field missing from the row keeps what `out` holds.
    void readInto(const JsonReader &r, Fields &out) const {
        std::apply([&](const auto &...f) { (detail::readField(r, f, out), ...); }, _fields);
    }
    // The same, with this record named after the problem ("missing (reading SubTask)") unless an
    // embedded record's reader already named its own.
    Fields readNamed(const QJsonObject &json) const {
        try {
            return read(json);
        } catch (const RecordFormatException &e) {
            throw named(e);
        }
    }

    // Every field under its key in table order; none as null, embedded records as objects.
    OrderedJsonObject toJson(const Fields &value) const {
        OrderedJsonObject json;
        std::apply([&](const auto &...f) { (detail::write(json, f.key, value.*(f.member)), ...); }, _fields);
        return json;
    }

    // "Record(name: value, …)", none as "null".
    QString toString(const Fields &value) const {
        QString out = _record + QLatin1Char('(');
        bool first = true;
        const auto add = [&](const QString &name, const QString &v) {
            if (!first) {
                out += QStringLiteral(", ");
            }
            first = false;
            out += name + QStringLiteral(": ") + v;
        };
        std::apply([&](const auto &...f) { (add(f.name, detail::text(value.*(f.member))), ...); }, _fields);
        return out + QLatin1Char(')');
    }

    bool equal(const Fields &a, const Fields &b) const {
        return std::apply([&](const auto &...f) { return ((a.*(f.member) == b.*(f.member)) && ...); }, _fields);
    }

    size_t hash(const Fields &value, size_t seed) const {
        seed = qHash(_record, seed);
        std::apply([&](const auto &...f) { ((seed = detail::hash(value.*(f.member), seed)), ...); }, _fields);
        return seed;
    }

    // The failure with this record named after the problem, once.
    RecordFormatException named(const RecordFormatException &e) const {
        if (e.problem().contains(QStringLiteral("(reading "))) {
            return e;
        }
        return RecordFormatException(e.key(), QStringLiteral("%1 (reading %2)").arg(e.problem(), _record));
    }

private:
    QString _record;
    std::tuple<Field<Fields, T>...> _fields;
};

template<typename Fields, typename... T>
Description<Fields, T...> describe(const char *record, Field<Fields, T>... fields) {
    return Description<Fields, T...>(record, std::move(fields)...);
}

// The plain functions of the field table `description` for a TableRecord (table_record.h):
// `return record::tableOf<kChorePresetFields>();` in its table().
template<const auto &description>
const auto &tableOf() {
    using Fields = decltype(description.read(QJsonObject()));
    static const RecordTable<Fields> table{
        [](const QJsonObject &json) { return description.readNamed(json); },
        [](const Fields &fields) { return description.toJson(fields); },
        [](const Fields &fields) { return description.toString(fields); },
        [](const Fields &a, const Fields &b) { return description.equal(a, b); },
        [](const Fields &fields, size_t seed) { return description.hash(fields, seed); }};
    return table;
}

// Readers for a field that holds other records (the last argument of field()): the object under
// the key read as Record, a format error inside it named after the key; and a list of them.
template<typename Record>
Record nested(const JsonReader &r, const QString &key) {
    const QJsonObject object = r.object(key);
    try {
        return Record::fromJson(object);
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

template<typename Record>
QList<Record> nestedList(const JsonReader &r, const QString &key) {
    return r.list(key, &Record::fromJson);
}

} // namespace kivelo::record
