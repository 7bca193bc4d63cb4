/*
 * Reads, writes, prints, compares and hashes expense categories through a single table of field
 * rows. fromJson lets the table build a Fields value and wraps it in the record; the other
 * table-based operations hand their Fields back to the same table. copyWith stands apart: it lists
 * the fields by hand, so a new field needs a row in the table and a line there.
 */
#include "model/core/household/expense_category.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ExpenseCategoryFields = ExpenseCategory::Fields;
using record::Read;

// A null parent_category_id, user_id, emoji or deleted_at leaves the member none, whereas group_id
// is required even for a personal category.
const auto kExpenseCategoryFields = record::describe<ExpenseCategoryFields>(
    "ExpenseCategory",
    record::field("id", &ExpenseCategoryFields::id, "id", Read::required),
    record::field("parentCategoryId", &ExpenseCategoryFields::parentCategoryId, "parent_category_id", Read::nullable),
    record::field("groupId", &ExpenseCategoryFields::groupId, "group_id", Read::required),
    record::field("userId", &ExpenseCategoryFields::userId, "user_id", Read::nullable),
    record::field("name", &ExpenseCategoryFields::name, "name", Read::required),
    record::field("emoji", &ExpenseCategoryFields::emoji, "emoji", Read::nullable),
    record::field("sortOrder", &ExpenseCategoryFields::sortOrder, "sort_order", Read::required | Read::anyNumber),
    record::field("createdAt", &ExpenseCategoryFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &ExpenseCategoryFields::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &ExpenseCategoryFields::deletedAt, "deleted_at", Read::nullable));

} // namespace

ExpenseCategory::ExpenseCategory(Fields fields) : _f(std::move(fields)) {}

ExpenseCategory ExpenseCategory::fromJson(const QJsonObject &json) { return ExpenseCategory(kExpenseCategoryFields.readNamed(json)); }
OrderedJsonObject ExpenseCategory::toJson() const { return kExpenseCategoryFields.toJson(_f); }
QString ExpenseCategory::toString() const { return kExpenseCategoryFields.toString(_f); }
bool ExpenseCategory::operator==(const ExpenseCategory &other) const { return kExpenseCategoryFields.equal(_f, other._f); }
size_t qHash(const ExpenseCategory &value, size_t seed) { return kExpenseCategoryFields.hash(value.fields(), seed); }

// Edits a copy of the fields, so this record stays as it is. Each test asks whether a change was
// given, not what it holds: sortOrder = 0 is applied.
ExpenseCategory ExpenseCategory::copyWith(const Changes &changes) const {
    Fields f = _f;
    if (changes.id) f.id = *changes.id;
    if (changes.parentCategoryId) f.parentCategoryId = *changes.parentCategoryId;
    if (changes.groupId) f.groupId = *changes.groupId;
    if (changes.userId) f.userId = *changes.userId;
    if (changes.name) f.name = *changes.name;
    // An engaged outer optional holding none clears the emoji; a plain std::nullopt leaves the
    // outer one empty and so keeps it.
    if (changes.emoji) f.emoji = *changes.emoji;
    if (changes.sortOrder) f.sortOrder = *changes.sortOrder;
    if (changes.createdAt) f.createdAt = *changes.createdAt;
    // A copy with a new name keeps the old updatedAt unless the caller passes one.
    if (changes.updatedAt) f.updatedAt = *changes.updatedAt;
    if (changes.deletedAt) f.deletedAt = *changes.deletedAt;
    return ExpenseCategory(std::move(f));
}

} // namespace kivelo
