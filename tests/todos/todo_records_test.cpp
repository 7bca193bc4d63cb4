// Todo records (equality, hash, text form, the category reader), the page and dashboard orderings,
// and the form state's edits (sub-task rows, reorder rule, date and assignee flags).

#include "common/test_helpers.h"
#include "foundation/core/record_format_exception.h"
#include "foundation/preference_store.h"
#include "data/preferences_service.h"
#include "model/core/todo/todo.h"
#include "model/core/todo/todo_category.h"
#include "platform/await_task.h"
#include "state/todo/add_todo_notifier.h"
#include "state/todo/todo_ordering.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using kivelo::test::ids;

using namespace kivelo;
using kivelo::test::awaitTask;

namespace {

Todo todo(const QString &id, bool completed, Timestamp createdAt, std::optional<Timestamp> due = std::nullopt,
          std::optional<QString> category = std::nullopt) {
    return Todo({.id = id,
                 .isCompleted = completed,
                 .dueDate = due,
                 .categoryId = category,
                 .groupId = QStringLiteral("g"),
                 .createdAt = createdAt,
                 .updatedAt = createdAt});
}


// Puts each row's title and stored position into one string, so "B0" is row B with sort order 0. A
// comparison then covers both the order of the rows and their numbering.
QStringList titles(const AddTodoState &s) {
    QStringList out;
    for (const SubTaskInput &row : s.subTasks()) out.append(row.title() + QString::number(row.sortOrder()));
    return out;
}

} // namespace

// Runs without a backend or a window: records and orderings are built from literal values, and the
// form state is driven through its notifier in a new ProviderContainer for each test, so no edits
// carry over from one to the next.
class TodoRecordsTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

