#pragma once

#include "data/preferences_service.h"
#include "model/core/account/user.h"
#include "model/core/todo/create_todo.h"
#include "model/core/todo/todo.h"
#include "model/core/todo/todo_category.h"
#include "reactive/provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kivelo {

class SupabaseClient;

// The todo list's only access to the backend: the group's todos (one database function), todo
// writes with their assignees and sub-tasks, the group's todo categories and the members an
// assignee is picked from. Every group-scoped call reads the current group (and member) id from
// the preferences when it runs. Requests of one operation are sent one after another; a failure
// stops the sequence and is thrown to the caller.
class TodoDataSource {
public:
    explicit TodoDataSource(PreferencesService preferences = {}, SupabaseClient *client = nullptr);

    // The group's todos in the backend's order; open ones only unless includeCompleted.
    QCoro::Task<QList<Todo>> fetchTodos(bool includeCompleted);
    QCoro::Task<void> toggleTodoCompletion(QString id, bool completed);
    QCoro::Task<void> toggleSubTaskCompletion(QString id, bool completed);
    // Deletes every completed todo of the group with its assignees and sub-tasks.
    QCoro::Task<void> deleteCompletedTodos();

    QCoro::Task<QList<TodoCategory>> fetchCategories();
    // Appends a category after the group's highest position. Nothing without group or member.
    QCoro::Task<void> createCategory(QString name);
    QCoro::Task<void> updateCategory(QString id, QString name);
    // Makes the category's todos uncategorised, then deletes it.
    QCoro::Task<void> deleteCategory(QString id);

    // Stores the todo row and its single assignee. Both writes are idempotent, so a create whose
    // later step failed can be sent again with the same id without a duplicate-key failure.
    QCoro::Task<void> createTodo(CreateTodo input);
    // Adds the assignee row; with useUpdate the todo's other assignee rows are removed first.
    QCoro::Task<void> createTodoAssignee(QString todoId, QString userId, bool useUpdate = false);
    // Inserts the rows (`todo_subtasks` columns) in one request; an empty list sends nothing.
    QCoro::Task<void> createSubTasks(QJsonArray rows);
    // Makes the todo's sub-tasks exactly these rows in one transaction (kept ids updated, new ones
    // inserted, the rest deleted): a failed call changes nothing and can simply be sent again. A
    // backend without that function gets update, insert and delete requests in that order: a
    // failure part-way leaves old and new sub-tasks side by side, and sending again completes it.
    QCoro::Task<void> syncSubTasks(QString todoId, QJsonArray rows);
    QCoro::Task<void> updateTodo(CreateTodo input);
    QCoro::Task<void> deleteTodo(QString id);

    // The group's live members, oldest first.
    QCoro::Task<QList<User>> fetchGroupMembers();

    // One element of the todo function's answer ({"todo": {...}}) as a Todo. A value of the wrong
    // type fails with RecordFormatException naming the key.
    static Todo todoFromRow(const QJsonObject &element);
    // The whole answer of the todo function; a failure names the row, e.g. "[3].todo.title".
    static QList<Todo> todosFromRows(const QJsonArray &rows);

private:
    static QCoro::Task<QList<Todo>> runFetchTodos(TodoDataSource self, bool includeCompleted);
    static QCoro::Task<void> runToggleTodo(TodoDataSource self, QString id, bool completed);
    static QCoro::Task<void> runToggleSubTask(TodoDataSource self, QString id, bool completed);
    static QCoro::Task<void> runDeleteCompleted(TodoDataSource self);
    static QCoro::Task<QList<TodoCategory>> runFetchCategories(TodoDataSource self);
    static QCoro::Task<void> runCreateCategory(TodoDataSource self, QString name);
    static QCoro::Task<void> runUpdateCategory(TodoDataSource self, QString id, QString name);
    static QCoro::Task<void> runDeleteCategory(TodoDataSource self, QString id);
    static QCoro::Task<void> runCreateTodo(TodoDataSource self, CreateTodo input);
    static QCoro::Task<void> runCreateAssignee(TodoDataSource self, QString todoId, QString userId, bool useUpdate);
    static QCoro::Task<void> runCreateSubTasks(TodoDataSource self, QJsonArray rows);
    static QCoro::Task<void> runSyncSubTasks(TodoDataSource self, QString todoId, QJsonArray rows);
    static QCoro::Task<void> runUpdateTodo(TodoDataSource self, CreateTodo input);
    static QCoro::Task<void> runDeleteTodo(TodoDataSource self, QString id);
    static QCoro::Task<QList<User>> runFetchMembers(TodoDataSource self);
    SupabaseClient *client() const;

    PreferencesService _preferences;
    SupabaseClient *_client;
};

// The data source of the running client (the process-wide backend client), kept.
inline const Provider<std::shared_ptr<TodoDataSource>> todoDataSourceProvider{
    [](Ref &ref) { return std::make_shared<TodoDataSource>(ref.watch(preferencesServiceProvider), nullptr); },
    {.keepAlive = true, .name = QStringLiteral("todoDataSourceProvider")}};

} // namespace kivelo
