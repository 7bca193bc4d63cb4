#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One expense category of a budget period with its standing budget (none: no budget) and the
// sum of its expenses (none: nothing spent). A category without an emoji reads with "", so one
// such category does not fail the whole month.
class MonthlyExpenseAndBudget {
public:
    struct Fields {
        QString categoryId = {};
        QString categoryName = {};
        QString emoji = {};
        std::optional<double> amount = {};
        std::optional<double> totalExpense = {};
    };

    explicit MonthlyExpenseAndBudget(Fields fields);

    // Strict reader: a missing required value or a value of the wrong kind fails with
    // RecordFormatException naming the key and this record.
    static MonthlyExpenseAndBudget fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const MonthlyExpenseAndBudget &other) const;

    const Fields &fields() const { return _f; }
    const QString &categoryId() const { return _f.categoryId; }
    const QString &categoryName() const { return _f.categoryName; }
    const QString &emoji() const { return _f.emoji; }
    const std::optional<double> &amount() const { return _f.amount; }
    const std::optional<double> &totalExpense() const { return _f.totalExpense; }

private:
    Fields _f;
};

size_t qHash(const MonthlyExpenseAndBudget &value, size_t seed = 0);

} // namespace kivelo
