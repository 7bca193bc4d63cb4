// The todo form state's writes against the stand-in: what a create and an update store, new
// sub-tasks stored open whatever their ticks, a create whose sub-task insert failed and is sent again, and the todo and
// category notifiers' outcome on a refused write.

#include "reactive/reactive.h"
#include "state/todo/add_todo_notifier.h"
#include "state/todo/category_notifier.h"
#include "repository/todo_repository.h"
#include "state/todo/todo_notifier.h"
#include "todos/todo_backend_fixture.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

class TodoFormStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TodoBackendFixture> _fx;

    QString subTasksOf(const QString &todoId) {
        return _fx->sql(QStringLiteral("select coalesce(string_agg(title || ':' || sort_order || ':' || completed, ',' "
                                       "order by sort_order), '') from public.todo_subtasks where todo_id = '%1'")
                            .arg(todoId));
    }

    void fillNewTodo(AddTodoNotifier &form, const QString &title) {
        awaitTask(form.initForCreate());
        form.updateTitle(title);
        form.addSubTask(QStringLiteral("one"));
        form.addSubTask(QStringLiteral("two"));
        const QList<SubTaskInput> rows = form.state().subTasks(); // the state is replaced by each change
        for (const SubTaskInput &row : rows) form.toggleSubTaskCompletion(row.id());
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<TodoBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    void init() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _fx->clearSatoTodos();
    }

    void cleanup() { _fx->sql(QStringLiteral("grant insert on public.todo_subtasks to authenticated")); }

    // A new todo is stored trimmed, in the chosen category, assigned to its creator, with its
    // sub-tasks open although they were ticked in the form.
    void createStoresWhatTheFormHolds() {
        ProviderContainer container;
        auto &form = container.notifier(addTodoNotifierProvider);
        const QString category = _fx->sql(QStringLiteral(
            "insert into public.todo_categories (name, group_id, sort_order) values ('Home', '%1', 0) returning id")
                                              .arg(kSatoFamily)).section(QLatin1Char('\n'), 0, 0);
        fillNewTodo(form, QStringLiteral("  Pack bags  "));
        form.updateCategory(category);
        QVERIFY(awaitTask(form.createTodo()));
        const QString id = *form.state().todoId();
        QCOMPARE(_fx->sql(QStringLiteral("select title || '|' || category_id || '|' || created_user_id from "
                                         "public.todos where id = '%1'")
                              .arg(id)),
                 QStringLiteral("Pack bags|%1|%2").arg(category, kAlice));
        QCOMPARE(_fx->sql(QStringLiteral("select user_id from public.todo_assignees where todo_id = '%1'").arg(id)), kAlice);
        QCOMPARE(subTasksOf(id), QStringLiteral("one:0:false,two:1:false"));
        QVERIFY(!form.state().isLoading());
    }

    // The sub-task insert fails after the todo row was stored: the answer is false, the form keeps
    // its content and id, and sending it again stores one todo with its sub-tasks.
    void failedCreateCanBeSentAgain() {
        ProviderContainer container;
        auto &form = container.notifier(addTodoNotifierProvider);
        fillNewTodo(form, QStringLiteral("Retry me"));
        const QString id = *form.state().todoId();
        _fx->sql(QStringLiteral("revoke insert on public.todo_subtasks from authenticated"));
        QCOMPARE(awaitTask(form.createTodo()), false);
        QCOMPARE(form.state().inputTitle(), std::optional<QString>(QStringLiteral("Retry me")));
        QCOMPARE(form.state().subTasks().size(), 2);
        QCOMPARE(*form.state().todoId(), id);
        QVERIFY(!form.state().isLoading());
        QCOMPARE(subTasksOf(id), QString());

        _fx->sql(QStringLiteral("grant insert on public.todo_subtasks to authenticated"));
        form.updateAssignee(kBob); // changed between the attempts
        QVERIFY(awaitTask(form.createTodo()));
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todos where id = '%1'").arg(id)),
                 QStringLiteral("1"));
        QCOMPARE(subTasksOf(id), QStringLiteral("one:0:false,two:1:false"));
        QCOMPARE(_fx->sql(QStringLiteral("select string_agg(user_id::text, ',') from public.todo_assignees "
                                         "where todo_id = '%1'")
                              .arg(id)),
                 kBob);
    }

    // Editing: loaded rows keep their ids, removed rows go, ticks are stored, everyone clears the
    // assignee; a form whose sub-tasks were all removed removes them all.
    void updateReplacesSubTasks() {
        ProviderContainer container;
        auto &form = container.notifier(addTodoNotifierProvider);
        fillNewTodo(form, QStringLiteral("Edit me"));
        QVERIFY(awaitTask(form.createTodo()));
        const QString id = *form.state().todoId();

        // Read it back the way the page does and edit it.
        const QList<Todo> todos = awaitTask(container.read(todoRepositoryProvider)->getTodos(true));
        QCOMPARE(todos.size(), 1);
        awaitTask(form.initForEdit(todos.first()));
        QCOMPARE(form.state().assigneeId(), std::optional<QString>(kAlice));
        QVERIFY(!form.state().includeTime());
        form.removeSubTask(form.state().subTasks().first().id());
        form.toggleSubTaskCompletion(form.state().subTasks().first().id());
        form.addSubTask(QStringLiteral("three"));
        form.updateAssignedToAll(true);
        QVERIFY(awaitTask(form.updateTodo()));
        // Stored open at the create, "two" is ticked now: an existing todo stores the tick.
        QCOMPARE(subTasksOf(id), QStringLiteral("two:0:true,three:1:false"));
        QCOMPARE(_fx->sql(QStringLiteral("select assigned_to_all::text || count(a.user_id) from public.todos t left join "
                                         "public.todo_assignees a on a.todo_id = t.id where t.id = '%1' "
                                         "group by t.assigned_to_all")
                              .arg(id)),
                 QStringLiteral("true0"));

        const QList<SubTaskInput> loaded = form.state().subTasks();
        for (const SubTaskInput &row : loaded) form.removeSubTask(row.id());
        QVERIFY(awaitTask(form.updateTodo()));
        QCOMPARE(subTasksOf(id), QString());
    }

    // Without a saved member the form cannot be saved and nothing is written.
    void noMemberNoSave() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, QString());
        ProviderContainer container;
        auto &form = container.notifier(addTodoNotifierProvider);
        awaitTask(form.initForCreate());
        form.updateTitle(QStringLiteral("Orphan"));
        QCOMPARE(awaitTask(form.createTodo()), false);
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todos where group_id = '%1'").arg(kSatoFamily)),
                 QStringLiteral("0"));
    }

    // A refused write leaves the notifier in its error state, answers false and does not throw.
    void refusedWritesAnswerFalse() {
        ProviderContainer container;
        _fx->sql(QStringLiteral("revoke delete on public.todo_subtasks from authenticated"));
        auto &todos = container.notifier(todoNotifierProvider);
        const bool deleted = awaitTask(todos.deleteTodo(QStringLiteral("62000000-0000-4000-8000-00000000ffff")));
        _fx->sql(QStringLiteral("grant delete on public.todo_subtasks to authenticated"));
        QCOMPARE(deleted, false);
        QVERIFY(container.read(todoNotifierProvider).hasError());

        QVERIFY(awaitTask(container.notifier(categoryNotifierProvider).createCategory(QStringLiteral("Ok"))));
        QVERIFY(!container.read(categoryNotifierProvider).hasError());
    }

    void cleanupTestCase() {
        if (_fx && _fx->backend) _fx->restoreSeed();
    }
};

QTEST_GUILESS_MAIN(TodoFormStateTest)
#include "todo_form_state_test.moc"
