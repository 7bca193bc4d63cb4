#pragma once

#include "foundation/core/table_record.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// A category of the group's book (no user) or of one member's personal book, for expenses
// (`expense_categories`) or incomes (`income_categories`). Listed by ascending sortOrder;
// soft-deleted through deletedAt. One record under two names (ExpenseCategory, IncomeCategory).
enum class BookCategoryKind { expense, income };

struct BookCategoryFields {
    QString id = {};
    std::optional<QString> parentCategoryId = {};
    QString groupId = {};
    std::optional<QString> userId = {};
    QString name = {};
    std::optional<QString> emoji = {};
    int sortOrder = 0;
    Timestamp createdAt = {};
    Timestamp updatedAt = {};
    std::optional<Timestamp> deletedAt = {};
};

// An expense category's copyWith argument: an empty optional keeps the field; nullable fields take
// an optional of an optional so they can be cleared too.
struct BookCategoryChanges {
    std::optional<QString> id = {};
    std::optional<std::optional<QString>> parentCategoryId = {};
    std::optional<QString> groupId = {};
    std::optional<std::optional<QString>> userId = {};
    std::optional<QString> name = {};
    std::optional<std::optional<QString>> emoji = {};
    std::optional<int> sortOrder = {};
    std::optional<Timestamp> createdAt = {};
    std::optional<Timestamp> updatedAt = {};
    std::optional<std::optional<Timestamp>> deletedAt = {};
};

// `fields` with the values `changes` sets.
BookCategoryFields withChanges(BookCategoryFields fields, const BookCategoryChanges &changes);

template<BookCategoryKind Kind>
class BookCategory : public TableRecord<BookCategory<Kind>, BookCategoryFields> {
public:
    using TableRecord<BookCategory<Kind>, BookCategoryFields>::TableRecord;
    using Changes = BookCategoryChanges;

    static const RecordTable<BookCategoryFields> &table();

    BookCategory copyWith(const Changes &changes) const
        requires(Kind == BookCategoryKind::expense)
    {
        return BookCategory(withChanges(this->fields(), changes));
    }

    const QString &id() const { return this->fields().id; }
    const std::optional<QString> &parentCategoryId() const { return this->fields().parentCategoryId; }
    const QString &groupId() const { return this->fields().groupId; }
    const std::optional<QString> &userId() const { return this->fields().userId; }
    const QString &name() const { return this->fields().name; }
    const std::optional<QString> &emoji() const { return this->fields().emoji; }
    int sortOrder() const { return this->fields().sortOrder; }
    const Timestamp &createdAt() const { return this->fields().createdAt; }
    const Timestamp &updatedAt() const { return this->fields().updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return this->fields().deletedAt; }
};

template<>
const RecordTable<BookCategoryFields> &BookCategory<BookCategoryKind::expense>::table();
template<>
const RecordTable<BookCategoryFields> &BookCategory<BookCategoryKind::income>::table();

using ExpenseCategory = BookCategory<BookCategoryKind::expense>;
using IncomeCategory = BookCategory<BookCategoryKind::income>;

} // namespace kivelo
