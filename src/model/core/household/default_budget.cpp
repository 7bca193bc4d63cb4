#include "model/core/household/default_budget.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using DefaultBudgetFields = DefaultBudget::Fields;
using record::Read;

const auto kDefaultBudgetFields = record::describe<DefaultBudgetFields>(
    "DefaultBudget",
    record::field("id", &DefaultBudgetFields::id, "id", Read::required),
    record::field("groupId", &DefaultBudgetFields::groupId, "group_id", Read::nullable),
    record::field("expenseCategoryId", &DefaultBudgetFields::expenseCategoryId, "expense_category_id", Read::required),
    record::field("amount", &DefaultBudgetFields::amount, "amount", Read::required),
    record::field("createdAt", &DefaultBudgetFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &DefaultBudgetFields::updatedAt, "updated_at", Read::required),
    record::field("userId", &DefaultBudgetFields::userId, "user_id", Read::nullable));

} // namespace

DefaultBudget::DefaultBudget(Fields fields) : _f(std::move(fields)) {}

DefaultBudget DefaultBudget::fromJson(const QJsonObject &json) { return DefaultBudget(kDefaultBudgetFields.readNamed(json)); }
OrderedJsonObject DefaultBudget::toJson() const { return kDefaultBudgetFields.toJson(_f); }
QString DefaultBudget::toString() const { return kDefaultBudgetFields.toString(_f); }
bool DefaultBudget::operator==(const DefaultBudget &other) const { return kDefaultBudgetFields.equal(_f, other._f); }
size_t qHash(const DefaultBudget &value, size_t seed) { return kDefaultBudgetFields.hash(value.fields(), seed); }

} // namespace kivelo
