#include "model/core/todo/sub_task.h"

#include "model/core/account/record_text.h"

#include <QHashFunctions>

namespace kivelo {

SubTask::SubTask(QString id, QString title, bool isCompleted, QString todoId, int sortOrder)
    : _id(std::move(id)), _title(std::move(title)), _isCompleted(isCompleted), _todoId(std::move(todoId)),
      _sortOrder(sortOrder) {}

OrderedJsonObject SubTask::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _id)
        .insert(QStringLiteral("title"), _title)
        .insert(QStringLiteral("completed"), _isCompleted)
        .insert(QStringLiteral("todo_id"), _todoId)
        .insert(QStringLiteral("sort_order"), _sortOrder);
    return json;
}

QString SubTask::toString() const {
    return QStringLiteral("SubTask(id: %1, title: %2, isCompleted: %3, todoId: %4, sortOrder: %5)")
        .arg(_id, _title, RecordText::of(_isCompleted), _todoId, RecordText::of(_sortOrder));
}

size_t qHash(const SubTask &s, size_t seed) {
    return qHashMulti(seed, QStringLiteral("SubTask"), s.id(), s.title(), s.isCompleted(), s.todoId(), s.sortOrder());
}

} // namespace kivelo
