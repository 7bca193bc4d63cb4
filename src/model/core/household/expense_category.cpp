#include "model/core/household/expense_category.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ExpenseCategory::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "ExpenseCategory",
    record::field("id", &F::id, "id", Read::required),
    record::field("parentCategoryId", &F::parentCategoryId, "parent_category_id", Read::nullable),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("userId", &F::userId, "user_id", Read::nullable),
    record::field("name", &F::name, "name", Read::required),
    record::field("emoji", &F::emoji, "emoji", Read::nullable),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::required | Read::anyNumber),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &F::deletedAt, "deleted_at", Read::nullable));

} // namespace

ExpenseCategory::ExpenseCategory(Fields fields) : _f(std::move(fields)) {}

ExpenseCategory ExpenseCategory::fromJson(const QJsonObject &json) { return ExpenseCategory(kFields.readNamed(json)); }
OrderedJsonObject ExpenseCategory::toJson() const { return kFields.toJson(_f); }
QString ExpenseCategory::toString() const { return kFields.toString(_f); }
bool ExpenseCategory::operator==(const ExpenseCategory &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ExpenseCategory &value, size_t seed) { return kFields.hash(value.fields(), seed); }

ExpenseCategory ExpenseCategory::copyWith(const Changes &changes) const {
    Fields f = _f;
    if (changes.id) f.id = *changes.id;
    if (changes.parentCategoryId) f.parentCategoryId = *changes.parentCategoryId;
    if (changes.groupId) f.groupId = *changes.groupId;
    if (changes.userId) f.userId = *changes.userId;
    if (changes.name) f.name = *changes.name;
    if (changes.emoji) f.emoji = *changes.emoji;
    if (changes.sortOrder) f.sortOrder = *changes.sortOrder;
    if (changes.createdAt) f.createdAt = *changes.createdAt;
    if (changes.updatedAt) f.updatedAt = *changes.updatedAt;
    if (changes.deletedAt) f.deletedAt = *changes.deletedAt;
    return ExpenseCategory(std::move(f));
}

} // namespace kivelo
