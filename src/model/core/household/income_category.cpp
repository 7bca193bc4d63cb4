/*
 * Maps income categories to and from JSON and defines their text, equality and hash, with a shared
 * table of rows as the one place that knows the fields. A member added to Fields without a row
 * would be neither read nor written, and two records differing in it alone would compare equal.
 */
#include "model/core/household/income_category.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using IncomeCategoryFields = IncomeCategory::Fields;
using record::Read;

// user_id may be null, group_id may not: a category without a user still names its group.
const auto kIncomeCategoryFields = record::describe<IncomeCategoryFields>(
    "IncomeCategory",
    record::field("id", &IncomeCategoryFields::id, "id", Read::required),
    record::field("parentCategoryId", &IncomeCategoryFields::parentCategoryId, "parent_category_id", Read::nullable),
    record::field("groupId", &IncomeCategoryFields::groupId, "group_id", Read::required),
    record::field("userId", &IncomeCategoryFields::userId, "user_id", Read::nullable),
    record::field("name", &IncomeCategoryFields::name, "name", Read::required),
    record::field("emoji", &IncomeCategoryFields::emoji, "emoji", Read::nullable),
    record::field("sortOrder", &IncomeCategoryFields::sortOrder, "sort_order", Read::required | Read::anyNumber),
    record::field("createdAt", &IncomeCategoryFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &IncomeCategoryFields::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &IncomeCategoryFields::deletedAt, "deleted_at", Read::nullable));

} // namespace

// Moves the fields in unchecked; the required and nullable rules of the rows apply to fromJson.
IncomeCategory::IncomeCategory(Fields fields) : _f(std::move(fields)) {}

IncomeCategory IncomeCategory::fromJson(const QJsonObject &json) { return IncomeCategory(kIncomeCategoryFields.readNamed(json)); }
OrderedJsonObject IncomeCategory::toJson() const { return kIncomeCategoryFields.toJson(_f); }
QString IncomeCategory::toString() const { return kIncomeCategoryFields.toString(_f); }
bool IncomeCategory::operator==(const IncomeCategory &other) const { return kIncomeCategoryFields.equal(_f, other._f); }
// Uses the public fields() because this is a free function without access to _f.
size_t qHash(const IncomeCategory &value, size_t seed) { return kIncomeCategoryFields.hash(value.fields(), seed); }

} // namespace kivelo
