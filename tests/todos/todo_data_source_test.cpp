// The todo data source and repository against the stand-in: what each operation reads and writes
// (checked in the database), the mapping of the todo function's rows, and the calls that do nothing
// without a saved group or member.

#include "common/optional_rpc_path.h"
#include "common/test_helpers.h"
#include "data/todo_data_source.h"
#include "foundation/core/exception.h"
#include "foundation/core/record_format_exception.h"
#include "repository/todo_repository.h"
#include "todos/todo_backend_fixture.h"

#include <QtTest>

#include <limits>

using kivelo::test::ids;

using namespace kivelo;
using namespace kivelo::test;

namespace {

const QString kCleanBathroom = QStringLiteral("62000000-0000-4000-8000-000000000001");
const QString kHome = QStringLiteral("61000000-0000-4000-8000-000000000001");

CreateTodo input(const QString &id, const QString &title, std::optional<QString> assignee, bool toAll,
                 std::optional<QString> category = std::nullopt) {
    return CreateTodo({.id = id,
                       .title = title,
                       .description = std::nullopt,
                       .dueDate = Timestamp::local(2026, 3, 4, 14, 30),
                       .categoryId = std::move(category),
                       .groupId = kSatoFamily,
                       .createdUserId = kAlice,
                       .assigneeId = std::move(assignee),
                       .assignedToAll = toAll});
}


} // namespace

class TodoDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TodoBackendFixture> _fx;
    // Builds a new source per call, so nothing kept inside a source carries over from one step to
    // the next. The client belongs to the fixture, which must outlive the source and the tasks it
    // returns.
    TodoDataSource source() { return TodoDataSource(PreferencesService{}, _fx->client.get()); }
    // string_agg over no rows gives null; coalesce turns that into an empty text, so "no assignee"
    // compares equal to QString(). The ordering keeps the result stable should there be several
    // rows.
    QString assigneesOf(const QString &todoId) {
        return _fx->sql(QStringLiteral("select coalesce(string_agg(user_id::text, ',' order by user_id), '') "
                                       "from public.todo_assignees where todo_id = '%1'")
                            .arg(todoId));
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<TodoBackendFixture>(&error);
        // Skipping in initTestCase skips the whole test object, so a machine where the backend
        // cannot start reports a skip with the reason and not a row of failures.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    // Signs in afresh and saves group and member again, undoing what the previous test may have
    // left.
    void init() { _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice); }

    // The seeded household read through the function: order, mapping of the embedded parts, and
    // the completed filter applied on the client.
    void fetchTodosMapsTheSeededRows() {
        // Other tests empty this household, so the seed has to be put back before its rows are
        // counted.
        _fx->restoreSeed();
        const QList<Todo> all = awaitTask(source().fetchTodos(true));
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.first().id(), kLibraryBooks); // the backend's order: newest first
        const Todo &bathroom = all.at(4);
        QCOMPARE(bathroom.id(), kCleanBathroom);
        QCOMPARE(bathroom.categoryName(), std::optional<QString>(QStringLiteral("Home")));
        QCOMPARE(bathroom.categoryColor(), std::optional<QString>(QStringLiteral("#4CAF50")));
        QCOMPARE(bathroom.description(), std::optional<QString>(QStringLiteral("Tiles and mirror too")));
        QVERIFY(bathroom.dueDate() && !bathroom.dueDate()->isUtc()); // a local wall-clock value
        QCOMPARE(bathroom.dueDate()->toDateTime().time(), QTime(18, 0));
        // Creation is a moment in time and arrives as UTC, unlike the due date above, which keeps
        // the 18:00 the member chose wherever it is read.
        QVERIFY(bathroom.createdAt().isUtc());
        QCOMPARE(bathroom.subTasks().size(), 3);
        QCOMPARE(bathroom.subTasks().at(1).title(), QStringLiteral("Polish the mirror"));
        QCOMPARE(bathroom.subTasks().at(1).todoId(), kCleanBathroom);
        QCOMPARE(bathroom.todoAssignees().size(), 1);
        QCOMPARE(bathroom.todoAssignees().first().user()->name(), std::optional<QString>(QStringLiteral("Alice")));
        QVERIFY(all.first().isCompleted() && all.first().completedAt().has_value());

        const QList<Todo> open = awaitTask(source().fetchTodos(false));
        QCOMPARE(open.size(), 4);
        QVERIFY(!ids(open).contains(kLibraryBooks));
    }

    // Row-level security: a member of another household gets nothing for this group's id.
    void anotherHouseholdSeesNothing() {
        // Carol's session is paired with the Sato group id. A group is saved, so the requests do
        // go out and the empty lists come from the backend's policies, not from the early return
        // for a missing group.
        _fx->signIn(QStringLiteral("carol@kivelo.test"), kSatoFamily, kCarol);
        QVERIFY(awaitTask(source().fetchTodos(true)).isEmpty());
        QVERIFY(awaitTask(source().fetchCategories()).isEmpty());
    }

    // Without a saved group: reads are empty and writes that need the group send nothing.
    void withoutGroupNothingIsSent() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), QString(), QString());
        QVERIFY(awaitTask(source().fetchTodos(true)).isEmpty());
        QVERIFY(awaitTask(source().fetchCategories()).isEmpty());
        QVERIFY(awaitTask(source().fetchGroupMembers()).isEmpty());
        const QString before = _fx->sql(QStringLiteral("select count(*) from public.todos where completed"));
        awaitTask(source().deleteCompletedTodos());
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todos where completed")), before);

        // A group but no member: no category is created.
        awaitTask(PreferencesService().saveGroupId(kSatoFamily));
        // With the group saved, the member is the one thing still missing, so an unchanged count
        // is down to the member check.
        const QString categories = _fx->sql(QStringLiteral("select count(*) from public.todo_categories"));
        awaitTask(source().createCategory(QStringLiteral("Nope")));
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todo_categories")), categories);
    }

    void todoRowMapping_data() {
        QTest::addColumn<QByteArray>("todo");
        QTest::addColumn<QString>("check");
        const QByteArray base = R"("id":"t1","title":"T","group_id":"g","created_at":"2024-05-01T09:00:00Z",
                                   "updated_at":"2024-05-01T09:00:00Z")";
        QTest::newRow("null completed is open") << QByteArray("{" + base + R"(,"completed":null})") << "open";
        QTest::newRow("no creator gives empty id") << QByteArray("{" + base + "}") << "creator";
        QTest::newRow("sub-task without position gets 0, own todo_id ignored")
            << QByteArray("{" + base + R"(,"subtasks":[{"id":"s1","title":"x","todo_id":"other","completed":null}]})")
            << "subtask";
        QTest::newRow("category null clears all three") << QByteArray("{" + base + R"(,"category":null})") << "nocat";
        QTest::newRow("assignee without member row")
            << QByteArray("{" + base + R"(,"todo_assignees":[{"user_id":"u1","user":null}]})") << "assignee";
    }

    void todoRowMapping() {
        QFETCH(QByteArray, todo);
        QFETCH(QString, check);
        const QJsonObject row{{QStringLiteral("todo"), QJsonDocument::fromJson(todo).object()}};
        const Todo t = TodoDataSource::todoFromRow(row);
        // The check column picks the assertions. A new data row needs its own branch here, or it
        // proves no more than that the row can be read.
        if (check == u"open") QVERIFY(!t.isCompleted());
        if (check == u"creator") QCOMPARE(t.createdUserId(), QString());
        if (check == u"subtask") {
            QCOMPARE(t.subTasks().first().sortOrder(), 0);
            QCOMPARE(t.subTasks().first().todoId(), QStringLiteral("t1"));
            QVERIFY(!t.subTasks().first().isCompleted());
        }
        if (check == u"nocat") QVERIFY(!t.categoryId() && !t.categoryName() && !t.categoryColor());
        if (check == u"assignee") {
            QCOMPARE(t.todoAssignees().first().todoId(), QStringLiteral("t1"));
            // The assignment itself is kept when its member data is null, so the card can still
            // show that somebody is assigned.
            QVERIFY(!t.todoAssignees().first().user().has_value());
        }
    }

    void wrongShapedRowsFailNamingTheKey_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("no todo object") << QByteArray(R"({"x":1})") << "todo";
        // A number is refused and not turned into the text "5".
        QTest::newRow("title is a number")
            << QByteArray(R"({"todo":{"id":"t","title":5,"group_id":"g","created_at":"2024-01-01T00:00:00Z",
                 "updated_at":"2024-01-01T00:00:00Z"}})")
            << "todo.title";
        QTest::newRow("missing created_at")
            << QByteArray(R"({"todo":{"id":"t","title":"x","group_id":"g","updated_at":"2024-01-01T00:00:00Z"}})")
            << "todo.created_at";
        // The expected key is the path from the row's root, with the array index in brackets, so
        // the error tells which sub-task is wrong.
        QTest::newRow("sub-task without title")
            << QByteArray(R"({"todo":{"id":"t","title":"x","group_id":"g","created_at":"2024-01-01T00:00:00Z",
                 "updated_at":"2024-01-01T00:00:00Z","subtasks":[{"id":"s"}]}})")
            << "todo.subtasks[0].title";
    }

    void wrongShapedRowsFailNamingTheKey() {
        QFETCH(QByteArray, row);
        QFETCH(QString, key);
        // A read that succeeds runs into QFAIL. The handler takes RecordFormatException alone, so
        // an error of another type does not pass for the expected one.
        try {
            TodoDataSource::todoFromRow(QJsonDocument::fromJson(row).object());
            QFAIL("read did not fail");
        } catch (const RecordFormatException &e) {
            QCOMPARE(e.key(), key);
        }
    }

    // The single assignee a create or update writes, by the everyone flag and the chosen member.
    void assigneeRows_data() {
        QTest::addColumn<bool>("toAll");
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<QString>("afterCreate");
        QTest::addColumn<QString>("afterUpdateToBob");
        QTest::newRow("member") << false << kAlice << kAlice << kBob;
        // Alice is given along with the flag, yet no assignee row may be stored: the flag makes
        // the single assignee meaningless.
        QTest::newRow("everyone wins over a member") << true << kAlice << QString() << kBob;
        QTest::newRow("nobody") << false << QString() << QString() << kBob;
    }

    void assigneeRows() {
        QFETCH(bool, toAll);
        QFETCH(QString, assignee);
        QFETCH(QString, afterCreate);
        QFETCH(QString, afterUpdateToBob);
        _fx->clearSatoTodos();
        // Postgres prints a uuid in lower case without braces, and this form matches it, so ids
        // can be compared with query results as plain text.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The data table writes "nobody" as an empty string, while the source expects nullopt for
        // it.
        const auto who = assignee.isEmpty() ? std::nullopt : std::optional<QString>(assignee);
        awaitTask(source().createTodo(input(id, QStringLiteral("A"), who, toAll)));
        QCOMPARE(assigneesOf(id), afterCreate);
        // The 14:30 given as local time must be stored as 14:30. A conversion to UTC on the way
        // would shift it on a machine in another time zone.
        QCOMPARE(_fx->sql(QStringLiteral("select due_date from public.todos where id = '%1'").arg(id)),
                 QStringLiteral("2026-03-04 14:30:00"));

        // The update must replace the assignee, not add one: in the first row Alice gives way to
        // Bob, and two ids joined by a comma would fail the comparison.
        awaitTask(source().updateTodo(input(id, QStringLiteral("B"), kBob, false)));
        QCOMPARE(assigneesOf(id), afterUpdateToBob);
        // Everyone, and no member: both leave no assignee row.
        awaitTask(source().updateTodo(input(id, QStringLiteral("B"), kBob, true)));
        QCOMPARE(assigneesOf(id), QString());
        // Puts an assignee row back first. The update before it already left none, so without this
        // step the following check would pass even if an update with no member removed nothing.
        awaitTask(source().updateTodo(input(id, QStringLiteral("B"), kAlice, false)));
        awaitTask(source().updateTodo(input(id, QStringLiteral("B"), std::nullopt, false)));
        QCOMPARE(assigneesOf(id), QString());
        QCOMPARE(_fx->sql(QStringLiteral("select title || '|' || created_user_id from public.todos where id = '%1'")
                              .arg(id)),
                 QStringLiteral("B|") + kAlice);
    }

    // Sending the same create again (a retry after a later step failed) stores one row.
    void repeatedCreateIsStoredOnce() {
        _fx->clearSatoTodos();
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(source().createTodo(input(id, QStringLiteral("Once"), kAlice, false)));
        // The same id with a new title: a plain insert would fail on the primary key, so the
        // source has to write over the existing row.
        awaitTask(source().createTodo(input(id, QStringLiteral("Once more"), kAlice, false)));
        // Joins count and title into one value, so "1Once more" shows both that one row exists and
        // that the later title was kept.
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) || title from public.todos where id = '%1' group by title")
                              .arg(id)),
                 QStringLiteral("1Once more"));
        QCOMPARE(assigneesOf(id), kAlice);
    }

    void subTasksCreateSyncAndToggle() {
        _fx->clearSatoTodos();
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(source().createTodo(input(id, QStringLiteral("S"), std::nullopt, false)));
        TodoRepository repository(std::make_shared<TodoDataSource>(source()));
        // An empty list must be accepted and leave the table as it is. This runs before the first
        // sub-task exists, so the count below has to be 0.
        awaitTask(repository.createSubTasks({}));
        // Runs the query anew at each call, so the same lambda serves before and after every step.
        const auto count = [&] {
            return _fx->sql(QStringLiteral("select count(*) from public.todo_subtasks where todo_id = '%1'").arg(id));
        };
        QCOMPARE(count(), QStringLiteral("0"));
        const QString s1 = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString s2 = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(repository.createSubTasks({{s1, QStringLiteral("one"), id, 0, false},
                                             {s2, QStringLiteral("two"), id, 1, true}}));
        QCOMPARE(count(), QStringLiteral("2"));
        awaitTask(repository.toggleSubTaskCompletion(s1, true));
        // A boolean column selected on its own comes back in the short form "t".
        QCOMPARE(_fx->sql(QStringLiteral("select completed from public.todo_subtasks where id = '%1'").arg(s1)),
                 QStringLiteral("t"));

        const QList<Todo> todos = awaitTask(repository.getTodos(true));
        QCOMPARE(todos.size(), 1);
        QCOMPARE(todos.first().subTasks().size(), 2);
        // Position 1 holds "two", so the repository's read keeps the order given by the positions.
        QCOMPARE(todos.first().subTasks().at(1).title(), QStringLiteral("two"));

        // The list is the complete new state: s1 is missing from it and must be removed, while s2
        // moves from position 1 to 0.
        awaitTask(repository.syncSubTasks(id, {{s2, QStringLiteral("two"), id, 0, true}}));
        // The sync has a server function that a backend may lack, so this checks that the client
        // took the way expected for this run. Without it the result below could be right by the
        // other path.
        QCOMPARE(OptionalRpc::of(_fx->client.get()).lastPath(QStringLiteral("sync_todo_subtasks")),
                 expectedOptionalPath());
        QCOMPARE(_fx->sql(QStringLiteral("select string_agg(title || sort_order, ',') from public.todo_subtasks "
                                         "where todo_id = '%1'")
                              .arg(id)),
                 QStringLiteral("two0"));
        // Syncing with an empty list means no sub-tasks are left, unlike createSubTasks with an
        // empty list, which changes nothing.
        awaitTask(repository.syncSubTasks(id, {}));
        QCOMPARE(count(), QStringLiteral("0"));
    }

    // An edit of the sub-tasks that stops inside the server, after the old rows were removed and
    // before the new ones are stored, loses nothing; sending the same edit again completes it, and
    // a third time (an answer lost after the commit) changes nothing.
    void subTaskEditSurvivesAFailure() {
        _fx->clearSatoTodos();
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(source().createTodo(input(id, QStringLiteral("Edit"), std::nullopt, false)));
        TodoRepository repository(std::make_shared<TodoDataSource>(source()));
        const QString kept = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString dropped = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(repository.createSubTasks({{kept, QStringLiteral("keep"), id, 0, true},
                                             {dropped, QStringLiteral("drop"), id, 1, false}}));
        const auto stored = [&] {
            // Joining a boolean to text spells it out, so the starting state reads
            // "keep0true,drop1false" and not with the short "t" and "f". One string thus covers
            // titles, positions, completion and order.
            return _fx->sql(QStringLiteral("select string_agg(title || sort_order || completed, ',' order by sort_order) "
                                           "from public.todo_subtasks where todo_id = '%1'")
                                .arg(id));
        };
        const QString before = stored();

        // Storing the new sub-task fails, as a server going away between the steps would: without
        // the server function the new row is sent first, so nothing of the edit is stored yet.
        const QString untrigger = QStringLiteral("drop trigger if exists test_stop_subtasks on public.todo_subtasks;"
                                                 "drop function if exists public.test_stop_subtasks();");
        // Runs before the trigger is created as well: one left by a run that was cut short would
        // make the create statement fail. With "if exists" it does nothing on a clean table.
        _fx->sql(untrigger);
        // The condition on the title lets the kept row through and stops just the insert of "new",
        // so the failure falls in the middle of the edit and not at its start.
        _fx->sql(QStringLiteral(
            "create function public.test_stop_subtasks() returns trigger language plpgsql as $$"
            " begin raise exception 'stopped'; end $$;"
            "create trigger test_stop_subtasks before insert on public.todo_subtasks"
            " for each row when (new.title = 'new') execute function public.test_stop_subtasks();"));
        // Renames the kept row and moves it to 1, adds a new one at 0, and drops the other by
        // leaving it out. The new id is made once here, so sending the edit again names the same
        // row instead of adding another.
        const QList<CreateSubTask> edit{{kept, QStringLiteral("kept, renamed"), id, 1, true},
                                        {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("new"),
                                         id, 0, false}};
        bool failed = false;
        try {
            awaitTask(repository.syncSubTasks(id, edit));
        } catch (const std::exception &) {
            failed = true;
        }
        // The trigger goes before the checks, because a failing QVERIFY returns at once and would
        // leave it on the table, where it would stop the later tests' inserts of that title.
        _fx->sql(untrigger);
        QVERIFY(failed);
        QCOMPARE(stored(), before);

        awaitTask(repository.syncSubTasks(id, edit));
        // Position 0 comes first, so "new" leads. The comma after "kept" belongs to the title and
        // is not a separator.
        const QString after = QStringLiteral("new0false,kept, renamed1true");
        QCOMPARE(stored(), after);
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todo_subtasks where id = '%1'").arg(dropped)),
                 QStringLiteral("0"));
        // The rows are already in this state, so the third call must find nothing to change and
        // raise no duplicate key error.
        awaitTask(repository.syncSubTasks(id, edit));
        QCOMPARE(stored(), after);
    }

    // The sub-task function checks the caller's household and never moves another todo's rows.
    void subTaskSyncRefusesForeignRows() {
        _fx->clearSatoTodos();
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(source().createTodo(input(id, QStringLiteral("Mine"), std::nullopt, false)));
        awaitTask(source().createTodo(input(other, QStringLiteral("Other"), std::nullopt, false)));
        const QString sub = QUuid::createUuid().toString(QUuid::WithoutBraces);
        TodoRepository repository(std::make_shared<TodoDataSource>(source()));
        awaitTask(repository.createSubTasks({{sub, QStringLiteral("x"), id, 0, false}}));
        // Takes the task by value and awaits it, turning any standard exception into true. It does
        // not tell a refusal from another error, so the query at the end also checks that the row
        // stayed where it was.
        const auto fails = [&](QCoro::Task<void> task) {
            try {
                awaitTask(std::move(task));
            } catch (const std::exception &) {
                return true;
            }
            return false;
        };
        // Another todo's sub-task id is refused, not moved over.
        QVERIFY(fails(repository.syncSubTasks(other, {{sub, QStringLiteral("moved"), other, 0, false}})));
        _fx->signIn(QStringLiteral("carol@kivelo.test"), kGreenHouse, kCarol);
        QVERIFY(fails(source().syncSubTasks(id, QJsonArray())));
        QCOMPARE(_fx->sql(QStringLiteral("select todo_id || title from public.todo_subtasks where id = '%1'").arg(sub)),
                 id + QStringLiteral("x"));
    }

    void completionAndDeletes() {
        _fx->clearSatoTodos();
        const QString a = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString b = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(source().createTodo(input(a, QStringLiteral("A"), kAlice, false)));
        awaitTask(source().createTodo(input(b, QStringLiteral("B"), kBob, false)));
        // The source takes rows in the form the backend expects; subTaskRows does the conversion
        // that the repository would otherwise do.
        awaitTask(source().createSubTasks(TodoRepository::subTaskRows(
            {{QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("x"), a, 0, false}})));

        // Nothing completed: only the select goes out and nothing changes.
        awaitTask(source().deleteCompletedTodos());
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todos where group_id = '%1'").arg(kSatoFamily)),
                 QStringLiteral("2"));

        awaitTask(source().toggleTodoCompletion(a, true));
        // Both conditions fold into one boolean, so "t" means that the flag and the completion
        // time were stored together.
        QCOMPARE(_fx->sql(QStringLiteral("select completed and completed_at is not null from public.todos "
                                         "where id = '%1'")
                              .arg(a)),
                 QStringLiteral("t"));
        awaitTask(source().deleteCompletedTodos());
        // The aggregate lists the ids left in the household, so equality with b shows at once that
        // A is gone and B, still open, was spared.
        QCOMPARE(_fx->sql(QStringLiteral("select string_agg(id::text, ',') from public.todos where group_id = '%1'")
                              .arg(kSatoFamily)),
                 b);
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todo_subtasks where todo_id = '%1'").arg(a)),
                 QStringLiteral("0"));

        awaitTask(source().deleteTodo(b));
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todos where id = '%1'").arg(b)),
                 QStringLiteral("0"));
        QCOMPARE(assigneesOf(b), QString());
    }

    void categories() {
        _fx->clearSatoTodos();
        awaitTask(source().createCategory(QStringLiteral("First")));
        // Moves the first category to 4 so that the next position tells the rules apart: highest
        // plus one gives 5, while counting the categories would give 1.
        _fx->sql(QStringLiteral("update public.todo_categories set sort_order = 4 where group_id = '%1'")
                     .arg(kSatoFamily));
        awaitTask(source().createCategory(QStringLiteral("Second")));
        QList<TodoCategory> list = awaitTask(source().fetchCategories());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1).name(), QStringLiteral("Second"));
        QCOMPARE(list.at(1).sortOrder(), 5);
        QVERIFY(!list.at(1).color().has_value());

        // Positions 4 and 5 put "First" at the head of the list, so this is the category that gets
        // renamed and later deleted.
        const QString id = list.first().id();
        awaitTask(source().updateCategory(id, QStringLiteral("Renamed")));
        const QString todo = QUuid::createUuid().toString(QUuid::WithoutBraces);
        awaitTask(source().createTodo(input(todo, QStringLiteral("In it"), std::nullopt, false, id)));
        QCOMPARE(awaitTask(source().fetchTodos(true)).first().categoryName(),
                 std::optional<QString>(QStringLiteral("Renamed")));

        awaitTask(source().deleteCategory(id));
        QCOMPARE(awaitTask(source().fetchCategories()).size(), 1);
        const QList<Todo> todos = awaitTask(source().fetchTodos(true));
        QCOMPARE(todos.size(), 1);
        QVERIFY(!todos.first().categoryId().has_value());
    }

    // A category left at the largest position by another member: the next one shares it.
    void categoryAfterTheLargestPosition() {
        _fx->clearSatoTodos();
        awaitTask(source().createCategory(QStringLiteral("Last")));
        // 2147483647 is the largest value of a Postgres integer and of a 32-bit int. Adding one
        // for the next category would overflow, so it has to stay at the same position.
        _fx->sql(QStringLiteral("update public.todo_categories set sort_order = 2147483647 where group_id = '%1'")
                     .arg(kSatoFamily));
        awaitTask(source().createCategory(QStringLiteral("After")));
        const QList<TodoCategory> list = awaitTask(source().fetchCategories());
        QCOMPARE(list.size(), 2);
        for (const TodoCategory &c : list) QCOMPARE(c.sortOrder(), std::numeric_limits<int>::max());
    }

    void membersOldestFirstWithoutFormerOnes() {
        const QList<User> members = awaitTask(source().fetchGroupMembers());
        QStringList names;
        // A member without a name would appear as an empty entry and fail the comparison, instead
        // of silently dropping out of the list.
        for (const User &u : members) names.append(u.name().value_or(QString()));
        QCOMPARE(names, (QStringList{QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Hana"),
                                     QStringLiteral("Pochi"), QStringLiteral("Grandma")}));
        QVERIFY(members.first().avatar().has_value());
    }

    // A write the policies refuse (a member of another household) fails with the backend's error.
    void refusedWriteThrows() {
        // The saved group is Sato, so the client has what it needs to send the create and the
        // refusal has to come from the backend. The error must reach the caller and not end as a
        // silent no-op.
        _fx->signIn(QStringLiteral("carol@kivelo.test"), kSatoFamily, kCarol);
        bool failed = false;
        try {
            awaitTask(source().createTodo(input(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                QStringLiteral("Intruder"), std::nullopt, false)));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
    }

    void cleanupTestCase() {
        // Puts the demo data back for whatever uses the backend next. The checks cover a start
        // that did not get as far as a running backend.
        if (_fx && _fx->backend) _fx->restoreSeed();
    }
};

// Needs an event loop for the requests but no windows, so a core application is enough and no
// display is required.
QTEST_GUILESS_MAIN(TodoDataSourceTest)
#include "todo_data_source_test.moc"
