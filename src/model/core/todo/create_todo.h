#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// What a todo create or update writes, built by the todo form. At most one assignee is written.
class CreateTodo {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> description = {};
        std::optional<Timestamp> dueDate = {};
        std::optional<QString> categoryId = {};
        QString groupId = {};
        QString createdUserId = {};
        // Stored and written separately from assignedToAll, and the constructor doesn't compare
        // the two, so the code that fills Fields must make them agree.
        std::optional<QString> assigneeId = {};
        bool assignedToAll = false;

        bool operator==(const Fields &) const = default;
    };

    explicit CreateTodo(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const CreateTodo &other) const;

    // For a changed version, copy this, alter the copy and pass it to the constructor.
    const Fields &fields() const { return _f; }

    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const std::optional<Timestamp> &dueDate() const { return _f.dueDate; }
    const std::optional<QString> &categoryId() const { return _f.categoryId; }
    const QString &groupId() const { return _f.groupId; }
    const QString &createdUserId() const { return _f.createdUserId; }
    const std::optional<QString> &assigneeId() const { return _f.assigneeId; }
    bool assignedToAll() const { return _f.assignedToAll; }

private:
    Fields _f;
};

size_t qHash(const CreateTodo &input, size_t seed = 0);

} // namespace kivelo
