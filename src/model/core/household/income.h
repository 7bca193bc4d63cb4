#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/household/income_category.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One income entry. The single read embeds its category; the month list does not.
class Income {
public:
    struct Fields {
        QString id = {};
        QString incomeCategoryId = {};
        QString recordedByUserId = {};
        std::optional<QString> groupId = {};
        QString name = {};
        Timestamp date = {};
        double amount = 0.0;
        std::optional<QString> note = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
        std::optional<IncomeCategory> incomeCategory = {};
    };

    explicit Income(Fields fields);

    // Strict reader: a missing required value or a value of the wrong kind fails with
    // RecordFormatException naming the key and this record.
    static Income fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Income &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &incomeCategoryId() const { return _f.incomeCategoryId; }
    const QString &recordedByUserId() const { return _f.recordedByUserId; }
    const std::optional<QString> &groupId() const { return _f.groupId; }
    const QString &name() const { return _f.name; }
    const Timestamp &date() const { return _f.date; }
    double amount() const { return _f.amount; }
    const std::optional<QString> &note() const { return _f.note; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }
    const std::optional<IncomeCategory> &incomeCategory() const { return _f.incomeCategory; }

private:
    Fields _f;
};

size_t qHash(const Income &value, size_t seed = 0);

} // namespace kivelo
