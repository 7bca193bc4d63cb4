#pragma once

// The part of a record that its field table does: the values, the reader, the writer, the text
// form, equality, hash and copy-with, written once. The record names its table (`table()`,
// defined in its .cpp with record::tableOf over the table `record::describe` made) and adds its
// getters and its own rules:
//
//     struct ChorePresetFields { QString id = {}; ... };
//     class ChorePreset : public TableRecord<ChorePreset, ChorePresetFields> {
//     public:
//         using TableRecord::TableRecord;
//         static const RecordTable<ChorePresetFields> &table();
//         const QString &title() const { return fields().title; }
//     };
//
// Records of one shape under several names are one class template over the kind with a table per
// kind and an alias per name (RecipeRole/RecipeCuisine, ExpenseCategory/IncomeCategory,
// Expense/Income): the name shows in the text form and in the reader's errors, the JSON keys may
// differ per kind, and the two names are different types, so one cannot stand for the other. A
// template refers to its base's members through `this->`, and declares each kind's table():
//
//     template<> const RecordTable<RecipeLabelFields> &RecipeLabel<RecipeLabelKind::role>::table();
//     using RecipeRole = RecipeLabel<RecipeLabelKind::role>;

#include "foundation/core/ordered_json_object.h"

#include <QJsonObject>
#include <QString>

#include <utility>

namespace kivelo {

// What a field table does, as plain functions (the table's template code stays in the record's
// .cpp).
template<typename Fields>
struct RecordTable {
    Fields (*read)(const QJsonObject &json);
    OrderedJsonObject (*toJson)(const Fields &fields);
    QString (*toString)(const Fields &fields);
    bool (*equal)(const Fields &a, const Fields &b);
    size_t (*hash)(const Fields &fields, size_t seed);
};

// The record's values and what its table does with them, through `Self::table()`.
template<typename Self, typename FieldsT>
class TableRecord {
public:
    using Fields = FieldsT;

    explicit TableRecord(Fields fields) : _f(std::move(fields)) {}

    // Strict reader: fails with RecordFormatException naming the key and the record.
    static Self fromJson(const QJsonObject &json) { return Self(Self::table().read(json)); }
    OrderedJsonObject toJson() const { return Self::table().toJson(_f); }
    QString toString() const { return Self::table().toString(_f); }
    bool operator==(const TableRecord &other) const { return Self::table().equal(_f, other._f); }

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
