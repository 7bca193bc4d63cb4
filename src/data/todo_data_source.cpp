#include "data/todo_data_source.h"

#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "supabase/supabase_client.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcTodos, "kivelo.data.todos")

const QString kTodos = QStringLiteral("todos");
const QString kAssignees = QStringLiteral("todo_assignees");
const QString kSubTasks = QStringLiteral("todo_subtasks");
const QString kCategories = QStringLiteral("todo_categories");

QJsonValue textOrNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue timeOrNull(const std::optional<Timestamp> &value) {
    return value ? QJsonValue(value->toIso8601()) : QJsonValue(QJsonValue::Null);
}

SubTask subTaskFromRow(const QJsonObject &json, const QString &todoId) {
    const JsonReader r(json);
    return SubTask(r.string(QStringLiteral("id")), r.string(QStringLiteral("title")),
                   r.boolean(QStringLiteral("completed"), false), todoId,
                   r.integer(QStringLiteral("sort_order"), 0));
}

TodoAssignee assigneeFromRow(const QJsonObject &json, const QString &todoId) {
    const JsonReader r(json);
    return TodoAssignee(todoId, r.string(QStringLiteral("user_id")), r.objectOrNull(QStringLiteral("user")));
}

QStringList idsOf(const QJsonArray &rows) {
    QStringList ids;
    ids.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            throw RecordFormatException(QStringLiteral("[%1]").arg(i), JsonReader::mismatch("object", rows.at(i)));
        }
        ids.append(JsonReader(rows.at(i).toObject()).string(QStringLiteral("id")));
    }
    return ids;
}

} // namespace

TodoDataSource::TodoDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

SupabaseClient *TodoDataSource::client() const {
    SupabaseClient *client = _client != nullptr ? _client : SupabaseClient::instance();
    if (client == nullptr) {
        throw Exception(QStringLiteral("Backend is not initialised"));
    }
    return client;
}

Todo TodoDataSource::todoFromRow(const QJsonObject &element) {
    try {
        const JsonReader outer(element);
        const JsonReader r(outer.object(QStringLiteral("todo")));
        try {
            Todo::Fields f;
            f.id = r.string(QStringLiteral("id"));
            f.title = r.string(QStringLiteral("title"));
            f.description = r.stringOrNull(QStringLiteral("description"));
            f.isCompleted = r.boolean(QStringLiteral("completed"), false);
            f.dueDate = r.timestampOrNull(QStringLiteral("due_date"));
            if (const auto category = r.objectOrNull(QStringLiteral("category"))) {
                const JsonReader c(*category);
                try {
                    f.categoryId = c.stringOrNull(QStringLiteral("id"));
                    f.categoryName = c.stringOrNull(QStringLiteral("name"));
                    f.categoryColor = c.stringOrNull(QStringLiteral("color"));
                } catch (const RecordFormatException &e) {
                    throw e.nestedIn(QStringLiteral("category"));
                }
            }
            f.groupId = r.string(QStringLiteral("group_id"));
            f.createdUserId = r.string(QStringLiteral("created_user_id"), QString());
            f.createdAt = r.timestamp(QStringLiteral("created_at"));
            f.updatedAt = r.timestamp(QStringLiteral("updated_at"));
            f.completedAt = r.timestampOrNull(QStringLiteral("completed_at"));
            const QString id = f.id;
            f.subTasks = r.listOrEmpty(QStringLiteral("subtasks"),
                                       [&id](const QJsonObject &o) { return subTaskFromRow(o, id); });
            f.assignedToAll = r.boolean(QStringLiteral("assigned_to_all"), false);
            f.todoAssignees = r.listOrEmpty(QStringLiteral("todo_assignees"),
                                            [&id](const QJsonObject &o) { return assigneeFromRow(o, id); });
            return Todo(std::move(f));
        } catch (const RecordFormatException &e) {
            throw e.nestedIn(QStringLiteral("todo"));
        }
    } catch (const RecordFormatException &e) {
        throw RecordFormatException(e.key(), e.problem() + QStringLiteral(" (reading Todo)"));
    }
}

