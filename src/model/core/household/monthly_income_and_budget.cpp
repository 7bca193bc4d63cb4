#include "model/core/household/monthly_income_and_budget.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = MonthlyIncomeAndBudget::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "MonthlyIncomeAndBudget",
    record::field("categoryId", &F::categoryId, "category_id", Read::required),
    record::field("categoryName", &F::categoryName, "category_name", Read::required),
    record::field("emoji", &F::emoji, "emoji", Read::orDefault),
    record::field("amount", &F::amount, "amount", Read::nullable),
    record::field("totalIncome", &F::totalIncome, "total_income", Read::nullable));

} // namespace

MonthlyIncomeAndBudget::MonthlyIncomeAndBudget(Fields fields) : _f(std::move(fields)) {}

MonthlyIncomeAndBudget MonthlyIncomeAndBudget::fromJson(const QJsonObject &json) { return MonthlyIncomeAndBudget(kFields.readNamed(json)); }
OrderedJsonObject MonthlyIncomeAndBudget::toJson() const { return kFields.toJson(_f); }
QString MonthlyIncomeAndBudget::toString() const { return kFields.toString(_f); }
bool MonthlyIncomeAndBudget::operator==(const MonthlyIncomeAndBudget &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const MonthlyIncomeAndBudget &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
