#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/household/book_category.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// A monthly recurring expense, kept as a template (none is turned into an expense here).
// endDate is the last day on which it applies; none: no end.
class FixedExpense {
public:
    struct Fields {
        QString id = {};
        QString expenseCategoryId = {};
        QString recordedByUserId = {};
        std::optional<QString> groupId = {};
        QString name = {};
        double amount = 0.0;
        int dayOfMonth = 0;
        QString timeOfDay = {};
        QString timezone = {};
        std::optional<QString> note = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
        std::optional<ExpenseCategory> expenseCategory = {};
        std::optional<QString> payerId = {};
        std::optional<Timestamp> endDate = {};
    };

    explicit FixedExpense(Fields fields);

    // Strict reader: a missing required value or a value of the wrong kind fails with
    // RecordFormatException naming the key and this record.
    static FixedExpense fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const FixedExpense &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &expenseCategoryId() const { return _f.expenseCategoryId; }
    const QString &recordedByUserId() const { return _f.recordedByUserId; }
    const std::optional<QString> &groupId() const { return _f.groupId; }
    const QString &name() const { return _f.name; }
    double amount() const { return _f.amount; }
    int dayOfMonth() const { return _f.dayOfMonth; }
    const QString &timeOfDay() const { return _f.timeOfDay; }
    const QString &timezone() const { return _f.timezone; }
    const std::optional<QString> &note() const { return _f.note; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }
    const std::optional<ExpenseCategory> &expenseCategory() const { return _f.expenseCategory; }
    const std::optional<QString> &payerId() const { return _f.payerId; }
    const std::optional<Timestamp> &endDate() const { return _f.endDate; }

private:
    Fields _f;
};

size_t qHash(const FixedExpense &value, size_t seed = 0);

} // namespace kivelo