// --- todos --------------------------------------------------------------------------------------

QCoro::Task<QList<Todo>> TodoDataSource::fetchTodos(bool includeCompleted) {
    return runFetchTodos(*this, includeCompleted);
}

QCoro::Task<QList<Todo>> TodoDataSource::runFetchTodos(TodoDataSource self, bool includeCompleted) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<Todo>{};
    }
    const QJsonArray rows = co_await self.client()
                                ->rpc(QStringLiteral("fetch_todo_by_date_v3"),
                                      QJsonObject{{QStringLiteral("_group_id"), *groupId}})
                                .rows();
    const QList<Todo> todos = JsonReader::rows(rows, &TodoDataSource::todoFromRow);
    qCDebug(lcTodos) << "[TodoDataSource] fetchTodos rows:" << todos.size();
    if (includeCompleted) {
        co_return todos;
    }
    QList<Todo> open;
    open.reserve(todos.size());
    for (const Todo &todo : todos) {
        if (!todo.isCompleted()) {
            open.append(todo);
        }
    }
    co_return open;
}

QCoro::Task<void> TodoDataSource::toggleTodoCompletion(QString id, bool completed) {
    return runToggleTodo(*this, std::move(id), completed);
}

QCoro::Task<void> TodoDataSource::runToggleTodo(TodoDataSource self, QString id, bool completed) {
    co_await self.client()
        ->from(kTodos)
        .update({{QStringLiteral("completed"), completed},
                 {QStringLiteral("updated_at"), Timestamp::nowUtc().toIso8601()}})
        .eq(QStringLiteral("id"), id)
        .execute();
}

QCoro::Task<void> TodoDataSource::toggleSubTaskCompletion(QString id, bool completed) {
    return runToggleSubTask(*this, std::move(id), completed);
}

QCoro::Task<void> TodoDataSource::runToggleSubTask(TodoDataSource self, QString id, bool completed) {
    co_await self.client()
        ->from(kSubTasks)
        .update({{QStringLiteral("completed"), completed},
                 {QStringLiteral("updated_at"), Timestamp::now().toIso8601()}})
        .eq(QStringLiteral("id"), id)
        .execute();
}

QCoro::Task<void> TodoDataSource::deleteCompletedTodos() { return runDeleteCompleted(*this); }

QCoro::Task<void> TodoDataSource::runDeleteCompleted(TodoDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return;
    }
    SupabaseClient *client = self.client();
    const QJsonArray rows = co_await client->from(kTodos)
                                .select(QStringLiteral("id"))
                                .eq(QStringLiteral("group_id"), *groupId)
                                .eq(QStringLiteral("completed"), true)
                                .rows();
    const QStringList ids = idsOf(rows);
    if (ids.isEmpty()) {
        co_return;
    }
    co_await client->from(kAssignees).delete_().inList(QStringLiteral("todo_id"), ids).execute();
    co_await client->from(kSubTasks).delete_().inList(QStringLiteral("todo_id"), ids).execute();
    co_await client->from(kTodos).delete_().inList(QStringLiteral("id"), ids).execute();
}

QCoro::Task<void> TodoDataSource::createTodo(CreateTodo input) { return runCreateTodo(*this, std::move(input)); }

QCoro::Task<void> TodoDataSource::runCreateTodo(TodoDataSource self, CreateTodo input) {
    const QString now = Timestamp::nowUtc().toIso8601();
    const QJsonObject row{
        {QStringLiteral("id"), input.id()},
        {QStringLiteral("title"), input.title()},
        {QStringLiteral("description"), textOrNull(input.description())},
        {QStringLiteral("group_id"), input.groupId()},
        {QStringLiteral("created_user_id"), input.createdUserId()},
        {QStringLiteral("category_id"), textOrNull(input.categoryId())},
        {QStringLiteral("due_date"), timeOrNull(input.dueDate())},
        {QStringLiteral("assigned_to_all"), input.assignedToAll()},
        {QStringLiteral("created_at"), now},
        {QStringLiteral("updated_at"), now},
    };
    // An upsert on the client-made id: sending the same create again (after a later step failed)
    // stores the row once instead of failing on its own earlier insert.
    co_await self.client()->from(kTodos).upsert(row).execute();
    if (!input.assignedToAll() && input.assigneeId()) {
        co_await runCreateAssignee(self, input.id(), *input.assigneeId(), false);
    }
}

