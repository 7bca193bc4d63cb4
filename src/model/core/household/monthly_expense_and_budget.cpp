#include "model/core/household/monthly_expense_and_budget.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = MonthlyExpenseAndBudget::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "MonthlyExpenseAndBudget",
    record::field("categoryId", &F::categoryId, "category_id", Read::required),
    record::field("categoryName", &F::categoryName, "category_name", Read::required),
    record::field("emoji", &F::emoji, "emoji", Read::orDefault),
    record::field("amount", &F::amount, "amount", Read::nullable),
    record::field("totalExpense", &F::totalExpense, "total_expense", Read::nullable));

} // namespace

MonthlyExpenseAndBudget::MonthlyExpenseAndBudget(Fields fields) : _f(std::move(fields)) {}

MonthlyExpenseAndBudget MonthlyExpenseAndBudget::fromJson(const QJsonObject &json) { return MonthlyExpenseAndBudget(kFields.readNamed(json)); }
OrderedJsonObject MonthlyExpenseAndBudget::toJson() const { return kFields.toJson(_f); }
QString MonthlyExpenseAndBudget::toString() const { return kFields.toString(_f); }
bool MonthlyExpenseAndBudget::operator==(const MonthlyExpenseAndBudget &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const MonthlyExpenseAndBudget &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
