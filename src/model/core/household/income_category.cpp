#include "model/core/household/income_category.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = IncomeCategory::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "IncomeCategory",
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

IncomeCategory::IncomeCategory(Fields fields) : _f(std::move(fields)) {}

IncomeCategory IncomeCategory::fromJson(const QJsonObject &json) { return IncomeCategory(kFields.readNamed(json)); }
OrderedJsonObject IncomeCategory::toJson() const { return kFields.toJson(_f); }
QString IncomeCategory::toString() const { return kFields.toString(_f); }
bool IncomeCategory::operator==(const IncomeCategory &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const IncomeCategory &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
