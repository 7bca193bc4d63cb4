#include "data/todo_data_source.h"
#include "data/create_once.h"
#include "data/listed_rows.h"

#include "data/child_rows_edit.h"
#include "data/json_values.h"
#include "data/optional_rpc.h"
#include "data/table_access.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "foundation/core/json_reader.h"
#include "supabase/supabase_client.h"


#include <limits>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

const QString kTodos = u"todos"_s;
const QString kAssignees = u"todo_assignees"_s;
const QString kSubTasks = u"todo_subtasks"_s;
const QString kCategories = u"todo_categories"_s;
// The name of a database function called through rpc, not a table like the names above.
const QString kSyncSubTasks = u"sync_todo_subtasks"_s;

// A missing time becomes an explicit JSON null rather than an omitted key: in an update, null
// clears the stored column, while a key left out would keep its old value.
QJsonValue timeOrNull(const std::optional<Timestamp> &value) {
    return value ? QJsonValue(value->toIso8601()) : QJsonValue(QJsonValue::Null);
}

// The records of an embedded list (missing or null: none). The element's path ("subtasks[2]") is
// put together only when that element fails, not for every element of a long answer.
template<typename FromJson>
auto embedded(const JsonReader &r, const QString &key, FromJson fromJson) {
    // The element type is whatever fromJson returns for an object; decltype only inspects the call
    // and never runs it.
    QList<std::decay_t<decltype(fromJson(QJsonObject()))>> out;
    const QJsonArray items = r.arrayOrNull(key).value_or(QJsonArray());
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        // Checked before toObject(), which would turn a wrong value into an empty object and make
        // the failure look like a missing field inside the element.
        if (!item.isObject()) {
            throw RecordFormatException(u"%1[%2]"_s.arg(key).arg(i), JsonReader::mismatch("object", item));
        }
        try {
            out.append(fromJson(item.toObject()));
        } catch (const RecordFormatException &e) {
            // Puts the element in front of the failing key: a bad "title" in the third sub-task is
            // reported as "subtasks[2].title".
            throw e.nestedIn(u"%1[%2]"_s.arg(key).arg(i));
        }
    }
    return out;
}

// Throws on the first row that is not an object or has no usable id. runDeleteCompleted calls it
// before its first delete, so a malformed answer ends the operation with nothing removed.
QStringList todoIdsOf(const QJsonArray &rows) {
    QStringList ids;
    ids.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            throw RecordFormatException(u"[%1]"_s.arg(i), JsonReader::mismatch("object", rows.at(i)));
        }
        ids.append(JsonReader(rows.at(i).toObject()).string(u"id"_s));
    }
    return ids;
}

// Request bodies are built outside the coroutines: the compiler mishandles brace-initialiser lists
// inside coroutine bodies.
QJsonObject completionPatch(bool completed, const QString &now) {
    QJsonObject o;
    o.insert(u"completed"_s, completed);
    o.insert(u"updated_at"_s, now);
    return o;
}

// The backend matches arguments by name, so the key has to equal the function's parameter name,
// underscore included.
QJsonObject todoGroupArguments(const QString &groupId) {
    QJsonObject o;
    o.insert(u"_group_id"_s, groupId);
    return o;
}

QJsonObject syncArguments(const QString &todoId, const QJsonArray &rows) {
    QJsonObject o;
    o.insert(u"_todo_id"_s, todoId);
    o.insert(u"_subtasks"_s, rows);
    return o;
}

// The same edit as the server function with plain requests, in the order ChildRowsEdit explains;
// a sub-task another member added meanwhile is not deleted either (only ids read here are).
QCoro::Task<void> syncSubTasksByRows(SupabaseClient *client, QString todoId, QJsonArray rows) {
    const std::optional<QJsonObject> todo =
        co_await client->from(kTodos).select(u"id,todo_subtasks(id)"_s).eq(u"id"_s, todoId).maybeSingle();
    if (!todo) {
        throw Exception(u"Todo not found"_s);
    }
    // Sorts the rows by id into three groups. With A and B stored and B and C given, C is added, B
    // is kept and A is removed.
    const ChildRowsEdit edit =
        ChildRowsEdit::split(todo->value(u"todo_subtasks"_s).toArray(), rows, u"todo_id"_s, todoId);
    if (!edit.added.isEmpty()) {
        // A plain insert: an edit's new row whose id another todo's row holds is refused, never
        // taken as stored.
        co_await client->from(kSubTasks).insert(edit.added).execute();
    }
    if (!edit.kept.isEmpty()) {
        co_await client->from(kSubTasks).upsert(edit.kept).execute();
    }
    // Deleting comes last, so a failure in the insert or upsert above leaves the stored rows in
    // place.
    if (!edit.removed.isEmpty()) {
        co_await client->from(kSubTasks).delete_().eq(u"todo_id"_s, todoId).inList(u"id"_s, edit.removed).execute();
    }
}

