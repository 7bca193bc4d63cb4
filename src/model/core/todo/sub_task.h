#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QString>

namespace kivelo {

// One sub-task of a todo, in its position within the todo.
class SubTask {
public:
    SubTask(QString id, QString title, bool isCompleted, QString todoId, int sortOrder);

    OrderedJsonObject toJson() const;
    // "SubTask(id: …, title: …, isCompleted: …, todoId: …, sortOrder: …)"
    QString toString() const;
    bool operator==(const SubTask &) const = default;

    const QString &id() const { return _id; }
    const QString &title() const { return _title; }
    bool isCompleted() const { return _isCompleted; }
    const QString &todoId() const { return _todoId; }
    int sortOrder() const { return _sortOrder; }

private:
    QString _id;
    QString _title;
    bool _isCompleted;
    QString _todoId;
    int _sortOrder;
};

size_t qHash(const SubTask &subTask, size_t seed = 0);

} // namespace kivelo
