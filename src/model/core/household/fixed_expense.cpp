#include "model/core/household/fixed_expense.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = FixedExpense::Fields;
using record::Read;

// The embedded category; a failure inside it names "<key>.<field>".
ExpenseCategory readCategory(const JsonReader &r, const QString &key) {
    const QJsonObject object = r.object(key);
    try {
        return ExpenseCategory::fromJson(object);
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

const auto kFields = record::describe<F>(
    "FixedExpense",
    record::field("id", &F::id, "id", Read::required),
    record::field("expenseCategoryId", &F::expenseCategoryId, "expense_category_id", Read::required),
    record::field("recordedByUserId", &F::recordedByUserId, "recorded_by_user_id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::nullable),
    record::field("name", &F::name, "name", Read::required),
    record::field("amount", &F::amount, "amount", Read::required),
    record::field("dayOfMonth", &F::dayOfMonth, "day_of_month", Read::required | Read::anyNumber),
    record::field("timeOfDay", &F::timeOfDay, "time_of_day", Read::required),
    record::field("timezone", &F::timezone, "timezone", Read::required),
    record::field("note", &F::note, "note", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &F::deletedAt, "deleted_at", Read::nullable),
    record::field("expenseCategory", &F::expenseCategory, "expense_category", Read::nullable, readCategory),
    record::field("payerId", &F::payerId, "payer_id", Read::nullable),
    record::field("endDate", &F::endDate, "end_date", Read::nullable));

} // namespace

FixedExpense::FixedExpense(Fields fields) : _f(std::move(fields)) {}

FixedExpense FixedExpense::fromJson(const QJsonObject &json) { return FixedExpense(kFields.readNamed(json)); }
OrderedJsonObject FixedExpense::toJson() const { return kFields.toJson(_f); }
QString FixedExpense::toString() const { return kFields.toString(_f); }
bool FixedExpense::operator==(const FixedExpense &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const FixedExpense &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
