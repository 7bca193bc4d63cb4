#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// The shape every record follows: immutable fields, a strict fromJson, toJson with snake_case keys
// in field order, equality, a text form and copyWith.
class ExampleRecord {
public:
    // copyWith's argument: an empty optional keeps the field. Nullable fields take an optional of an
    // optional so they can also be cleared: `.memo = std::optional<QString>()`.
    struct Changes {
        std::optional<QString> title = {};
        std::optional<std::optional<QString>> memo = {};
        std::optional<int> sortOrder = {};
        std::optional<bool> isDone = {};
        std::optional<std::optional<Timestamp>> dueAt = {};
    };

    ExampleRecord(QString id, QString title, std::optional<QString> memo, int sortOrder, bool isDone,
                  Timestamp createdAt, std::optional<Timestamp> dueAt);

    static ExampleRecord fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    ExampleRecord copyWith(const Changes &changes) const;
    QString toString() const;
    bool operator==(const ExampleRecord &) const = default;

    const QString &id() const { return _id; }
    const QString &title() const { return _title; }
    const std::optional<QString> &memo() const { return _memo; }
    int sortOrder() const { return _sortOrder; }
    bool isDone() const { return _isDone; }
    const Timestamp &createdAt() const { return _createdAt; }
    const std::optional<Timestamp> &dueAt() const { return _dueAt; }

private:
    QString _id;
    QString _title;
    std::optional<QString> _memo;
    int _sortOrder;
    bool _isDone;
    Timestamp _createdAt;
    std::optional<Timestamp> _dueAt;
};

} // namespace kivelo
