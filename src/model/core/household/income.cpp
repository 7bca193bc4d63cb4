/*
 * Converts income entries between JSON and typed records, and gives them text, equality and a
 * hash, all from one table of field rows. The row for the embedded category passes that object on
 * to the IncomeCategory reader, while income_category_id is read on its own and stays available
 * when the object is null.
 */
#include "model/core/household/income.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using IncomeFields = Income::Fields;
using record::Read;

// The embedded category; a failure inside it names "<key>.<field>".

const auto kIncomeFields = record::describe<IncomeFields>(
    "Income",
    record::field("id", &IncomeFields::id, "id", Read::required),
    record::field("incomeCategoryId", &IncomeFields::incomeCategoryId, "income_category_id", Read::required),
    record::field("recordedByUserId", &IncomeFields::recordedByUserId, "recorded_by_user_id", Read::required),
    record::field("groupId", &IncomeFields::groupId, "group_id", Read::nullable),
    record::field("name", &IncomeFields::name, "name", Read::required),
    record::field("date", &IncomeFields::date, "date", Read::required),
    record::field("amount", &IncomeFields::amount, "amount", Read::required),
    record::field("note", &IncomeFields::note, "note", Read::nullable),
    record::field("createdAt", &IncomeFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &IncomeFields::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &IncomeFields::deletedAt, "deleted_at", Read::nullable),
    record::field("incomeCategory", &IncomeFields::incomeCategory, "income_category", Read::nullable, record::nested<IncomeCategory>));

} // namespace

Income::Income(Fields fields) : _f(std::move(fields)) {}

// The record is built after the whole read has succeeded, so a failing field leaves no half-filled
// Income behind.
Income Income::fromJson(const QJsonObject &json) { return Income(kIncomeFields.readNamed(json)); }
OrderedJsonObject Income::toJson() const { return kIncomeFields.toJson(_f); }
QString Income::toString() const { return kIncomeFields.toString(_f); }
// Compares the embedded category as well: an income from the month list, which has none, differs
// from the same income from the single read.
bool Income::operator==(const Income &other) const { return kIncomeFields.equal(_f, other._f); }
size_t qHash(const Income &value, size_t seed) { return kIncomeFields.hash(value.fields(), seed); }

} // namespace kivelo
