#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// The shape every record follows: immutable fields, a strict fromJson, toJson with snake_case keys
// in field order, equality, a text form and copyWith. The values live in `Fields`; the .cpp lists
// them once in a table (foundation/core/record_fields.h) that drives everything but copyWith.
class ExampleRecord {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> memo = {};
        int sortOrder = 0;
        bool isDone = false;
        Timestamp createdAt = {};
        std::optional<Timestamp> dueAt = {};
    };

    // copyWith's argument: an empty optional keeps the field. Nullable fields take an optional of an
    // optional so they can also be cleared: `.memo = std::optional<QString>()`.
    struct Changes {
        std::optional<QString> title = {};
        std::optional<std::optional<QString>> memo = {};
        std::optional<int> sortOrder = {};
        std::optional<bool> isDone = {};
        std::optional<std::optional<Timestamp>> dueAt = {};
    };

    explicit ExampleRecord(Fields fields);
    ExampleRecord(QString id, QString title, std::optional<QString> memo, int sortOrder, bool isDone,
                  Timestamp createdAt, std::optional<Timestamp> dueAt);

    static ExampleRecord fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    ExampleRecord copyWith(const Changes &changes) const;
    QString toString() const;
    bool operator==(const ExampleRecord &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &memo() const { return _f.memo; }
    int sortOrder() const { return _f.sortOrder; }
    bool isDone() const { return _f.isDone; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &dueAt() const { return _f.dueAt; }

private:
    Fields _f;
};

size_t qHash(const ExampleRecord &record, size_t seed = 0);

} // namespace kivelo