QCoro::Task<void> TodoDataSource::createTodoAssignee(QString todoId, QString userId, bool useUpdate) {
    return runCreateAssignee(*this, std::move(todoId), std::move(userId), useUpdate);
}

QCoro::Task<void> TodoDataSource::runCreateAssignee(TodoDataSource self, QString todoId, QString userId,
                                                    bool useUpdate) {
    SupabaseClient *client = self.client();
    if (useUpdate) {
        co_await client->from(kAssignees).delete_().eq(QStringLiteral("todo_id"), todoId).execute();
    }
    // The pair is the row's key: an assignee that is already there is left as it is.
    co_await client->from(kAssignees)
        .upsert(QJsonObject{{QStringLiteral("todo_id"), todoId}, {QStringLiteral("user_id"), userId}},
                QStringLiteral("todo_id,user_id"), true)
        .execute();
}

QCoro::Task<void> TodoDataSource::createSubTasks(QJsonArray rows) { return runCreateSubTasks(*this, std::move(rows)); }

QCoro::Task<void> TodoDataSource::runCreateSubTasks(TodoDataSource self, QJsonArray rows) {
    if (rows.isEmpty()) {
        co_return;
    }
    co_await self.client()->from(kSubTasks).insert(rows).execute();
}

QCoro::Task<void> TodoDataSource::syncSubTasks(QString todoId, QJsonArray rows) {
    return runSyncSubTasks(*this, std::move(todoId), std::move(rows));
}

QCoro::Task<void> TodoDataSource::runSyncSubTasks(TodoDataSource self, QString todoId, QJsonArray rows) {
    SupabaseClient *client = self.client();
    co_await client->from(kSubTasks).delete_().eq(QStringLiteral("todo_id"), todoId).execute();
    if (!rows.isEmpty()) {
        co_await client->from(kSubTasks).insert(rows).execute();
    }
}

QCoro::Task<void> TodoDataSource::updateTodo(CreateTodo input) { return runUpdateTodo(*this, std::move(input)); }

QCoro::Task<void> TodoDataSource::runUpdateTodo(TodoDataSource self, CreateTodo input) {
    SupabaseClient *client = self.client();
    co_await client->from(kTodos)
        .update({{QStringLiteral("title"), input.title()},
                 {QStringLiteral("description"), textOrNull(input.description())},
                 {QStringLiteral("category_id"), textOrNull(input.categoryId())},
                 {QStringLiteral("due_date"), timeOrNull(input.dueDate())},
                 {QStringLiteral("assigned_to_all"), input.assignedToAll()},
                 {QStringLiteral("updated_at"), Timestamp::nowUtc().toIso8601()}})
        .eq(QStringLiteral("id"), input.id())
        .execute();
    if (!input.assignedToAll() && input.assigneeId()) {
        co_await runCreateAssignee(self, input.id(), *input.assigneeId(), true);
    } else {
        co_await client->from(kAssignees).delete_().eq(QStringLiteral("todo_id"), input.id()).execute();
    }
}

QCoro::Task<void> TodoDataSource::deleteTodo(QString id) { return runDeleteTodo(*this, std::move(id)); }

QCoro::Task<void> TodoDataSource::runDeleteTodo(TodoDataSource self, QString id) {
    SupabaseClient *client = self.client();
    co_await client->from(kAssignees).delete_().eq(QStringLiteral("todo_id"), id).execute();
    co_await client->from(kSubTasks).delete_().eq(QStringLiteral("todo_id"), id).execute();
    co_await client->from(kTodos).delete_().eq(QStringLiteral("id"), id).execute();
}

