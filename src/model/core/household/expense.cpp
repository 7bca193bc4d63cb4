#include "model/core/household/expense.h"

#include "foundation/core/record_fields.h"

#include <QJsonArray>

namespace kivelo {

namespace {

using record::Read;

QList<ExpenseImage> readImages(const JsonReader &r, const QString &key) {
    const QJsonArray items = r.array(key);
    QList<ExpenseImage> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString at = QStringLiteral("%1[%2]").arg(key).arg(i);
        if (!items.at(i).isObject()) {
            throw RecordFormatException(at, JsonReader::mismatch("object", items.at(i)));
        }
        try {
            out.append(ExpenseImage::fromJson(items.at(i).toObject()));
        } catch (const RecordFormatException &e) {
            throw e.nestedIn(at);
        }
    }
    return out;
}

using IF = ExpenseImage::Fields;
const auto kImageFields = record::describe<IF>(
    "ExpenseImage",
    record::field("expenseId", &IF::expenseId, "expense_id", Read::nullable),
    record::field("appImage", &IF::appImage, "app_image", Read::nullable, record::nested<AppImage>));

using ExpenseFields = Expense::Fields;
const auto kExpenseFields = record::describe<ExpenseFields>(
    "Expense",
    record::field("id", &ExpenseFields::id, "id", Read::required),
    record::field("expenseCategoryId", &ExpenseFields::expenseCategoryId, "expense_category_id", Read::required),
    record::field("recordedByUserId", &ExpenseFields::recordedByUserId, "recorded_by_user_id", Read::required),
    record::field("groupId", &ExpenseFields::groupId, "group_id", Read::nullable),
    record::field("name", &ExpenseFields::name, "name", Read::required),
    record::field("date", &ExpenseFields::date, "date", Read::required),
    record::field("amount", &ExpenseFields::amount, "amount", Read::required),
    record::field("note", &ExpenseFields::note, "note", Read::nullable),
    record::field("createdAt", &ExpenseFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &ExpenseFields::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &ExpenseFields::deletedAt, "deleted_at", Read::nullable),
    record::field("expenseCategory", &ExpenseFields::expenseCategory, "expense_category", Read::nullable, record::nested<ExpenseCategory>),
    record::field("payerId", &ExpenseFields::payerId, "payer_id", Read::nullable),
    record::field("expenseImages", &ExpenseFields::expenseImages, "expense_images", Read::orDefault, readImages));

} // namespace

ExpenseImage::ExpenseImage(Fields fields) : _f(std::move(fields)) {}
ExpenseImage ExpenseImage::fromJson(const QJsonObject &json) { return ExpenseImage(kImageFields.readNamed(json)); }
OrderedJsonObject ExpenseImage::toJson() const { return kImageFields.toJson(_f); }
QString ExpenseImage::toString() const { return kImageFields.toString(_f); }
bool ExpenseImage::operator==(const ExpenseImage &other) const { return kImageFields.equal(_f, other._f); }
size_t qHash(const ExpenseImage &value, size_t seed) { return kImageFields.hash(value.fields(), seed); }

Expense::Expense(Fields fields) : _f(std::move(fields)) {}
Expense Expense::fromJson(const QJsonObject &json) { return Expense(kExpenseFields.readNamed(json)); }
OrderedJsonObject Expense::toJson() const { return kExpenseFields.toJson(_f); }
QString Expense::toString() const { return kExpenseFields.toString(_f); }
bool Expense::operator==(const Expense &other) const { return kExpenseFields.equal(_f, other._f); }
size_t qHash(const Expense &value, size_t seed) { return kExpenseFields.hash(value.fields(), seed); }

QList<AppImage> Expense::images() const {
    QList<AppImage> out;
    for (const ExpenseImage &link : _f.expenseImages) {
        if (link.appImage()) out.append(*link.appImage());
    }
    return out;
}

} // namespace kivelo
