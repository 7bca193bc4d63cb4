/*
 * Reads and writes one category line of a month's expenses against its budget, using one table of
 * field rows for JSON, text, equality and hash. The sums arrive ready-made; no adding or comparing
 * with the budget happens here.
 */
#include "model/core/household/monthly_expense_and_budget.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using MonthlyExpenseAndBudgetFields = MonthlyExpenseAndBudget::Fields;
using record::Read;

// Null amounts stay none and are not turned into 0. Example: category_id "c1", category_name
// "Food", no emoji, amount null and total_expense 250 read as emoji "", no budget and 250.0 spent.
const auto kMonthlyExpenseAndBudgetFields = record::describe<MonthlyExpenseAndBudgetFields>(
    "MonthlyExpenseAndBudget",
    record::field("categoryId", &MonthlyExpenseAndBudgetFields::categoryId, "category_id", Read::required),
    record::field("categoryName", &MonthlyExpenseAndBudgetFields::categoryName, "category_name", Read::required),
    record::field("emoji", &MonthlyExpenseAndBudgetFields::emoji, "emoji", Read::orDefault),
    record::field("amount", &MonthlyExpenseAndBudgetFields::amount, "amount", Read::nullable),
    record::field("totalExpense", &MonthlyExpenseAndBudgetFields::totalExpense, "total_expense", Read::nullable));

} // namespace

MonthlyExpenseAndBudget::MonthlyExpenseAndBudget(Fields fields) : _f(std::move(fields)) {}

MonthlyExpenseAndBudget MonthlyExpenseAndBudget::fromJson(const QJsonObject &json) { return MonthlyExpenseAndBudget(kMonthlyExpenseAndBudgetFields.readNamed(json)); }
OrderedJsonObject MonthlyExpenseAndBudget::toJson() const { return kMonthlyExpenseAndBudgetFields.toJson(_f); }
QString MonthlyExpenseAndBudget::toString() const { return kMonthlyExpenseAndBudgetFields.toString(_f); }
bool MonthlyExpenseAndBudget::operator==(const MonthlyExpenseAndBudget &other) const { return kMonthlyExpenseAndBudgetFields.equal(_f, other._f); }
size_t qHash(const MonthlyExpenseAndBudget &value, size_t seed) { return kMonthlyExpenseAndBudgetFields.hash(value.fields(), seed); }

} // namespace kivelo