// Holds just the two columns that runCreateAssignee names as the conflict key of its upsert.
QJsonObject assigneeRow(const QString &todoId, const QString &userId) {
    QJsonObject o;
    o.insert(u"todo_id"_s, todoId);
    o.insert(u"user_id"_s, userId);
    return o;
}

// The id comes from the input and is not generated here, so sending the same create again carries
// the same key; insertOnce relies on that. Both timestamps share one clock reading and are equal
// on a new row. The completion state is not sent.
QJsonObject todoRow(const CreateTodo &input) {
    const QString now = Timestamp::nowUtc().toIso8601();
    QJsonObject o;
    o.insert(u"id"_s, input.id());
    o.insert(u"title"_s, input.title());
    o.insert(u"description"_s, textOrNull(input.description()));
    o.insert(u"group_id"_s, input.groupId());
    o.insert(u"created_user_id"_s, input.createdUserId());
    o.insert(u"category_id"_s, textOrNull(input.categoryId()));
    o.insert(u"due_date"_s, timeOrNull(input.dueDate()));
    o.insert(u"assigned_to_all"_s, input.assignedToAll());
    o.insert(u"created_at"_s, now);
    o.insert(u"updated_at"_s, now);
    return o;
}

// Carries only what an edit may change. The group, the creator, the creation time and the
// completion state are left out and so keep their stored values, while an absent due date is sent
// as null and clears the column.
QJsonObject todoPatch(const CreateTodo &input) {
    QJsonObject o;
    o.insert(u"title"_s, input.title());
    o.insert(u"description"_s, textOrNull(input.description()));
    o.insert(u"category_id"_s, textOrNull(input.categoryId()));
    o.insert(u"due_date"_s, timeOrNull(input.dueDate()));
    o.insert(u"assigned_to_all"_s, input.assignedToAll());
    o.insert(u"updated_at"_s, Timestamp::nowUtc().toIso8601());
    return o;
}

// Draws a new id on every call, so two calls with the same name describe two different categories.
QJsonObject categoryRow(const QString &name, const QString &groupId, const QString &userId, int sortOrder) {
    QJsonObject o;
    o.insert(u"id"_s, Uuid::v4());
    o.insert(u"name"_s, name);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"created_user_id"_s, userId);
    o.insert(u"sort_order"_s, sortOrder);
    o.insert(u"created_at"_s, Timestamp::now().toIso8601());
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

QJsonObject namePatch(const QString &name) {
    QJsonObject o;
    o.insert(u"name"_s, name);
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

// The null has to be written out: an object without the key would leave category_id unchanged. The
// update time is not part of this patch.
QJsonObject noCategory() {
    QJsonObject o;
    o.insert(u"category_id"_s, QJsonValue(QJsonValue::Null));
    return o;
}

} // namespace

TodoDataSource::TodoDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

// Resolved on each call, not in the constructor. The provider in the header passes null here to
// work with the process-wide backend client.
SupabaseClient *TodoDataSource::client() const { return dataSourceClient(_client); }

Todo TodoDataSource::todoFromRow(const QJsonObject &element) {
    try {
        const JsonReader outer(element);
        const JsonReader r(outer.object(u"todo"_s));
        try {
            Todo::Fields f;
            f.id = r.string(u"id"_s);
            f.title = r.string(u"title"_s);
            f.description = r.stringOrNull(u"description"_s);
            f.isCompleted = r.boolean(u"completed"_s, false);
            f.dueDate = r.timestampOrNull(u"due_date"_s);
            if (const auto category = r.objectOrNull(u"category"_s)) {
                const JsonReader c(*category);
                try {
                    f.categoryId = c.stringOrNull(u"id"_s);
                    f.categoryName = c.stringOrNull(u"name"_s);
                    f.categoryColor = c.stringOrNull(u"color"_s);
                } catch (const RecordFormatException &e) {
                    throw e.nestedIn(u"category"_s);
                }
            }
            f.groupId = r.string(u"group_id"_s);
            f.createdUserId = r.string(u"created_user_id"_s, QString());
            f.createdAt = r.timestamp(u"created_at"_s);
            f.updatedAt = r.timestamp(u"updated_at"_s);
            f.completedAt = r.timestampOrNull(u"completed_at"_s);
            const QString id = f.id;
            f.subTasks = embedded(r, u"subtasks"_s, [&id](const QJsonObject &o) { return SubTask::fromJson(o, id); });
            f.assignedToAll = r.boolean(u"assigned_to_all"_s, false);
            f.todoAssignees = embedded(r, u"todo_assignees"_s,
                                       [&id](const QJsonObject &o) { return TodoAssignee::fromJson(o, id); });
            return Todo(std::move(f));
        } catch (const RecordFormatException &e) {
            throw e.nestedIn(u"todo"_s);
        }
    } catch (const RecordFormatException &e) {
        // Keeps the finished path and adds the record type to the problem text, so the message
        // tells what was being read as well as where it failed.
        throw RecordFormatException(e.key(), e.problem() + u" (reading Todo)"_s);
    }
}

