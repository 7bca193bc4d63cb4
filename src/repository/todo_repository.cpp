#include "repository/todo_repository.h"

#include <QJsonObject>

namespace kivelo {

TodoRepository::TodoRepository(std::shared_ptr<TodoDataSource> dataSource) : _dataSource(std::move(dataSource)) {}

// The data source's tasks copy the data source itself, so forwarding needs no coroutine here.
QCoro::Task<QList<Todo>> TodoRepository::getTodos(bool includeCompleted) {
    return _dataSource->fetchTodos(includeCompleted);
}
QCoro::Task<void> TodoRepository::toggleCompletion(QString id, bool completed) {
    return _dataSource->toggleTodoCompletion(std::move(id), completed);
}
QCoro::Task<void> TodoRepository::toggleSubTaskCompletion(QString id, bool completed) {
    return _dataSource->toggleSubTaskCompletion(std::move(id), completed);
}
QCoro::Task<void> TodoRepository::deleteCompletedTodos() { return _dataSource->deleteCompletedTodos(); }
QCoro::Task<QList<TodoCategory>> TodoRepository::getCategories() { return _dataSource->fetchCategories(); }
QCoro::Task<void> TodoRepository::createCategory(QString name) { return _dataSource->createCategory(std::move(name)); }
QCoro::Task<void> TodoRepository::updateCategory(QString id, QString name) {
    return _dataSource->updateCategory(std::move(id), std::move(name));
}
QCoro::Task<void> TodoRepository::deleteCategory(QString id) { return _dataSource->deleteCategory(std::move(id)); }
QCoro::Task<void> TodoRepository::createTodo(CreateTodo input) { return _dataSource->createTodo(std::move(input)); }
QCoro::Task<void> TodoRepository::createSubTasks(QList<CreateSubTask> subTasks) {
    // The rows are built before the task is created, so nothing in it refers to subTasks, which is
    // gone once this function returns.
    return _dataSource->createSubTasks(subTaskRows(subTasks));
}
QCoro::Task<void> TodoRepository::updateTodo(CreateTodo input) { return _dataSource->updateTodo(std::move(input)); }
QCoro::Task<void> TodoRepository::syncSubTasks(QString todoId, QList<CreateSubTask> subTasks) {
    return _dataSource->syncSubTasks(std::move(todoId), subTaskRows(subTasks));
}
QCoro::Task<void> TodoRepository::deleteTodo(QString id) { return _dataSource->deleteTodo(std::move(id)); }

// An empty list gives an empty array. The rows follow the order of the input, but sort_order is
// copied from each sub-task and not counted from its position: sub-tasks with sortOrder 5 and 2
// give rows with 5 and 2, in that order.
QJsonArray TodoRepository::subTaskRows(const QList<CreateSubTask> &subTasks) {
    QJsonArray rows;
    for (const CreateSubTask &s : subTasks) {
        rows.append(QJsonObject{{QStringLiteral("id"), s.id},
                                {QStringLiteral("todo_id"), s.todoId},
                                {QStringLiteral("title"), s.title},
                                {QStringLiteral("sort_order"), s.sortOrder},
                                {QStringLiteral("completed"), s.completed},
                                {QStringLiteral("created_at"), Timestamp::now().toIso8601()},
                                {QStringLiteral("updated_at"), Timestamp::now().toIso8601()}});
    }
    return rows;
}

} // namespace kivelo