private slots:
    // Sends preferences to a temporary directory before any test runs, since fieldFlags() saves a
    // group and a user id. The directory is a member, so it lasts as long as the tests do.
    void initTestCase() { PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json"))); }

    void emptyListsCompareAndHashAlike() {
        const Todo a = todo(QStringLiteral("t"), false, Timestamp::utc(2024, 5, 1));
        Todo::Fields f{.id = QStringLiteral("t"), .groupId = QStringLiteral("g"),
                       .createdAt = Timestamp::utc(2024, 5, 1), .updatedAt = Timestamp::utc(2024, 5, 1)};
        f.subTasks = QList<SubTask>();
        f.todoAssignees = QList<TodoAssignee>();
        const Todo b(f);
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        f.subTasks = {SubTask(QStringLiteral("s"), QStringLiteral("x"), false, QStringLiteral("t"), 0)};
        QVERIFY(!(Todo(f) == a));
        QVERIFY(Todo(f).toString().contains(QStringLiteral("subTasks: [SubTask(id: s, title: x,")));
        const QJsonObject json = Todo(f).toJson().toJsonObject();
        QCOMPARE(json.value(QStringLiteral("sub_tasks")).toArray().size(), 1);
        QCOMPARE(json.value(QStringLiteral("completed")).toBool(), false);
        // isNull() is false for a missing key, so this requires due_date to be written out as an
        // explicit null.
        QVERIFY(json.value(QStringLiteral("due_date")).isNull());
    }

    void subTaskTextForm() {
        const QString text = SubTask(QStringLiteral("s1"), QStringLiteral("Milk"), true, QStringLiteral("t"), 2).toString();
        QCOMPARE(text, QStringLiteral("SubTask(id: s1, title: Milk, isCompleted: true, todoId: t, sortOrder: 2)"));
    }

    void assigneeMember() {
        // Without a member row the assignee has no user; with one, as below, the row is read into
        // a user whose name can be asked for.
        QVERIFY(!TodoAssignee(QStringLiteral("t"), QStringLiteral("u"), std::nullopt).user().has_value());
        const QJsonObject row = QJsonDocument::fromJson(R"({"id":"u","name":"Hana","created_at":"2024-01-12T09:00:00Z"})")
                                    .object();
        const TodoAssignee a(QStringLiteral("t"), QStringLiteral("u"), row);
        QCOMPARE(a.user()->name(), std::optional<QString>(QStringLiteral("Hana")));
        QCOMPARE(a, TodoAssignee(QStringLiteral("t"), QStringLiteral("u"), row));
        QCOMPARE(qHash(a), qHash(TodoAssignee(QStringLiteral("t"), QStringLiteral("u"), row)));
        QVERIFY(a.toString().contains(QStringLiteral("\"name\":\"Hana\"")));
    }

    // Each row gives the JSON and either the position expected or, with -1, the key that the
    // failure must name. Fractions are cut, not rounded, so 2.7 gives 2. The colour may be
    // missing, but when present it may not be a number.
    void categoryReader_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("sortOrder");    // -1: the read fails
        QTest::addColumn<QString>("failingKey");
        QTest::newRow("fraction cut") << QByteArray(R"({"id":"c","name":"n","group_id":"g","sort_order":2.0})") << 2
                                      << QString();
        QTest::newRow("2.7 cut to 2") << QByteArray(R"({"id":"c","name":"n","group_id":"g","sort_order":2.7})") << 2
                                      << QString();
        QTest::newRow("no sort_order") << QByteArray(R"({"id":"c","name":"n","group_id":"g"})") << -1
                                       << QStringLiteral("sort_order");
        QTest::newRow("group_id a number") << QByteArray(R"({"id":"c","name":"n","group_id":1,"sort_order":0})") << -1
                                           << QStringLiteral("group_id");
        QTest::newRow("color a number") << QByteArray(R"({"id":"c","name":"n","group_id":"g","sort_order":0,"color":3})")
                                        << -1 << QStringLiteral("color");
        QTest::newRow("largest position") << QByteArray(R"({"id":"c","name":"n","group_id":"g","sort_order":2147483647})")
                                          << 2147483647 << QString();
        // One more than the largest 32-bit int: it must be refused and not wrap round to a
        // negative position.
        QTest::newRow("position beyond int") << QByteArray(R"({"id":"c","name":"n","group_id":"g","sort_order":2147483648})")
                                             << -1 << QStringLiteral("sort_order");
    }

    void categoryReader() {
        QFETCH(QByteArray, json);
        QFETCH(int, sortOrder);
        QFETCH(QString, failingKey);
        // Either branch catches the wrong outcome. If a row that should fail is read after all,
        // its position is compared with -1 and does not match; if a good row throws, its expected
        // key is empty and differs from the one reported.
        try {
            const TodoCategory c = TodoCategory::fromJson(QJsonDocument::fromJson(json).object());
            QCOMPARE(c.sortOrder(), sortOrder);
            QVERIFY(!c.color().has_value());
        } catch (const RecordFormatException &e) {
            QCOMPARE(e.key(), failingKey);
            QVERIFY(e.problem().contains(QStringLiteral("TodoCategory")));
            QCOMPARE(sortOrder, -1);
        }
    }

    void pageOrdering_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");
        // done12 is the newest of the four and still comes last, because being open counts before
        // age. An empty category stands for no filter and is turned into nullopt in the test.
        QTest::newRow("all: open newest first, then completed") << QString()
                                                                << QStringList{"open11", "open10", "none", "done12"};
        QTest::newRow("one category, uncategorised excluded") << QStringLiteral("c1")
                                                              << QStringList{"open11", "open10", "done12"};
        QTest::newRow("unknown category lists nothing") << QStringLiteral("gone") << QStringList{};
    }

    void pageOrdering() {
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        const QString c1 = QStringLiteral("c1");
        // The list is given in an order that differs from each expected result, so an ordering
        // that only filters would fail.
        const QList<Todo> todos{todo(QStringLiteral("open10"), false, Timestamp::utc(2024, 5, 10, 10), {}, c1),
                                todo(QStringLiteral("done12"), true, Timestamp::utc(2024, 5, 10, 12), {}, c1),
                                todo(QStringLiteral("none"), false, Timestamp::utc(2024, 5, 9)),
                                todo(QStringLiteral("open11"), false, Timestamp::utc(2024, 5, 10, 11), {}, c1)};
        const auto selected = category.isEmpty() ? std::nullopt : std::optional<QString>(category);
        QCOMPARE(ids(TodoOrdering::forPage(todos, selected)), expected);
    }

    // Todos made in the same instant keep the order they were read in, so a reload never swaps them.
    void pageOrderingKeepsReadOrderOnTies() {
        const Timestamp at = Timestamp::utc(2024, 5, 10, 10);
        const QList<Todo> todos{todo(QStringLiteral("b"), false, at), todo(QStringLiteral("done"), true, at),
                                todo(QStringLiteral("a"), false, at), todo(QStringLiteral("c"), false, at)};
        // Sorting by id would give a, b, c; the expected b, a, c is the order of reading. The
        // completed one was read second and still goes to the end.
        QCOMPARE(ids(TodoOrdering::forPage(todos, std::nullopt)), (QStringList{"b", "a", "c", "done"}));
    }

    // Today is 10 May: overdue first, then by day up to the 16th, undated last; done ones never.
    void dashboardOrdering() {
        const Timestamp created = Timestamp::utc(2024, 5, 1);
        const QList<Todo> todos{todo(QStringLiteral("none"), false, created),
                                todo(QStringLiteral("16th"), false, created, Timestamp::local(2024, 5, 16)),
                                todo(QStringLiteral("17th"), false, created, Timestamp::local(2024, 5, 17)),
                                todo(QStringLiteral("today2330"), false, created, Timestamp::local(2024, 5, 10, 23, 30)),
                                todo(QStringLiteral("3rd"), false, created, Timestamp::local(2024, 5, 3)),
                                todo(QStringLiteral("doneOverdue"), true, created, Timestamp::local(2024, 5, 1)),
                                todo(QStringLiteral("9thUtc"), false, created, Timestamp::utc(2024, 5, 9, 23))};
        QCOMPARE(ids(TodoOrdering::forDashboard(todos, QDate(2024, 5, 10))),
                 (QStringList{"3rd", "9thUtc", "today2330", "16th", "none"}));
    }

    void reorderRule_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // The target index is counted before the row is taken out. Moving A from 0 to 2 places it
        // in front of C, giving B, A, C, and only 3 moves it to the very end. Moving up needs no
        // such shift: C from 2 to 0 lands first. The positions are numbered anew from 0 each time.
        QTest::newRow("0 to 2") << 0 << 2 << QStringList{"B0", "A1", "C2"};
        QTest::newRow("0 to 3 (end)") << 0 << 3 << QStringList{"B0", "C1", "A2"};
        QTest::newRow("2 to 0") << 2 << 0 << QStringList{"C0", "A1", "B2"};
        QTest::newRow("1 to 1 stays") << 1 << 1 << QStringList{"A0", "B1", "C2"};
    }

    void reorderRule() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        ProviderContainer container;
        auto &form = container.notifier(addTodoNotifierProvider);
        for (const char *t : {"A", "B", "C"}) form.addSubTask(QString::fromLatin1(t));
        form.reorderSubTasks(from, to);
        QCOMPARE(titles(form.state()), expected);
    }

    void subTaskRows() {
        ProviderContainer container;
        auto &form = container.notifier(addTodoNotifierProvider);
        // A title of blanks alone adds no row; the next one is trimmed and keeps its text.
        form.addSubTask(QStringLiteral("   "));
        QVERIFY(form.state().subTasks().isEmpty());
        form.addSubTask(QStringLiteral("  A  "));
        form.addSubTask(QStringLiteral("B"));
        form.addSubTask(QStringLiteral("C"));
        QCOMPARE(titles(form.state()), (QStringList{"A0", "B1", "C2"}));
        // Rows are addressed by id, read from the current state at each call. C is ticked at
        // position 2, and after B is removed it moves up to position 1 with its tick intact.
        form.toggleSubTaskCompletion(form.state().subTasks().at(2).id());
        form.removeSubTask(form.state().subTasks().at(1).id());
        QCOMPARE(titles(form.state()), (QStringList{"A0", "C1"}));
        QVERIFY(form.state().subTasks().at(1).isCompleted());
        QVERIFY(!form.state().subTasks().at(0).isCompleted());
    }

    void fieldFlags() {
        ProviderContainer container;
        auto &form = container.notifier(addTodoNotifierProvider);
        awaitTask(PreferencesService().saveGroupId(QStringLiteral("g")));
        awaitTask(PreferencesService().saveUserId(QStringLiteral("me")));
        awaitTask(form.initForCreate());
        QVERIFY(form.state().todoId().has_value());
        QCOMPARE(form.state().assigneeId(), std::optional<QString>(QStringLiteral("me")));

        form.updateDueDate(Timestamp::local(2024, 5, 10, 14, 30));
        form.updateIncludeTime();
        QVERIFY(form.state().includeTime());
        // Clearing the date also clears the time flag, since a time without a date would mean
        // nothing.
        form.updateDueDate(std::nullopt);
        QVERIFY(!form.state().dueDate() && !form.state().includeTime());

        // Everyone and a single assignee exclude each other. Setting everyone drops "me", and
        // turning it off again does not bring that assignee back; choosing "bob" turns everyone
        // off.
        form.updateAssignedToAll(true);
        QVERIFY(form.state().assignedToAll() && !form.state().assigneeId());
        form.updateAssignedToAll(false);
        QVERIFY(!form.state().assignedToAll() && !form.state().assigneeId());
        form.updateAssignedToAll(true);
        form.updateAssignee(QStringLiteral("bob"));
        QVERIFY(!form.state().assignedToAll());

        form.updateDescription(QStringLiteral("memo"));
        form.updateDescription(std::nullopt);
        QVERIFY(!form.state().inputDescription());

        // No title: nothing is written and the answer is false.
        QCOMPARE(awaitTask(form.createTodo()), false);
        form.updateTitle(QStringLiteral("   "));
        QCOMPARE(awaitTask(form.createTodo()), false);
        QVERIFY(!form.state().isLoading());
    }
};

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TodoRecordsTest)
#include "todo_records_test.moc"
