#include "model/core/household/income.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = Income::Fields;
using record::Read;

// The embedded category; a failure inside it names "<key>.<field>".
IncomeCategory readCategory(const JsonReader &r, const QString &key) {
    const QJsonObject object = r.object(key);
    try {
        return IncomeCategory::fromJson(object);
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

const auto kFields = record::describe<F>(
    "Income",
    record::field("id", &F::id, "id", Read::required),
    record::field("incomeCategoryId", &F::incomeCategoryId, "income_category_id", Read::required),
    record::field("recordedByUserId", &F::recordedByUserId, "recorded_by_user_id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::nullable),
    record::field("name", &F::name, "name", Read::required),
    record::field("date", &F::date, "date", Read::required),
    record::field("amount", &F::amount, "amount", Read::required),
    record::field("note", &F::note, "note", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &F::deletedAt, "deleted_at", Read::nullable),
    record::field("incomeCategory", &F::incomeCategory, "income_category", Read::nullable, readCategory));

} // namespace

Income::Income(Fields fields) : _f(std::move(fields)) {}

Income Income::fromJson(const QJsonObject &json) { return Income(kFields.readNamed(json)); }
OrderedJsonObject Income::toJson() const { return kFields.toJson(_f); }
QString Income::toString() const { return kFields.toString(_f); }
bool Income::operator==(const Income &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const Income &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
