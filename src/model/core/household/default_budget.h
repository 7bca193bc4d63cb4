#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// The standing monthly budget of one expense category.
class DefaultBudget {
public:
    struct Fields {
        QString id = {};
        std::optional<QString> groupId = {};
        QString expenseCategoryId = {};
        double amount = 0.0;
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<QString> userId = {};
    };

    explicit DefaultBudget(Fields fields);

    // Strict reader: a missing required value or a value of the wrong kind fails with
    // RecordFormatException naming the key and this record.
    static DefaultBudget fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const DefaultBudget &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const std::optional<QString> &groupId() const { return _f.groupId; }
    const QString &expenseCategoryId() const { return _f.expenseCategoryId; }
    double amount() const { return _f.amount; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const std::optional<QString> &userId() const { return _f.userId; }

private:
    Fields _f;
};

size_t qHash(const DefaultBudget &value, size_t seed = 0);

} // namespace kivelo