QList<Todo> TodoDataSource::todosFromRows(const QJsonArray &rows) {
    return listedRows(rows, &TodoDataSource::todoFromRow, "Todo");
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
    // Read into todos where the answer is parsed (a worker thread for a large one).
    QList<Todo> todos = co_await self.client()
                            ->rpc(u"fetch_todo_by_date_v3"_s, todoGroupArguments(*groupId))
                            .rowsAs([includeCompleted](const QJsonArray &rows) {
                                QList<Todo> read = todosFromRows(rows);
                                if (!includeCompleted) {
                                    read.removeIf([](const Todo &todo) { return todo.isCompleted(); });
                                }
                                return read;
                            });
    co_return todos;
}

QCoro::Task<void> TodoDataSource::toggleTodoCompletion(QString id, bool completed) {
    return runToggleTodo(*this, std::move(id), completed);
}

QCoro::Task<void> TodoDataSource::runToggleTodo(TodoDataSource self, QString id, bool completed) {
    // Writes the state it is given instead of inverting the stored one, so repeating the request
    // leads to the same completion state.
    co_await self.client()
        ->from(kTodos)
        .update(completionPatch(completed, Timestamp::nowUtc().toIso8601()))
        .eq(u"id"_s, id)
        .execute();
}

QCoro::Task<void> TodoDataSource::toggleSubTaskCompletion(QString id, bool completed) {
    return runToggleSubTask(*this, std::move(id), completed);
}

QCoro::Task<void> TodoDataSource::runToggleSubTask(TodoDataSource self, QString id, bool completed) {
    co_await self.client()
        ->from(kSubTasks)
        .update(completionPatch(completed, Timestamp::now().toIso8601()))
        .eq(u"id"_s, id)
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
                                .select(u"id"_s)
                                .eq(u"group_id"_s, *groupId)
                                .eq(u"completed"_s, true)
                                .rows();
    const QStringList ids = todoIdsOf(rows);
    // With nothing completed there is nothing to delete, and no request with an empty id list goes
    // out.
    if (ids.isEmpty()) {
        co_return;
    }
    co_await client->from(kAssignees).delete_().inList(u"todo_id"_s, ids).execute();
    co_await client->from(kSubTasks).delete_().inList(u"todo_id"_s, ids).execute();
    co_await client->from(kTodos).delete_().inList(u"id"_s, ids).execute();
}

QCoro::Task<void> TodoDataSource::createTodo(CreateTodo input) { return runCreateTodo(*this, std::move(input)); }

QCoro::Task<void> TodoDataSource::runCreateTodo(TodoDataSource self, CreateTodo input) {
    const QJsonObject row = todoRow(input);
    // Sending the same create again (after a later step failed or its answer was lost) stores the
    // row once instead of failing on its own earlier insert.
    co_await insertOnce(self.client(), kTodos, row);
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
        co_await client->from(kAssignees).delete_().eq(u"todo_id"_s, todoId).execute();
    }
    // The pair is the row's key: an assignee that is already there is left as it is.
    co_await client->from(kAssignees)
        .upsert(assigneeRow(todoId, userId), u"todo_id,user_id"_s, true)
        .execute();
}

QCoro::Task<void> TodoDataSource::createSubTasks(QJsonArray rows) { return runCreateSubTasks(*this, std::move(rows)); }

QCoro::Task<void> TodoDataSource::runCreateSubTasks(TodoDataSource self, QJsonArray rows) {
    if (rows.isEmpty()) {
        co_return;
    }
    co_await insertOnce(self.client(), kSubTasks, rows);
}

QCoro::Task<void> TodoDataSource::syncSubTasks(QString todoId, QJsonArray rows) {
    return runSyncSubTasks(*this, std::move(todoId), std::move(rows));
}

QCoro::Task<void> TodoDataSource::runSyncSubTasks(TodoDataSource self, QString todoId, QJsonArray rows) {
    // One server function in one transaction, matching rows by id: a failure at any point leaves
    // the stored sub-tasks as they were, and sending the same rows again completes the edit. A
    // backend without it gets the same edit as separate requests.
    SupabaseClient *client = self.client();
    const QJsonObject arguments = syncArguments(todoId, rows);
    // The lambdas may capture by reference because this coroutine stays suspended, with its
    // arguments and rows alive, until the awaited call has ended. syncSubTasksByRows takes its own
    // copies.
    co_await OptionalRpc::call<void>(
        client, kSyncSubTasks, [&] { return client->rpc(kSyncSubTasks, arguments).execute(); },
        [&] { return syncSubTasksByRows(client, todoId, rows); });
}

