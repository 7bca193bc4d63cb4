/*
 * Carries one category line of a month's income between JSON and a typed record, with text,
 * equality and hash drawn from the same table of field rows. The total is taken from the JSON as
 * it stands and not summed here.
 */
#include "model/core/household/monthly_income_and_budget.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using MonthlyIncomeAndBudgetFields = MonthlyIncomeAndBudget::Fields;
using record::Read;

// The emoji falls back to a default where category_id and category_name must be present. With
// amount null and total_income 1200, the record holds no amount and 1200.0 received.
const auto kMonthlyIncomeAndBudgetFields = record::describe<MonthlyIncomeAndBudgetFields>(
    "MonthlyIncomeAndBudget",
    record::field("categoryId", &MonthlyIncomeAndBudgetFields::categoryId, "category_id", Read::required),
    record::field("categoryName", &MonthlyIncomeAndBudgetFields::categoryName, "category_name", Read::required),
    record::field("emoji", &MonthlyIncomeAndBudgetFields::emoji, "emoji", Read::orDefault),
    record::field("amount", &MonthlyIncomeAndBudgetFields::amount, "amount", Read::nullable),
    record::field("totalIncome", &MonthlyIncomeAndBudgetFields::totalIncome, "total_income", Read::nullable));

} // namespace

MonthlyIncomeAndBudget::MonthlyIncomeAndBudget(Fields fields) : _f(std::move(fields)) {}

// Any exception from the table's read passes straight to the caller; no partial record is
// returned.
MonthlyIncomeAndBudget MonthlyIncomeAndBudget::fromJson(const QJsonObject &json) { return MonthlyIncomeAndBudget(kMonthlyIncomeAndBudgetFields.readNamed(json)); }
OrderedJsonObject MonthlyIncomeAndBudget::toJson() const { return kMonthlyIncomeAndBudgetFields.toJson(_f); }
QString MonthlyIncomeAndBudget::toString() const { return kMonthlyIncomeAndBudgetFields.toString(_f); }
bool MonthlyIncomeAndBudget::operator==(const MonthlyIncomeAndBudget &other) const { return kMonthlyIncomeAndBudgetFields.equal(_f, other._f); }
size_t qHash(const MonthlyIncomeAndBudget &value, size_t seed) { return kMonthlyIncomeAndBudgetFields.hash(value.fields(), seed); }

} // namespace kivelo
