#include "model/core/todo/create_todo.h"

#include "model/core/account/record_text.h"

#include <QHashFunctions>

namespace kivelo {

CreateTodo::CreateTodo(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject CreateTodo::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _f.id)
        .insert(QStringLiteral("title"), _f.title)
        .insert(QStringLiteral("description"), _f.description)
        .insert(QStringLiteral("due_date"), _f.dueDate)
        .insert(QStringLiteral("category_id"), _f.categoryId)
        .insert(QStringLiteral("group_id"), _f.groupId)
        .insert(QStringLiteral("created_user_id"), _f.createdUserId)
        .insert(QStringLiteral("assignee_id"), _f.assigneeId)
        .insert(QStringLiteral("assigned_to_all"), _f.assignedToAll);
    return json;
}

QString CreateTodo::toString() const {
    return QStringLiteral("CreateTodo(id: %1, title: %2, description: %3, dueDate: %4, categoryId: %5, groupId: %6, "
                          "createdUserId: %7, assigneeId: %8, assignedToAll: %9)")
        .arg(_f.id, _f.title, RecordText::of(_f.description), RecordText::of(_f.dueDate),
             RecordText::of(_f.categoryId), _f.groupId, _f.createdUserId, RecordText::of(_f.assigneeId),
             RecordText::of(_f.assignedToAll));
}

size_t qHash(const CreateTodo &c, size_t seed) {
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    seed = qHashMulti(seed, QStringLiteral("CreateTodo"), c.id(), c.title(), text(c.description()),
                      c.dueDate() ? c.dueDate()->toIso8601() : QString(), text(c.categoryId()));
    return qHashMulti(seed, c.groupId(), c.createdUserId(), text(c.assigneeId()), c.assignedToAll());
}

} // namespace kivelo
