/*
 * Turns stored monthly expense templates into typed records and back, with one row per field
 * steering how it is read, written, printed, compared and hashed. The category appears twice: its
 * id is required, while the embedded object may be null, so a template read without its category
 * still loads. No due date is worked out here; day, time, timezone and end date are just carried.
 */
#include "model/core/household/fixed_expense.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using FixedExpenseFields = FixedExpense::Fields;
using record::Read;

// The embedded category; a failure inside it names "<key>.<field>".

const auto kFixedExpenseFields = record::describe<FixedExpenseFields>(
    "FixedExpense",
    record::field("id", &FixedExpenseFields::id, "id", Read::required),
    record::field("expenseCategoryId", &FixedExpenseFields::expenseCategoryId, "expense_category_id", Read::required),
    record::field("recordedByUserId", &FixedExpenseFields::recordedByUserId, "recorded_by_user_id", Read::required),
    record::field("groupId", &FixedExpenseFields::groupId, "group_id", Read::nullable),
    record::field("name", &FixedExpenseFields::name, "name", Read::required),
    record::field("amount", &FixedExpenseFields::amount, "amount", Read::required),
    record::field("dayOfMonth", &FixedExpenseFields::dayOfMonth, "day_of_month", Read::required | Read::anyNumber),
    record::field("timeOfDay", &FixedExpenseFields::timeOfDay, "time_of_day", Read::required),
    record::field("timezone", &FixedExpenseFields::timezone, "timezone", Read::required),
    record::field("note", &FixedExpenseFields::note, "note", Read::nullable),
    record::field("createdAt", &FixedExpenseFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &FixedExpenseFields::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &FixedExpenseFields::deletedAt, "deleted_at", Read::nullable),
    record::field("expenseCategory", &FixedExpenseFields::expenseCategory, "expense_category", Read::nullable, record::nested<ExpenseCategory>),
    record::field("payerId", &FixedExpenseFields::payerId, "payer_id", Read::nullable),
    record::field("endDate", &FixedExpenseFields::endDate, "end_date", Read::nullable));

} // namespace

// Takes the fields as given, without the table's checks: FixedExpense(Fields{}) has an empty id
// and dayOfMonth 0, while fromJson insists on both keys.
FixedExpense::FixedExpense(Fields fields) : _f(std::move(fields)) {}

FixedExpense FixedExpense::fromJson(const QJsonObject &json) { return FixedExpense(kFixedExpenseFields.readNamed(json)); }
OrderedJsonObject FixedExpense::toJson() const { return kFixedExpenseFields.toJson(_f); }
QString FixedExpense::toString() const { return kFixedExpenseFields.toString(_f); }
// The embedded category is a row too, so the same template read with and without it compares
// unequal.
bool FixedExpense::operator==(const FixedExpense &other) const { return kFixedExpenseFields.equal(_f, other._f); }
// Goes over the same rows as operator==, so equal templates hash alike for one seed, which QHash
// and QSet rely on.
size_t qHash(const FixedExpense &value, size_t seed) { return kFixedExpenseFields.hash(value.fields(), seed); }

} // namespace kivelo
