#include "model/core/household/book_category.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using BookCategoryRow = BookCategoryFields;
using record::Read;

// One table per kind: only the record's name differs.
auto describeBookCategory(const char *record) {
    return record::describe<BookCategoryRow>(
        record,
        record::field("id", &BookCategoryRow::id, "id", Read::required),
        record::field("parentCategoryId", &BookCategoryRow::parentCategoryId, "parent_category_id", Read::nullable),
        record::field("groupId", &BookCategoryRow::groupId, "group_id", Read::required),
        record::field("userId", &BookCategoryRow::userId, "user_id", Read::nullable),
        record::field("name", &BookCategoryRow::name, "name", Read::required),
        record::field("emoji", &BookCategoryRow::emoji, "emoji", Read::nullable),
        record::field("sortOrder", &BookCategoryRow::sortOrder, "sort_order", Read::required | Read::anyNumber),
        record::field("createdAt", &BookCategoryRow::createdAt, "created_at", Read::required),
        record::field("updatedAt", &BookCategoryRow::updatedAt, "updated_at", Read::required),
        record::field("deletedAt", &BookCategoryRow::deletedAt, "deleted_at", Read::nullable));
}

const auto kExpenseCategoryFields = describeBookCategory("ExpenseCategory");
const auto kIncomeCategoryFields = describeBookCategory("IncomeCategory");

} // namespace

template<>
const RecordTable<BookCategoryFields> &BookCategory<BookCategoryKind::expense>::table() {
    return record::tableOf<kExpenseCategoryFields>();
}

template<>
const RecordTable<BookCategoryFields> &BookCategory<BookCategoryKind::income>::table() {
    return record::tableOf<kIncomeCategoryFields>();
}

BookCategoryFields withChanges(BookCategoryFields f, const BookCategoryChanges &changes) {
    if (changes.id) f.id = *changes.id;
    if (changes.parentCategoryId) f.parentCategoryId = *changes.parentCategoryId;
    if (changes.groupId) f.groupId = *changes.groupId;
    if (changes.userId) f.userId = *changes.userId;
    if (changes.name) f.name = *changes.name;
    if (changes.emoji) f.emoji = *changes.emoji;
    if (changes.sortOrder) f.sortOrder = *changes.sortOrder;
    if (changes.createdAt) f.createdAt = *changes.createdAt;
    if (changes.updatedAt) f.updatedAt = *changes.updatedAt;
    if (changes.deletedAt) f.deletedAt = *changes.deletedAt;
    return f;
}

} // namespace kivelo
