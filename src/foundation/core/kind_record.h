#pragma once

// Records of one shape under several names (the dish-role and cuisine labels of a recipe, the
// expense and income categories of a book): one class template over the kind, an alias per name.
// The kind chooses the field table, so the name shows in the text form and in the reader's errors
// and the JSON keys may differ per kind; the two names are different types, so one cannot stand
// for the other.
//
//     template<RecipeLabelKind Kind>
//     class RecipeLabel : public KindRecord<RecipeLabel<Kind>, RecipeLabelFields> {
//     public:
//         using KindRecord<RecipeLabel<Kind>, RecipeLabelFields>::KindRecord;
//         static const KindTable<RecipeLabelFields> &table();   // per kind, in the record's .cpp
//         const QString &name() const { return this->fields().name; }
//     };
//     template<> const KindTable<RecipeLabelFields> &RecipeLabel<RecipeLabelKind::role>::table();
//     using RecipeRole = RecipeLabel<RecipeLabelKind::role>;
//
// The record's .cpp describes a field table per kind and hands it out with record::kindTable
// (record_fields.h).

#include "foundation/core/ordered_json_object.h"

#include <QJsonObject>
#include <QString>

#include <utility>

namespace kivelo {

// What one kind's field table does, as plain functions (the table's template code stays in the
// record's .cpp).
template<typename Fields>
struct KindTable {
    Fields (*read)(const QJsonObject &json);
    OrderedJsonObject (*toJson)(const Fields &fields);
    QString (*toString)(const Fields &fields);
    bool (*equal)(const Fields &a, const Fields &b);
    size_t (*hash)(const Fields &fields, size_t seed);
};

// The part every such record has: its values, the reader, the writer, the text form, equality and
// hash, all through `Self::table()`.
template<typename Self, typename FieldsT>
class KindRecord {
public:
    using Fields = FieldsT;

    explicit KindRecord(Fields fields) : _f(std::move(fields)) {}

    // Strict reader: fails with RecordFormatException naming the key and the record.
    static Self fromJson(const QJsonObject &json) { return Self(Self::table().read(json)); }
    OrderedJsonObject toJson() const { return Self::table().toJson(_f); }
    QString toString() const { return Self::table().toString(_f); }
    bool operator==(const KindRecord &other) const { return Self::table().equal(_f, other._f); }

    // A copy with the fields `change` sets.
    template<typename Change>
    Self copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return Self(std::move(f));
    }

    const Fields &fields() const { return _f; }

    friend size_t qHash(const Self &value, size_t seed = 0) { return Self::table().hash(value.fields(), seed); }

private:
    Fields _f;
};

} // namespace kivelo
