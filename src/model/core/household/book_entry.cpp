#include "model/core/household/book_entry.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

using record::Read;

namespace {

using ExpenseImageRow = ExpenseImage::Fields;
const auto kExpenseImageFields = record::describe<ExpenseImageRow>(
    "ExpenseImage",
    record::field("expenseId", &ExpenseImageRow::expenseId, "expense_id", Read::nullable),
    record::field("appImage", &ExpenseImageRow::appImage, "app_image", Read::nullable, record::nested<AppImage>));

// The rows both kinds share, in their order, with the kind's names of the category columns;
// `extra` rows follow.
template<BookCategoryKind Kind, typename... Extra>
auto describeBookEntry(const char *record, const char *categoryIdName, const char *categoryIdKey,
                       const char *categoryName, const char *categoryKey, Extra... extra) {
    using Row = BookEntryFields<Kind>;
    return record::describe<Row>(
        record,
        record::field("id", &Row::id, "id", Read::required),
        record::field(categoryIdName, &Row::categoryId, categoryIdKey, Read::required),
        record::field("recordedByUserId", &Row::recordedByUserId, "recorded_by_user_id", Read::required),
        record::field("groupId", &Row::groupId, "group_id", Read::nullable),
        record::field("name", &Row::name, "name", Read::required),
        record::field("date", &Row::date, "date", Read::required),
        record::field("amount", &Row::amount, "amount", Read::required),
        record::field("note", &Row::note, "note", Read::nullable),
        record::field("createdAt", &Row::createdAt, "created_at", Read::required),
        record::field("updatedAt", &Row::updatedAt, "updated_at", Read::required),
        record::field("deletedAt", &Row::deletedAt, "deleted_at", Read::nullable),
        record::field(categoryName, &Row::category, categoryKey, Read::nullable, record::nested<BookCategory<Kind>>),
        extra...);
}

using ExpenseRow = BookEntryFields<BookCategoryKind::expense>;
const auto kExpenseFields = describeBookEntry<BookCategoryKind::expense>(
    "Expense", "expenseCategoryId", "expense_category_id", "expenseCategory", "expense_category",
    record::field("payerId", &ExpenseRow::payerId, "payer_id", Read::nullable),
    record::field("expenseImages", &ExpenseRow::expenseImages, "expense_images", Read::orDefault,
                  record::nestedList<ExpenseImage>));
const auto kIncomeFields = describeBookEntry<BookCategoryKind::income>(
    "Income", "incomeCategoryId", "income_category_id", "incomeCategory", "income_category");

} // namespace

ExpenseImage::ExpenseImage(Fields fields) : _f(std::move(fields)) {}
ExpenseImage ExpenseImage::fromJson(const QJsonObject &json) { return ExpenseImage(kExpenseImageFields.readNamed(json)); }
OrderedJsonObject ExpenseImage::toJson() const { return kExpenseImageFields.toJson(_f); }
QString ExpenseImage::toString() const { return kExpenseImageFields.toString(_f); }
bool ExpenseImage::operator==(const ExpenseImage &other) const { return kExpenseImageFields.equal(_f, other._f); }
size_t qHash(const ExpenseImage &value, size_t seed) { return kExpenseImageFields.hash(value.fields(), seed); }

template<>
const RecordTable<BookEntryFields<BookCategoryKind::expense>> &BookEntry<BookCategoryKind::expense>::table() {
    return record::tableOf<kExpenseFields>();
}

template<>
const RecordTable<BookEntryFields<BookCategoryKind::income>> &BookEntry<BookCategoryKind::income>::table() {
    return record::tableOf<kIncomeFields>();
}

QList<AppImage> ExpenseExtension::images(const Expense &expense) {
    QList<AppImage> out;
    for (const ExpenseImage &link : expense.expenseImages()) {
        if (link.appImage()) out.append(*link.appImage());
    }
    return out;
}

} // namespace kivelo
