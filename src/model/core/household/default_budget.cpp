#include "model/core/household/default_budget.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = DefaultBudget::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "DefaultBudget",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::nullable),
    record::field("expenseCategoryId", &F::expenseCategoryId, "expense_category_id", Read::required),
    record::field("amount", &F::amount, "amount", Read::required),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::required),
    record::field("userId", &F::userId, "user_id", Read::nullable));

} // namespace

DefaultBudget::DefaultBudget(Fields fields) : _f(std::move(fields)) {}

DefaultBudget DefaultBudget::fromJson(const QJsonObject &json) { return DefaultBudget(kFields.readNamed(json)); }
OrderedJsonObject DefaultBudget::toJson() const { return kFields.toJson(_f); }
QString DefaultBudget::toString() const { return kFields.toString(_f); }
bool DefaultBudget::operator==(const DefaultBudget &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const DefaultBudget &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
