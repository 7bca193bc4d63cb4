#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One budget month of the balance history as the backend computes it: balanceDate names the
// month; netBalance is shown as received, never recomputed.
class BalanceHistory {
public:
    struct Fields {
        Timestamp balanceDate = {};
        double totalIncome = 0.0;
        double totalExpense = 0.0;
        double netBalance = 0.0;
    };

    explicit BalanceHistory(Fields fields);

    // Strict reader: a missing required value or a value of the wrong kind fails with
    // RecordFormatException naming the key and this record.
    static BalanceHistory fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const BalanceHistory &other) const;

    const Fields &fields() const { return _f; }
    const Timestamp &balanceDate() const { return _f.balanceDate; }
    double totalIncome() const { return _f.totalIncome; }
    double totalExpense() const { return _f.totalExpense; }
    double netBalance() const { return _f.netBalance; }

private:
    Fields _f;
};

size_t qHash(const BalanceHistory &value, size_t seed = 0);

} // namespace kivelo
