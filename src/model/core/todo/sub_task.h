#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QJsonObject>
#include <QString>

namespace kivelo {

// One sub-task of a todo, in its position within the todo.
class SubTask {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        bool isCompleted = false;
        QString todoId = {};
        int sortOrder = 0;
    };

    explicit SubTask(Fields fields);
    SubTask(QString id, QString title, bool isCompleted, QString todoId, int sortOrder);

    // A sub-task as embedded in its todo by the todo function: it belongs to `todoId` whatever the
    // row says. `completed` and `sort_order` default to false and 0.
    static SubTask fromJson(const QJsonObject &json, const QString &todoId);
    OrderedJsonObject toJson() const;
    // "SubTask(id: …, title: …, isCompleted: …, todoId: …, sortOrder: …)"
    QString toString() const;
    bool operator==(const SubTask &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    bool isCompleted() const { return _f.isCompleted; }
    const QString &todoId() const { return _f.todoId; }
    int sortOrder() const { return _f.sortOrder; }

private:
    Fields _f;
};

size_t qHash(const SubTask &subTask, size_t seed = 0);

} // namespace kivelo
