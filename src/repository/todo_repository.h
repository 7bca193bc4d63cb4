#pragma once

#include "data/todo_data_source.h"
#include "model/core/todo/create_sub_task.h"
#include "reactive/provider.h"

#include <QJsonArray>
#include <QList>

#include <memory>

namespace kivelo {

// A thin layer over TodoDataSource: every call is forwarded unchanged, except that the sub-task
// writes first turn each CreateSubTask into a `todo_subtasks` row.
class TodoRepository {
public:
    explicit TodoRepository(std::shared_ptr<TodoDataSource> dataSource);

    QCoro::Task<QList<Todo>> getTodos(bool includeCompleted);
    QCoro::Task<void> toggleCompletion(QString id, bool completed);
    QCoro::Task<void> toggleSubTaskCompletion(QString id, bool completed);
    QCoro::Task<void> deleteCompletedTodos();
    QCoro::Task<QList<TodoCategory>> getCategories();
    QCoro::Task<void> createCategory(QString name);
    QCoro::Task<void> updateCategory(QString id, QString name);
    QCoro::Task<void> deleteCategory(QString id);
    QCoro::Task<void> createTodo(CreateTodo input);
    QCoro::Task<void> createSubTasks(QList<CreateSubTask> subTasks);
    QCoro::Task<void> updateTodo(CreateTodo input);
    QCoro::Task<void> syncSubTasks(QString todoId, QList<CreateSubTask> subTasks);
    QCoro::Task<void> deleteTodo(QString id);

    // The rows written for these sub-tasks; both times are the current local time.
    static QJsonArray subTaskRows(const QList<CreateSubTask> &subTasks);

    const std::shared_ptr<TodoDataSource> &dataSource() const { return _dataSource; }

private:
    std::shared_ptr<TodoDataSource> _dataSource;
};

inline const Provider<std::shared_ptr<TodoRepository>> todoRepositoryProvider{
    [](Ref &ref) { return std::make_shared<TodoRepository>(ref.watch(todoDataSourceProvider)); },
    {.keepAlive = true, .name = QStringLiteral("todoRepositoryProvider")}};

} // namespace kivelo