// --- categories ---------------------------------------------------------------------------------

QCoro::Task<QList<TodoCategory>> TodoDataSource::fetchCategories() { return runFetchCategories(*this); }

QCoro::Task<QList<TodoCategory>> TodoDataSource::runFetchCategories(TodoDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<TodoCategory>{};
    }
    const QJsonArray rows = co_await self.client()
                                ->from(kCategories)
                                .select(QStringLiteral("*"))
                                .eq(QStringLiteral("group_id"), *groupId)
                                .order(QStringLiteral("sort_order"), SortOrder::ascending, NullsOrder::last)
                                .rows();
    co_return JsonReader::rows(rows, &TodoCategory::fromJson);
}

QCoro::Task<void> TodoDataSource::createCategory(QString name) { return runCreateCategory(*this, std::move(name)); }

QCoro::Task<void> TodoDataSource::runCreateCategory(TodoDataSource self, QString name) {
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto userId = co_await self._preferences.loadUserId();
    if (!groupId || !userId) {
        co_return;
    }
    SupabaseClient *client = self.client();
    const QJsonArray last = co_await client->from(kCategories)
                                .select(QStringLiteral("sort_order"))
                                .eq(QStringLiteral("group_id"), *groupId)
                                .order(QStringLiteral("sort_order"), SortOrder::descending, NullsOrder::last)
                                .limit(1)
                                .rows();
    int next = 0;
    if (!last.isEmpty()) {
        if (!last.first().isObject()) {
            throw RecordFormatException(QStringLiteral("[0]"), JsonReader::mismatch("object", last.first()));
        }
        next = static_cast<int>(JsonReader(last.first().toObject()).number(QStringLiteral("sort_order"))) + 1;
    }
    co_await client->from(kCategories)
        .insert(QJsonObject{{QStringLiteral("name"), name},
                            {QStringLiteral("group_id"), *groupId},
                            {QStringLiteral("created_user_id"), *userId},
                            {QStringLiteral("sort_order"), next},
                            {QStringLiteral("created_at"), Timestamp::now().toIso8601()},
                            {QStringLiteral("updated_at"), Timestamp::now().toIso8601()}})
        .execute();
}

QCoro::Task<void> TodoDataSource::updateCategory(QString id, QString name) {
    return runUpdateCategory(*this, std::move(id), std::move(name));
}

QCoro::Task<void> TodoDataSource::runUpdateCategory(TodoDataSource self, QString id, QString name) {
    co_await self.client()
        ->from(kCategories)
        .update({{QStringLiteral("name"), name}, {QStringLiteral("updated_at"), Timestamp::now().toIso8601()}})
        .eq(QStringLiteral("id"), id)
        .execute();
}

QCoro::Task<void> TodoDataSource::deleteCategory(QString id) { return runDeleteCategory(*this, std::move(id)); }

QCoro::Task<void> TodoDataSource::runDeleteCategory(TodoDataSource self, QString id) {
    SupabaseClient *client = self.client();
    co_await client->from(kTodos)
        .update({{QStringLiteral("category_id"), QJsonValue(QJsonValue::Null)}})
        .eq(QStringLiteral("category_id"), id)
        .execute();
    co_await client->from(kCategories).delete_().eq(QStringLiteral("id"), id).execute();
}

// --- members ------------------------------------------------------------------------------------

QCoro::Task<QList<User>> TodoDataSource::fetchGroupMembers() { return runFetchMembers(*this); }

QCoro::Task<QList<User>> TodoDataSource::runFetchMembers(TodoDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<User>{};
    }
    const QJsonArray rows = co_await self.client()
                                ->from(QStringLiteral("users"))
                                .select(QStringLiteral("*, avatar:avatar_id (*)"))
                                .eq(QStringLiteral("group_id"), *groupId)
                                .isNull(QStringLiteral("deleted_at"))
                                .order(QStringLiteral("created_at"), SortOrder::ascending, NullsOrder::last)
                                .rows();
    co_return User::fromList(rows);
}

} // namespace kivelo
