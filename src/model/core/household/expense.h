#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/household/expense_category.h"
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

// One expense entry with, when read along, its category and its receipt links.
class Expense {
public:
    struct Fields {
        QString id = {};
        QString expenseCategoryId = {};
        QString recordedByUserId = {};
        std::optional<QString> groupId = {};
        QString name = {};
        Timestamp date = {};
        double amount = 0.0;
        std::optional<QString> note = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
        std::optional<ExpenseCategory> expenseCategory = {};
        std::optional<QString> payerId = {};
        QList<ExpenseImage> expenseImages = {};
    };

    explicit Expense(Fields fields);

    // Strict reader; a missing or null "expense_images" reads as no links, an element that is not
    // an object fails.
    static Expense fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Expense &other) const;

    // The stored pictures of the links that carry one, in link order.
    QList<AppImage> images() const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &expenseCategoryId() const { return _f.expenseCategoryId; }
    const QString &recordedByUserId() const { return _f.recordedByUserId; }
    const std::optional<QString> &groupId() const { return _f.groupId; }
    const QString &name() const { return _f.name; }
    const Timestamp &date() const { return _f.date; }
    double amount() const { return _f.amount; }
    const std::optional<QString> &note() const { return _f.note; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }
    const std::optional<ExpenseCategory> &expenseCategory() const { return _f.expenseCategory; }
    const std::optional<QString> &payerId() const { return _f.payerId; }
    const QList<ExpenseImage> &expenseImages() const { return _f.expenseImages; }

private:
    Fields _f;
};

size_t qHash(const Expense &value, size_t seed = 0);

} // namespace kivelo
