#include "model/core/todo/todo.h"

#include "model/core/account/record_text.h"

#include <QHashFunctions>
#include <QStringList>

namespace kivelo {

namespace {

template<typename T>
QString listText(const QList<T> &items) {
    QStringList parts;
    parts.reserve(items.size());
    for (const T &item : items) {
        parts.append(item.toString());
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

template<typename T>
QList<OrderedJsonObject> listJson(const QList<T> &items) {
    QList<OrderedJsonObject> out;
    out.reserve(items.size());
    for (const T &item : items) {
        out.append(item.toJson());
    }
    return out;
}

} // namespace

Todo::Todo(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject Todo::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _f.id)
        .insert(QStringLiteral("title"), _f.title)
        .insert(QStringLiteral("description"), _f.description)
        .insert(QStringLiteral("completed"), _f.isCompleted)
        .insert(QStringLiteral("due_date"), _f.dueDate)
        .insert(QStringLiteral("category_id"), _f.categoryId)
        .insert(QStringLiteral("category_name"), _f.categoryName)
        .insert(QStringLiteral("category_color"), _f.categoryColor)
        .insert(QStringLiteral("group_id"), _f.groupId)
        .insert(QStringLiteral("created_user_id"), _f.createdUserId)
        .insert(QStringLiteral("created_at"), _f.createdAt)
        .insert(QStringLiteral("updated_at"), _f.updatedAt)
        .insert(QStringLiteral("completed_at"), _f.completedAt)
        .insert(QStringLiteral("sub_tasks"), listJson(_f.subTasks))
        .insert(QStringLiteral("assigned_to_all"), _f.assignedToAll)
        .insert(QStringLiteral("todo_assignees"), listJson(_f.todoAssignees));
    return json;
}

QString Todo::toString() const {
    return QStringLiteral("Todo(id: %1, title: %2, description: %3, isCompleted: %4, dueDate: %5, categoryId: %6, "
                          "categoryName: %7, categoryColor: %8, groupId: %9, createdUserId: %10, createdAt: %11, "
                          "updatedAt: %12, completedAt: %13, subTasks: %14, assignedToAll: %15, todoAssignees: %16)")
        .arg(_f.id, _f.title, RecordText::of(_f.description), RecordText::of(_f.isCompleted),
             RecordText::of(_f.dueDate), RecordText::of(_f.categoryId), RecordText::of(_f.categoryName),
             RecordText::of(_f.categoryColor), _f.groupId)
        .arg(_f.createdUserId, RecordText::of(_f.createdAt), RecordText::of(_f.updatedAt),
             RecordText::of(_f.completedAt), listText(_f.subTasks), RecordText::of(_f.assignedToAll),
             listText(_f.todoAssignees));
}

size_t qHash(const Todo &t, size_t seed) {
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    const auto time = [](const std::optional<Timestamp> &v) { return v ? v->toIso8601() : QString(); };
    seed = qHashMulti(seed, QStringLiteral("Todo"), t.id(), t.title(), text(t.description()), t.isCompleted(),
                      time(t.dueDate()), text(t.categoryId()), text(t.categoryName()), text(t.categoryColor()));
    seed = qHashMulti(seed, t.groupId(), t.createdUserId(), t.createdAt().toIso8601(), t.updatedAt().toIso8601(),
                      time(t.completedAt()), t.assignedToAll());
    seed = qHashRange(t.subTasks().begin(), t.subTasks().end(), seed);
    return qHashRange(t.todoAssignees().begin(), t.todoAssignees().end(), seed);
}

} // namespace kivelo
