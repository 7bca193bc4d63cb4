#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// An expense category of the group's book (no user) or of one member's personal book.
// Listed by ascending sortOrder; soft-deleted through deletedAt.
class ExpenseCategory {
public:
    struct Fields {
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

    // copyWith's argument: an empty optional keeps the field; nullable fields take an optional of
    // an optional so they can be cleared too.
    struct Changes {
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

    explicit ExpenseCategory(Fields fields);

    // Strict reader: a missing required value or a value of the wrong kind fails with
    // RecordFormatException naming the key and this record.
    static ExpenseCategory fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    ExpenseCategory copyWith(const Changes &changes) const;
    bool operator==(const ExpenseCategory &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const std::optional<QString> &parentCategoryId() const { return _f.parentCategoryId; }
    const QString &groupId() const { return _f.groupId; }
    const std::optional<QString> &userId() const { return _f.userId; }
    const QString &name() const { return _f.name; }
    const std::optional<QString> &emoji() const { return _f.emoji; }
    int sortOrder() const { return _f.sortOrder; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }

private:
    Fields _f;
};

size_t qHash(const ExpenseCategory &value, size_t seed = 0);

} // namespace kivelo
