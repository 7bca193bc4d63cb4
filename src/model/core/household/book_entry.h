#pragma once

#include "foundation/core/table_record.h"
#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/household/book_category.h"
#include "model/core/media/app_image.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One link of an expense to a stored receipt picture. The expense reads select only the picture,
// so expenseId is none there.
class ExpenseImage {
public:
    struct Fields {
        std::optional<QString> expenseId = {};
        std::optional<AppImage> appImage = {};
    };

    explicit ExpenseImage(Fields fields);

    static ExpenseImage fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ExpenseImage &other) const;

    const Fields &fields() const { return _f; }
    const std::optional<QString> &expenseId() const { return _f.expenseId; }
    const std::optional<AppImage> &appImage() const { return _f.appImage; }

private:
    Fields _f;
};

size_t qHash(const ExpenseImage &value, size_t seed = 0);

// The values of one entry of a book. The payer and the receipt links are an expense's only: an
// income neither reads nor writes them.
template<BookCategoryKind Kind>
struct BookEntryFields {
    QString id = {};
    QString categoryId = {};
    QString recordedByUserId = {};
    std::optional<QString> groupId = {};
    QString name = {};
    Timestamp date = {};
    double amount = 0.0;
    std::optional<QString> note = {};
    Timestamp createdAt = {};
    Timestamp updatedAt = {};
    std::optional<Timestamp> deletedAt = {};
    std::optional<BookCategory<Kind>> category = {};
    std::optional<QString> payerId = {};
    QList<ExpenseImage> expenseImages = {};
};

// One entry of the group's or a member's book: an expense with, when read along, its category,
// its payer and its receipt links (Expense), or an income with its category (Income); the month
// list of incomes does not embed the category. One record under two names; the column names carry
// the kind ("expense_category_id", "income_category"). A missing or null "expense_images" reads as
// no links, an element that is not an object fails.
template<BookCategoryKind Kind>
class BookEntry : public TableRecord<BookEntry<Kind>, BookEntryFields<Kind>> {
public:
    using TableRecord<BookEntry<Kind>, BookEntryFields<Kind>>::TableRecord;
    static constexpr bool isExpense = Kind == BookCategoryKind::expense;

    static const RecordTable<BookEntryFields<Kind>> &table();

    const QString &id() const { return this->fields().id; }
    const QString &expenseCategoryId() const
        requires isExpense
    {
        return this->fields().categoryId;
    }
    const QString &incomeCategoryId() const
        requires(!isExpense)
    {
        return this->fields().categoryId;
    }
    const QString &recordedByUserId() const { return this->fields().recordedByUserId; }
    const std::optional<QString> &groupId() const { return this->fields().groupId; }
    const QString &name() const { return this->fields().name; }
    const Timestamp &date() const { return this->fields().date; }
    double amount() const { return this->fields().amount; }
    const std::optional<QString> &note() const { return this->fields().note; }
    const Timestamp &createdAt() const { return this->fields().createdAt; }
    const Timestamp &updatedAt() const { return this->fields().updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return this->fields().deletedAt; }
    const std::optional<ExpenseCategory> &expenseCategory() const
        requires isExpense
    {
        return this->fields().category;
    }
    const std::optional<IncomeCategory> &incomeCategory() const
        requires(!isExpense)
    {
        return this->fields().category;
    }
    const std::optional<QString> &payerId() const
        requires isExpense
    {
        return this->fields().payerId;
    }
    const QList<ExpenseImage> &expenseImages() const
        requires isExpense
    {
        return this->fields().expenseImages;
    }
};

template<>
const RecordTable<BookEntryFields<BookCategoryKind::expense>> &BookEntry<BookCategoryKind::expense>::table();
template<>
const RecordTable<BookEntryFields<BookCategoryKind::income>> &BookEntry<BookCategoryKind::income>::table();

using Expense = BookEntry<BookCategoryKind::expense>;
using Income = BookEntry<BookCategoryKind::income>;

// What an expense offers beyond its fields.
namespace ExpenseExtension {
// The stored pictures of the receipt links that carry one, in link order.
QList<AppImage> images(const Expense &expense);
} // namespace ExpenseExtension

} // namespace kivelo
