#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One income category of a budget period with the sum of its incomes (none: nothing
// received); incomes have no budget, so amount is none from the backend. An absent emoji reads as "".
class MonthlyIncomeAndBudget {
public:
    struct Fields {
        QString categoryId = {};
        QString categoryName = {};
        QString emoji = {};
        std::optional<double> amount = {};
        std::optional<double> totalIncome = {};
    };

    explicit MonthlyIncomeAndBudget(Fields fields);

    // Strict reader: a missing required value or a value of the wrong kind fails with
    // RecordFormatException naming the key and this record.
    static MonthlyIncomeAndBudget fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const MonthlyIncomeAndBudget &other) const;

    const Fields &fields() const { return _f; }
    const QString &categoryId() const { return _f.categoryId; }
    const QString &categoryName() const { return _f.categoryName; }
    const QString &emoji() const { return _f.emoji; }
    const std::optional<double> &amount() const { return _f.amount; }
    const std::optional<double> &totalIncome() const { return _f.totalIncome; }

private:
    Fields _f;
};

size_t qHash(const MonthlyIncomeAndBudget &value, size_t seed = 0);

} // namespace kivelo