QCoro::Task<void> TodoDataSource::updateTodo(CreateTodo input) { return runUpdateTodo(*this, std::move(input)); }

QCoro::Task<void> TodoDataSource::runUpdateTodo(TodoDataSource self, CreateTodo input) {
    SupabaseClient *client = self.client();
    co_await client->from(kTodos)
        .update(todoPatch(input))
        .eq(u"id"_s, input.id())
        .execute();
    if (!input.assignedToAll() && input.assigneeId()) {
        co_await runCreateAssignee(self, input.id(), *input.assigneeId(), true);
    } else {
        co_await client->from(kAssignees).delete_().eq(u"todo_id"_s, input.id()).execute();
    }
}

QCoro::Task<void> TodoDataSource::deleteTodo(QString id) { return runDeleteTodo(*this, std::move(id)); }

QCoro::Task<void> TodoDataSource::runDeleteTodo(TodoDataSource self, QString id) {
    SupabaseClient *client = self.client();
    co_await client->from(kAssignees).delete_().eq(u"todo_id"_s, id).execute();
    co_await client->from(kSubTasks).delete_().eq(u"todo_id"_s, id).execute();
    co_await client->from(kTodos).delete_().eq(u"id"_s, id).execute();
}

// --- categories ---------------------------------------------------------------------------------

QCoro::Task<QList<TodoCategory>> TodoDataSource::fetchCategories() { return runFetchCategories(*this); }

QCoro::Task<QList<TodoCategory>> TodoDataSource::runFetchCategories(TodoDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<TodoCategory>{};
    }
    // Categories without a position come after those that have one.
    const QJsonArray rows = co_await self.client()
                                ->from(kCategories)
                                .select(u"*"_s)
                                .eq(u"group_id"_s, *groupId)
                                .order(u"sort_order"_s, SortOrder::ascending, NullsOrder::last)
                                .rows();
    co_return listedRows(rows, &TodoCategory::fromJson, "TodoCategory");
}

QCoro::Task<void> TodoDataSource::createCategory(QString name) { return runCreateCategory(*this, std::move(name)); }

QCoro::Task<void> TodoDataSource::runCreateCategory(TodoDataSource self, QString name) {
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto userId = co_await self._preferences.loadUserId();
    // Both ids are written into the new row, as its group and its creator, so one without the
    // other is not enough.
    if (!groupId || !userId) {
        co_return;
    }
    SupabaseClient *client = self.client();
    const TableAccess categories(kCategories);
    // Positions are counted within the group, so the next one depends only on that group's
    // categories.
    const int next = co_await categories.nextSortOrder(client, *groupId);
    co_await insertOnce(client, kCategories, categoryRow(name, *groupId, *userId, next));
}

QCoro::Task<void> TodoDataSource::updateCategory(QString id, QString name) {
    return runUpdateCategory(*this, std::move(id), std::move(name));
}

// Sends the name and the update time only, so the category keeps its position, group and creator.
QCoro::Task<void> TodoDataSource::runUpdateCategory(TodoDataSource self, QString id, QString name) {
    co_await self.client()
        ->from(kCategories)
        .update(namePatch(name))
        .eq(u"id"_s, id)
        .execute();
}

QCoro::Task<void> TodoDataSource::deleteCategory(QString id) { return runDeleteCategory(*this, std::move(id)); }

QCoro::Task<void> TodoDataSource::runDeleteCategory(TodoDataSource self, QString id) {
    SupabaseClient *client = self.client();
    co_await client->from(kTodos)
        .update(noCategory())
        .eq(u"category_id"_s, id)
        .execute();
    co_await TableAccess(kCategories).deleteById(client, id);
}

// --- members ------------------------------------------------------------------------------------

QCoro::Task<QList<User>> TodoDataSource::fetchGroupMembers() { return runFetchMembers(*this); }

QCoro::Task<QList<User>> TodoDataSource::runFetchMembers(TodoDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<User>{};
    }
    // The select follows avatar_id to the related row and embeds it under the key "avatar", which
    // saves a request per member. Members with a deleted_at time are filtered out by the backend.
    const QJsonArray rows = co_await self.client()
                                ->from(u"users"_s)
                                .select(u"*, avatar:avatar_id (*)"_s)
                                .eq(u"group_id"_s, *groupId)
                                .isNull(u"deleted_at"_s)
                                .order(u"created_at"_s, SortOrder::ascending, NullsOrder::last)
                                .rows();
    co_return User::fromList(rows);
}

} // namespace kivelo
