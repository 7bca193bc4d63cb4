// What one member may store for the whole household to read: free texts are bounded by length
// (a note's content excepted), lists by what they can mean, the rows hanging from a todo, recipe,
// event or household by number, each member's chore schedules and the household's by number, and
// the expansion of schedules into chores that a read waits on does a bounded amount of work per
// read, nearest days first, keeping what it did, so a household with more than one read handles
// still catches up, each read within a second. A note's megabytes are sent only to whoever opens
// it: neither the note list nor the calendar's reads carry them.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

namespace {

const QString kLimitsGroup = "10000000-0000-4000-8000-000000000001";
const QString kLimitsAlice = "20000000-0000-4000-8000-000000000001";
const QString kLimitsAliceAccount = "00000000-0000-4000-8000-000000000001";
const QString kLimitsBob = "20000000-0000-4000-8000-000000000002";
// Members without an account, so the household can be filled past the two who sign in.
const QStringList kLimitsOthers{"20000000-0000-4000-8000-000000000003", "20000000-0000-4000-8000-000000000004",
                                "20000000-0000-4000-8000-000000000005"};

QString asLimitsAlice() {
  return QStringLiteral("set local role authenticated; set local request.jwt.claims = "
                        "'{\"sub\":\"%1\",\"role\":\"authenticated\"}';")
      .arg(kLimitsAliceAccount);
}

// Fixture rows carry this title prefix (or these ids) so clean-up finds them.
QString limitsCleanupSql() {
  return QStringLiteral(
             "delete from public.chore_schedules where group_id = '%1' and title like 'limits %';"
             "delete from public.events where title like 'limits %';"
             "delete from public.notes where title like 'limits %';"
             "delete from public.todos where title like 'limits %';")
      .arg(kLimitsGroup);
}

// The hosted profile keeps the check constraints, the schedule expansion and the read functions
// the client is built on, but none of our triggers and optional functions.
bool onHostedProfile() { return qEnvironmentVariable("KIVELO_BACKEND_PROFILE") == QStringLiteral("hosted"); }

}  // namespace

class DataLimitsTest : public QObject {
  Q_OBJECT

 private:
  // The row's setup and write, as Alice in a transaction rolled back; an empty `refusal` means the
  // write is accepted.
  void writeAsAliceIsRefusedAsExpected() {
    QFETCH(QString, setup);
    QFETCH(QString, write);
    QFETCH(QString, refusal);
    QString error;
    _client->sql("begin;" + setup + asLimitsAlice() + write + "rollback;", &error);
    if (refusal.isEmpty()) {
      QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
      QVERIFY2(error.contains(refusal), qPrintable(error));
    }
  }

  BackendTestClient* _client = nullptr;

  int scheduleCount() {
    return _client->sql(QStringLiteral("select count(*) from public.chore_schedules where group_id = '%1'").arg(kLimitsGroup))
        .toInt();
  }

 private slots:
  void initTestCase() {
    QString error;
    auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = new BackendTestClient(env);
    _client->sql(limitsCleanupSql());
  }

  void cleanupTestCase() {
    if (_client != nullptr) _client->sql(limitsCleanupSql());
    delete _client;
  }

  // Each case writes as Alice in a transaction that is rolled back; `setup` runs first as the
  // database owner. An empty `refusal` means the write is accepted.
  void textsAreBounded_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("refusal");
    // An event of Alice's with these values (SQL expressions); by default a colour code and no
    // ids of a calendar it came from.
    const auto event = [](const QString& title, const QString& description, const QString& location,
                          const QString& color = "'8BC34A'", const QString& eventId = "null",
                          const QString& calendarId = "null") {
      return QStringLiteral(
                 "insert into public.events (title, description, location, start_datetime, color, group_id, "
                 "created_user_id, external_event_id, external_calendar_id) values (%1, %2, %3, "
                 "'2031-03-01T01:00:00Z', %4, '%5', '%6', %7, %8);")
          .arg(title, description, location, color, kLimitsGroup, kLimitsAlice, eventId, calendarId);
    };
    QTest::newRow("an event at every bound")
        << QString() << event("'limits ' || repeat('t', 493)", "repeat('d', 2000)", "repeat('l', 500)") << QString();
    QTest::newRow("a longer title")
        << QString() << event("'limits ' || repeat('t', 494)", "null", "null")
        << "title of events holds at most 500 characters";
    QTest::newRow("a longer description")
        << QString() << event("'limits d'", "repeat('d', 2001)", "null")
        << "description of events holds at most 2000 characters";
    QTest::newRow("a longer place")
        << QString() << event("'limits l'", "null", "repeat('l', 501)")
        << "location of events holds at most 500 characters";
    // A colour code and the ids of a calendar the event came from: what such values hold, no more.
    QTest::newRow("a colour code and foreign ids at their bounds")
        << QString()
        << event("'limits ids'", "null", "null", "repeat('c', 32)", "repeat('x', 1024)", "repeat('y', 1024)")
        << QString();
    QTest::newRow("a longer colour code")
        << QString() << event("'limits ids'", "null", "null", "repeat('c', 33)")
        << "color of events holds at most 32 characters";
    QTest::newRow("a longer foreign event id")
        << QString() << event("'limits ids'", "null", "null", "'8BC34A'", "repeat('x', 1025)")
        << "external_event_id of events holds at most 1024 characters";
    QTest::newRow("a longer foreign calendar id")
        << QString() << event("'limits ids'", "null", "null", "'8BC34A'", "null", "repeat('y', 1025)")
        << "external_calendar_id of events holds at most 1024 characters";
    QTest::newRow("a longer label colour")
        << QString()
        << QStringLiteral(
               "insert into public.event_colors (group_id, color, sort_order) values ('%1', repeat('c', 33), 0);")
               .arg(kLimitsGroup)
        << "color of event_colors holds at most 32 characters";
    // Characters, not bytes: a Japanese title of 500 characters is 1,500 bytes.
    QTest::newRow("500 Japanese characters")
        << QString() << event("'limits ' || repeat('予', 493)", "null", "null") << QString();
    QTest::newRow("a schedule's longer description")
        << QString()
        << QStringLiteral("insert into public.chore_schedules (id, group_id, title, description, points) values "
                          "(gen_random_uuid(), '%1', 'limits s', repeat('d', 2001), 10);")
               .arg(kLimitsGroup)
        << "description of chore_schedules holds at most 2000 characters";
    QTest::newRow("a note as long as a real one")
        << QString()
        << QStringLiteral("insert into public.notes (id, title, content, group_id, created_user_id) values "
                          "(gen_random_uuid(), 'limits note', repeat('n', 200000), '%1', '%2');")
               .arg(kLimitsGroup, kLimitsAlice)
        << QString();
    // A row stored before the bound (here: written past it by the owner) still takes other changes.
    QTest::newRow("an older long text kept while the title changes")
        << QStringLiteral("set session_replication_role = replica;") +
               event("'limits old'", "repeat('d', 5000)", "null") +
               QStringLiteral("set session_replication_role = origin;")
        << QStringLiteral("update public.events set title = 'limits renamed' where title = 'limits old';")
        << QString();
  }

  void textsAreBounded() {
    if (onHostedProfile()) QSKIP("a bound kept by a trigger of the optional migration");
    writeAsAliceIsRefusedAsExpected();
  }

  // Lists hold what they can mean: a week's seven days, a month's 31, the household's members in
  // turn. Each case writes as Alice and is rolled back; an empty `refusal` means it is accepted.
  void listsAreBounded_data() {
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("refusal");
    const auto rule = [](const QString& weeklyDays) {
      return QStringLiteral(
                 "insert into public.events (id, title, start_datetime, color, group_id, created_user_id) values "
                 "('7e100000-0000-4000-8000-000000000001', 'limits rule', '2031-03-01T01:00:00Z', '8BC34A', '%1', '%2');"
                 "insert into public.event_recurrences (event_id, recurrence_type, weekly_days) values "
                 "('7e100000-0000-4000-8000-000000000001', 'weekly', %3);")
          .arg(kLimitsGroup, kLimitsAlice, weeklyDays);
    };
    const auto schedule = [](const QString& column, const QString& value) {
      return QStringLiteral("insert into public.chore_schedules (id, group_id, title, points, created_by, %1) values "
                            "(gen_random_uuid(), '%2', 'limits list', 10, '%3', %4);")
          .arg(column, kLimitsGroup, kLimitsAlice, value);
    };
    const QString million = "array(select n % 7 from generate_series(1, 1000000) n)";
    QTest::newRow("an event's whole week") << rule("'{0,1,2,3,4,5,6}'") << QString();
    QTest::newRow("an event's week of a million days")
        << rule(million) << "event_recurrences_weekly_days_bounded";
    QTest::newRow("an event's eighth weekday") << rule("'{0,1,2,3,4,5,6,0}'") << "event_recurrences_weekly_days_bounded";
    QTest::newRow("an event's weekday 7") << rule("'{7}'") << "event_recurrences_weekly_days_bounded";
    QTest::newRow("a schedule's whole week") << schedule("weekly_days", "'{1,2,3,4,5,6,7}'") << QString();
    QTest::newRow("a schedule's weekday 0") << schedule("weekly_days", "'{0}'") << "chore_schedules_weekly_days_bounded";
    QTest::newRow("a schedule's week of a million days")
        << schedule("weekly_days", "array(select n % 7 + 1 from generate_series(1, 1000000) n)")
        << "chore_schedules_weekly_days_bounded";
    QTest::newRow("a schedule's whole month")
        << schedule("monthly_days", "array(select generate_series(1, 31))") << QString();
    QTest::newRow("a schedule's month of a million days")
        << schedule("monthly_days", "array(select n % 31 + 1 from generate_series(1, 1000000) n)")
        << "chore_schedules_monthly_days_bounded";
    QTest::newRow("a schedule's 32nd day") << schedule("monthly_days", "'{32}'") << "chore_schedules_monthly_days_bounded";
    QTest::newRow("a schedule's turns of the household")
        << schedule("rotation_order", QStringLiteral("'{%1,%2}'").arg(kLimitsAlice, kLimitsBob)) << QString();
    QTest::newRow("a schedule's 101 turns")
        << schedule("rotation_order", QStringLiteral("array_fill('%1'::text, array[101])").arg(kLimitsAlice))
        << "chore_schedules_rotation_order_bounded";
    QTest::newRow("a turn of a megabyte")
        << schedule("rotation_order", "array[repeat('a', 1000000)]") << "chore_schedules_rotation_order_bounded";
  }

  void listsAreBounded() {
    QFETCH(QString, write);
    QFETCH(QString, refusal);
    QString error;
    _client->sql("begin;" + asLimitsAlice() + write + "rollback;", &error);
    if (refusal.isEmpty()) {
      QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
      QVERIFY2(error.contains(refusal), qPrintable(error));
    }
  }

  // How many rows hang from one todo, recipe, event or household. Each case runs `setup` as the
  // database owner, then `write` as Alice, in a transaction that is rolled back; an empty `refusal`
  // means the write is accepted. Checked once per statement, so a write of many rows is refused
  // whole, and only a parent that gains rows is checked: rows stored at the bound still take edits.
  void countsAreBounded_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("refusal");
    const QString todoA = "7e500000-0000-4000-8000-000000000001";
    const QString todoB = "7e500000-0000-4000-8000-000000000002";
    // Bob is a member of a second household, from which he may move a todo into this one.
    const QString otherGroup = "10000000-0000-4000-8000-000000000002";
    const auto moveAsBob = [&](const QString& todoId) {
      return QStringLiteral("set local request.jwt.claims = "
                            "'{\"sub\":\"00000000-0000-4000-8000-000000000002\",\"role\":\"authenticated\"}';"
                            "update public.todos set group_id = '%1' where id = '%2';"
                            // Fails (division by zero) when the update moved nothing.
                            "select 1 / (select count(*) from public.todos where id = '%2' and group_id = '%1')::int;")
          .arg(kLimitsGroup, todoId);
    };
    const QString recipe = "7e500000-0000-4000-8000-000000000010";
    const QString event = "7e500000-0000-4000-8000-000000000020";
    const auto todo = [&](const QString& id, const QString& group = QString()) {
      return QStringLiteral("insert into public.todos (id, title, group_id) values ('%1', 'limits todo', '%2');")
          .arg(id, group.isEmpty() ? kLimitsGroup : group);
    };
    const auto subtasks = [](const QString& todoId, const QString& count) {
      return QStringLiteral("insert into public.todo_subtasks (id, todo_id, title, sort_order) "
                            "select gen_random_uuid(), '%1', 'limits step ' || n, n from generate_series(1, %2) n;")
          .arg(todoId, count);
    };
    // The household's todos up to `total` (the seed's own included).
    const auto todosUpTo = [](int total) {
      return QStringLiteral("insert into public.todos (id, title, group_id) select gen_random_uuid(), "
                            "'limits filled ' || n, '%1' from generate_series(1, %2 - (select count(*) "
                            "from public.todos where group_id = '%1')) n;")
          .arg(kLimitsGroup)
          .arg(total);
    };
    // The household's sub-tasks up to `total`, on todos of a hundred each.
    const auto householdSubtasksUpTo = [](int total) {
      return QStringLiteral("insert into public.todos (id, title, group_id) select gen_random_uuid(), "
                            "'limits full ' || n, '%1' from generate_series(1, 100) n;"
                            "insert into public.todo_subtasks (id, todo_id, title, sort_order) "
                            "select gen_random_uuid(), t.id, 'limits step', k from public.todos t, "
                            "generate_series(1, 100) k where t.title like 'limits full %' "
                            "limit %2 - (select count(*) from public.todo_subtasks s join public.todos t "
                            "on t.id = s.todo_id where t.group_id = '%1');")
          .arg(kLimitsGroup)
          .arg(total);
    };
    const QString aRecipe =
        QStringLiteral("insert into public.recipes (id, group_id, title) values ('%1', '%2', 'limits recipe');")
            .arg(recipe, kLimitsGroup);
    const auto ingredients = [&](const QString& count) {
      return QStringLiteral("insert into public.recipe_ingredients (id, recipe_id, name, sort_order) "
                            "select gen_random_uuid(), '%1', 'limits ' || n, n from generate_series(1, %2) n;")
          .arg(recipe, count);
    };
    const auto steps = [&](const QString& count) {
      return QStringLiteral("insert into public.recipe_steps (id, recipe_id, step_number, instruction) "
                            "select gen_random_uuid(), '%1', n, 'limits ' || n from generate_series(1, %2) n;")
          .arg(recipe, count);
    };
    const QString anEvent = QStringLiteral(
                                "insert into public.events (id, title, start_datetime, color, group_id, "
                                "created_user_id) values ('%1', 'limits event', '2031-03-01T01:00:00Z', '8BC34A', "
                                "'%2', '%3');")
                                .arg(event, kLimitsGroup, kLimitsAlice);
    // Deleted alerts (kept by clients that mark them) with the event's ten live ones.
    const auto alerts = [&](int deleted) {
      return QStringLiteral("insert into public.event_alerts (event_id, alert_time, deleted_at) "
                            "select '%1', n, case when n > 10 then now() end from generate_series(1, %2) n;")
          .arg(event)
          .arg(10 + deleted);
    };
    // Enough live members in the household for 51 to join (member rows only the service writes).
    const QString fiftyOneMembers = QStringLiteral(
                                        "insert into public.users (group_id, name) select '%1', 'limits member' "
                                        "from generate_series(1, 51 - (select count(*) from public.users "
                                        "where group_id = '%1' and deleted_at is null));")
                                        .arg(kLimitsGroup);
    const auto members = [&](int count) {
      return QStringLiteral("insert into public.event_users (event_id, user_id) select '%1', u.id "
                            "from public.users u where u.group_id = '%2' and u.deleted_at is null "
                            "order by u.created_at limit %3;")
          .arg(event, kLimitsGroup)
          .arg(count);
    };

    QTest::newRow("a todo's 100 sub-tasks") << todo(todoA) << subtasks(todoA, "100") << QString();
    QTest::newRow("a todo's 101 sub-tasks at once")
        << todo(todoA) << subtasks(todoA, "101") << "a todo holds at most 100 sub-tasks";
    QTest::newRow("a full todo's 101st sub-task")
        << todo(todoA) + subtasks(todoA, "100") << subtasks(todoA, "1") << "a todo holds at most 100 sub-tasks";
    QTest::newRow("a sub-task moved onto a full todo")
        << todo(todoA) + subtasks(todoA, "100") + todo(todoB) + subtasks(todoB, "1")
        << QStringLiteral("update public.todo_subtasks set todo_id = '%1' where todo_id = '%2';").arg(todoA, todoB)
        << "a todo holds at most 100 sub-tasks";
    QTest::newRow("a full todo's sub-tasks ticked")
        << todo(todoA) + subtasks(todoA, "100")
        << QStringLiteral("update public.todo_subtasks set completed = true where todo_id = '%1';").arg(todoA)
        << QString();
    QTest::newRow("a full todo's sub-tasks replaced whole")
        << todo(todoA) + subtasks(todoA, "100")
        << QStringLiteral("select public.sync_todo_subtasks('%1', (select json_agg(json_build_object('id', "
                          "gen_random_uuid(), 'title', 'limits new ' || n, 'sort_order', n)) "
                          "from generate_series(1, 100) n));")
               .arg(todoA)
        << QString();
    QTest::newRow("the household's 3,000th todo") << todosUpTo(2999) << todo(todoA) << QString();
    QTest::newRow("the household's 3,001st todo")
        << todosUpTo(3000) << todo(todoA) << "a household holds at most 3000 todos";
    QTest::newRow("a todo moved into a full household")
        << todosUpTo(3000) + todo(todoB, otherGroup) << moveAsBob(todoB)
        << "a household holds at most 3000 todos";
    QTest::newRow("a todo moved into a household with room")
        << todo(todoB, otherGroup) + subtasks(todoB, "100") << moveAsBob(todoB) << QString();
    QTest::newRow("the household's 10,000th sub-task")
        << householdSubtasksUpTo(9999) + todo(todoA) << subtasks(todoA, "1") << QString();
    QTest::newRow("the household's 10,001st sub-task")
        << householdSubtasksUpTo(10000) + todo(todoA) << subtasks(todoA, "1")
        << "a household holds at most 10000 sub-tasks";
    QTest::newRow("a todo moved in with its sub-tasks past the household's")
        << householdSubtasksUpTo(10000) + todo(todoB, otherGroup) + subtasks(todoB, "1") << moveAsBob(todoB)
        << "a household holds at most 10000 sub-tasks";
    QTest::newRow("a recipe's 100 ingredients") << aRecipe << ingredients("100") << QString();
    QTest::newRow("a recipe's 101st ingredient")
        << aRecipe + ingredients("100") << ingredients("1") << "a recipe holds at most 100 ingredients";
    QTest::newRow("a recipe's 100 steps") << aRecipe << steps("100") << QString();
    QTest::newRow("a recipe's 101 steps") << aRecipe << steps("101") << "a recipe holds at most 100 steps";
    QTest::newRow("an event's 100 alerts, 90 of them deleted") << anEvent << alerts(90) << QString();
    QTest::newRow("an event's 101st alert, a deleted one")
        << anEvent + alerts(90)
        << QStringLiteral("insert into public.event_alerts (event_id, alert_time, deleted_at) values "
                          "('%1', 5, now());")
               .arg(event)
        << "an event holds at most 100 alerts, deleted ones included";
    QTest::newRow("an event's 50 members") << anEvent + fiftyOneMembers << members(50) << QString();
    QTest::newRow("an event's 51 members")
        << anEvent + fiftyOneMembers << members(51) << "an event holds at most 50 members";
  }

  void countsAreBounded() {
    if (onHostedProfile()) QSKIP("a bound kept by a trigger of the optional migration");
    writeAsAliceIsRefusedAsExpected();
  }

  // Over the REST interface a write past a count's bound is a client error naming the bound, and
  // the request is refused whole: none of its rows are stored.
  void countRefusalIsAClientError() {
    if (onHostedProfile()) QSKIP("a bound kept by a trigger of the optional migration");
    _client->sql(limitsCleanupSql());
    const QString alice = _client->accessToken("alice@kivelo.test");
    QVERIFY(!alice.isEmpty());
    const QString todo = "7e500000-0000-4000-8000-000000000003";
    QString error;
    _client->sql(QStringLiteral("insert into public.todos (id, title, group_id) values ('%1', 'limits todo', '%2');")
                     .arg(todo, kLimitsGroup),
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QJsonArray rows;
    for (int n = 0; n < 101; ++n) {
      rows.append(QJsonObject{{"id", QStringLiteral("7e510000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
                              {"todo_id", todo},
                              {"title", QStringLiteral("step %1").arg(n)},
                              {"sort_order", n}});
    }
    const auto reply =
        _client->rest("POST", "/rest/v1/todo_subtasks", alice, QJsonDocument(rows).toJson(QJsonDocument::Compact));
    QVERIFY2(reply.status == 400 && reply.body.contains("a todo holds at most 100 sub-tasks"),
             reply.body.left(300).constData());
    QCOMPARE(_client->sql(QStringLiteral("select count(*) from public.todo_subtasks where todo_id = '%1'").arg(todo))
                 .toInt(),
             0);
    rows.removeLast();
    QCOMPARE(_client->rest("POST", "/rest/v1/todo_subtasks", alice, QJsonDocument(rows).toJson(QJsonDocument::Compact))
                 .status,
             201);
    _client->sql(limitsCleanupSql());
  }

  // The schedule bounds are each member's (the author's), with the household's total bounded too:
  // one member's 50 leave the others their places, and a household of 200 refuses a member who
  // has none yet. Alice writes through the REST interface both ways the client saves a schedule;
  // a refused request is refused whole with the bound in its message.
  void schedulesAreBounded_data() {
    QTest::addColumn<bool>("throughFunction");
    QTest::newRow("plain insert") << false;
    QTest::newRow("save_chore_schedule") << true;
  }

  void schedulesAreBounded() {
    if (onHostedProfile()) QSKIP("a bound kept by a trigger of the optional migration");
    QFETCH(bool, throughFunction);
    _client->sql(limitsCleanupSql());
    const QString alice = _client->accessToken("alice@kivelo.test");
    const QString bob = _client->accessToken("bob@kivelo.test");
    QVERIFY(!alice.isEmpty() && !bob.isEmpty());
    int next = 0;
    const auto schedule = [&](const QJsonValue& author) {
      ++next;
      return QJsonObject{{"id", QStringLiteral("7e000000-0000-4000-8000-%1").arg(next, 12, 10, QLatin1Char('0'))},
                         {"group_id", kLimitsGroup},
                         {"title", QStringLiteral("limits %1").arg(next)},
                         {"points", 10},
                         {"recurrence_type", "monthly"},
                         {"recurrence_interval", 1},
                         {"weekly_days", QJsonArray{}},
                         {"monthly_days", QJsonArray{}},
                         {"assigned_to_all", true},
                         {"rotate_assignees", false},
                         {"rotation_order", QJsonArray{}},
                         {"current_rotation_index", 0},
                         {"is_active", true},
                         {"notification_enabled", true},
                         {"created_by", author}};
    };
    const auto send = [&](const QString& token, const QJsonArray& rows) {
      if (throughFunction && rows.size() == 1) {
        return _client->rest("POST", "/rest/v1/rpc/save_chore_schedule", token,
                             QJsonDocument(QJsonObject{{"_schedule", rows.first()},
                                                       {"_assignee_ids", QJsonArray{}},
                                                       {"_create", true}})
                                 .toJson(QJsonDocument::Compact));
      }
      return _client->rest("POST", "/rest/v1/chore_schedules", token, QJsonDocument(rows).toJson(QJsonDocument::Compact));
    };
    const auto ownCount = [&](const QString& member) {
      return _client->sql(QStringLiteral("select count(*) from public.chore_schedules where group_id = '%1' and "
                                         "created_by = '%2'").arg(kLimitsGroup, member)).toInt();
    };
    const auto refused = [](const BackendTestClient::Reply& reply, const char* bound) {
      return reply.status == 400 && reply.body.contains(bound);
    };

    // A schedule sent without an author is stored as its writer's, so it counts for her on every
    // later write too: schedules without an author cannot fill the household's places (60 at once
    // are refused whole by her own bound).
    const int household = scheduleCount();
    const int hers = ownCount(kLimitsAlice);
    auto reply = send(alice, {schedule(QJsonValue())});
    QVERIFY2(reply.status >= 200 && reply.status < 300, reply.body.left(300).constData());
    QCOMPARE(ownCount(kLimitsAlice), hers + 1);
    QJsonArray withoutAuthor;
    for (int n = 0; n < 60; ++n) withoutAuthor.append(schedule(QJsonValue()));
    reply = send(alice, withoutAuthor);
    QVERIFY2(refused(reply, "a member holds at most 50 chore schedules"), reply.body.left(300).constData());
    QCOMPARE(scheduleCount(), household + 1);
    QCOMPARE(_client->sql(QStringLiteral("select count(*) from public.chore_schedules where group_id = '%1' and "
                                         "title like 'limits %' and created_by is null").arg(kLimitsGroup)).toInt(),
             0);

    // Alice's own 50: a request crossing it is refused whole, then her 51st alone.
    QJsonArray tooMany;
    for (int n = ownCount(kLimitsAlice); n <= 50; ++n) tooMany.append(schedule(kLimitsAlice));
    reply = send(alice, tooMany);
    QVERIFY2(refused(reply, "a member holds at most 50 chore schedules"), reply.body.left(300).constData());
    QCOMPARE(ownCount(kLimitsAlice), 50 - (tooMany.size() - 1));
    tooMany.removeLast();
    QCOMPARE(send(alice, tooMany).status, 201);
    QCOMPARE(ownCount(kLimitsAlice), 50);
    reply = send(alice, {schedule(kLimitsAlice)});
    QVERIFY2(refused(reply, "a member holds at most 50 chore schedules"), reply.body.left(300).constData());
    // A schedule sent without an author counts for the caller.
    reply = send(alice, {schedule(QJsonValue())});
    QVERIFY2(refused(reply, "a member holds at most 50 chore schedules"), reply.body.left(300).constData());
    // Nor does clearing the author of one of hers free a place.
    reply = _client->rest("PATCH",
                          QStringLiteral("/rest/v1/chore_schedules?group_id=eq.%1&created_by=eq.%2")
                              .arg(kLimitsGroup, kLimitsAlice),
                          alice, R"({"created_by":null})");
    QVERIFY2(reply.status == 403, reply.body.left(300).constData());
    QCOMPARE(ownCount(kLimitsAlice), 50);

    // Bob still has his places.
    reply = send(bob, {schedule(kLimitsBob)});
    QVERIFY2(reply.status >= 200 && reply.status < 300, reply.body.left(300).constData());

    // The others fill the household to 200: Bob's next is refused by the household's bound.
    QString error;
    QString fill;
    for (const QString& member : kLimitsOthers) {
      fill += QStringLiteral("insert into public.chore_schedules (id, group_id, title, points, recurrence_type, "
                             "monthly_days, assigned_to_all, created_by) "
                             "select gen_random_uuid(), '%1', 'limits filled', 10, 'monthly', '{}', true, '%2' "
                             "from generate_series(1, least(50 - (select count(*) from public.chore_schedules "
                             "where created_by = '%2'), 200 - (select count(*) from public.chore_schedules "
                             "where group_id = '%1')));")
                  .arg(kLimitsGroup, member);
    }
    _client->sql(fill, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(scheduleCount(), 200);
    QVERIFY(ownCount(kLimitsBob) < 50);
    reply = send(bob, {schedule(kLimitsBob)});
    QVERIFY2(refused(reply, "a household holds at most 200 chore schedules"), reply.body.left(300).constData());
    QCOMPARE(scheduleCount(), 200);
    _client->sql(limitsCleanupSql());
  }

  // The household at its bound of 200 schedules with the widest rule (every day of the month),
  // each assigned to every member, after a gap longer than the five weeks the chores are made for.
  // Each read of the chores writes a bounded share and keeps it: the first makes today's chore of
  // every schedule (the nearest days come first), each read adds more, and a few reads make every
  // chore of the five weeks exactly once. How long such a read takes is measured apart
  // (devbackend/README.md), not here.
  void catchUpKeepsItsProgress() {
    _client->sql(limitsCleanupSql());
    const QString alice = _client->accessToken("alice@kivelo.test");
    QVERIFY(!alice.isEmpty());
    QString error;
    // Written without the triggers, so nothing is expanded on insert; covered up to long ago.
    _client->sql(QStringLiteral(
                     "set session_replication_role = replica;"
                     "insert into public.chore_schedules (id, group_id, title, points, recurrence_type, "
                     "monthly_days, assigned_to_all, created_by) "
                     "select gen_random_uuid(), '%1', 'limits ' || n, 10, 'monthly', "
                     "array(select generate_series(1, 31)), false, '%2' "
                     "from generate_series(1, 200 - (select count(*) from public.chore_schedules "
                     "where group_id = '%1')) n;"
                     "insert into public.chore_schedule_assignees (schedule_id, user_id) "
                     "select s.id, u.id from public.chore_schedules s join public.users u on u.group_id = s.group_id "
                     "and u.deleted_at is null where s.title like 'limits %';"
                     "insert into private.chore_schedule_expansions (schedule_id, expanded_through) "
                     "select id, private.household_today() - 60 from public.chore_schedules where title like 'limits %';")
                     .arg(kLimitsGroup, kLimitsAlice),
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const int schedules =
        _client->sql("select count(*) from public.chore_schedules where title like 'limits %'").toInt();
    QVERIFY(schedules > 150);
    const auto made = [&](const QString& which) {
      return _client->sql("select count(*) from public.chores c join public.chore_schedules s on s.id = c.schedule_id "
                          "where s.title like 'limits %' " + which)
          .toInt();
    };
    // The client's reads of the chores (the day's and the pending ones) each catch up first.
    int before = 0;
    int readsMade = 0;
    while (made("") < schedules * 35 && readsMade < 12) {
      const auto reply = _client->rest("GET", "/rest/v1/chores?select=id&limit=1", alice);
      QVERIFY2(reply.status == 200, reply.body.left(300).constData());
      ++readsMade;
      const int now = made("");
      QVERIFY2(now > before, qPrintable(QStringLiteral("read %1 made nothing").arg(readsMade)));
      // A read's share is bounded: not everything at once.
      QVERIFY2(now - before < schedules * 35, qPrintable(QString::number(now - before)));
      if (readsMade == 1) {
        QCOMPARE(made("and c.due_date = private.household_today()"), schedules);
      }
      before = now;
    }
    QVERIFY2(readsMade > 1 && readsMade < 12, qPrintable(QString::number(readsMade)));
    // Every day once, each with every member.
    QCOMPARE(made(""), schedules * 35);
    QCOMPARE(made("and c.due_date between private.household_today() and private.household_today() + 34"),
             schedules * 35);
    QCOMPARE(_client->sql("select count(*) from (select c.schedule_id, c.due_date from public.chores c "
                          "join public.chore_schedules s on s.id = c.schedule_id where s.title like 'limits %' "
                          "group by 1, 2 having count(*) > 1) d").toInt(), 0);
    QCOMPARE(_client->sql("select count(*) from public.chores c join public.chore_schedules s on s.id = c.schedule_id "
                          "where s.title like 'limits %' and (select count(*) from public.chore_assignees a "
                          "where a.chore_id = c.id) <> (select count(*) from public.users u "
                          "where u.group_id = s.group_id and u.deleted_at is null)").toInt(), 0);
    _client->sql(limitsCleanupSql());
  }

  // The household at its bound of 200 schedules of the widest rule the bounds allow (every day,
  // title and description at their bounds, four members each) after a gap of five weeks: 7,000
  // chores and 28,000 member links to make. Each read of the chores catches up its share and answers
  // within a second. Times are measured from the request and printed; on a machine loaded past its
  // cores the ceiling grows with the load per core (at most fourfold). The catch-up writes about
  // 10,000 rows a read, and a machine busy writing elsewhere (a link, screenshots) can stall those
  // writes for seconds without any load to show for it: a run over the ceiling is made once more
  // from the same gap, and the faster of the two counts. Both are printed; a slow catch-up fails
  // both.
  void choreReadsAfterAGapAnswerInTime() {
    const QString alice = _client->accessToken("alice@kivelo.test");
    QVERIFY(!alice.isEmpty());
    const auto made = [&] {
      return _client->sql("select count(*) from public.chores c join public.chore_schedules s on s.id = c.schedule_id "
                          "where s.title like 'limits %'")
          .toInt();
    };
    qint64 best = -1;
    qint64 ceiling = 1000;
    for (int attempt = 1; attempt <= 2 && (best < 0 || best > ceiling); ++attempt) {
      _client->sql(limitsCleanupSql());
      QString error;
      _client->sql(QStringLiteral(
                       "set session_replication_role = replica;"
                       "insert into public.chore_schedules (id, group_id, title, description, points, "
                       "recurrence_type, recurrence_interval, assigned_to_all, created_by) "
                       "select gen_random_uuid(), '%1', left('limits ' || n || repeat('t', 500), 500), "
                       "repeat('d', 2000), 10, 'daily', 1, false, '%2' "
                       "from generate_series(1, 200 - (select count(*) from public.chore_schedules "
                       "where group_id = '%1')) n;"
                       "insert into public.chore_schedule_assignees (schedule_id, user_id) "
                       "select s.id, u.id from public.chore_schedules s cross join lateral (select m.id "
                       "from public.users m where m.group_id = s.group_id and m.deleted_at is null "
                       "order by m.created_at, m.id limit 4) u where s.title like 'limits %';"
                       "insert into private.chore_schedule_expansions (schedule_id, expanded_through) "
                       "select id, private.household_today() - 36 from public.chore_schedules "
                       "where title like 'limits %';")
                       .arg(kLimitsGroup, kLimitsAlice),
                   &error);
      QVERIFY2(error.isEmpty(), qPrintable(error));
      const int schedules =
          _client->sql("select count(*) from public.chore_schedules where title like 'limits %'").toInt();
      QVERIFY(schedules > 150);

      double load = 0;
      QFile loadavg("/proc/loadavg");
      if (loadavg.open(QIODevice::ReadOnly)) load = loadavg.readAll().split(' ').value(0).toDouble();
      const double perCore = load / qMax(1, QThread::idealThreadCount());
      ceiling = qint64(1000 * qBound(1.0, perCore, 4.0));

      QStringList times;
      qint64 slowest = 0;
      int reads = 0;
      while (made() < schedules * 35 && reads < 10) {
        QElapsedTimer timer;
        timer.start();
        const auto reply = _client->rest("GET", "/rest/v1/chores?select=id&limit=1", alice);
        const qint64 ms = timer.elapsed();
        QVERIFY2(reply.status == 200, reply.body.left(300).constData());
        ++reads;
        times << QStringLiteral("%1 ms").arg(ms);
        slowest = qMax(slowest, ms);
      }
      QCOMPARE(made(), schedules * 35);
      QVERIFY2(reads > 1, "the catch-up is shared between reads");
      qInfo().noquote() << QStringLiteral("catch-up reads, run %1: %2; load %3 on %4 cores, ceiling %5 ms")
                               .arg(attempt)
                               .arg(times.join(", "))
                               .arg(load)
                               .arg(QThread::idealThreadCount())
                               .arg(ceiling);
      best = best < 0 ? slowest : qMin(best, slowest);
    }
    QVERIFY2(best <= ceiling, qPrintable(QStringLiteral("slowest read of the faster run: %1 ms").arg(best)));
    _client->sql(limitsCleanupSql());
  }

  // A member's long notes reach the others only when they open them: twenty notes of 3.9 MB leave
  // the note list's page a few kilobytes, and a note of 3.5 MB linked to ten daily events leaves the
  // calendar's month reads without its text (the calendar shows a linked note's title). Opening the
  // note still gives all of it.
  void longNotesStayOutOfListReads() {
    _client->sql(limitsCleanupSql());
    const QString bob = _client->accessToken("bob@kivelo.test");
    QVERIFY(!bob.isEmpty());
    QString error;
    _client->sql(QStringLiteral(
                     "insert into public.notes (id, title, content, group_id, created_user_id, updated_at) "
                     "select ('7e200000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, 'limits long ' || n, "
                     "repeat('x', case when n = 0 then 3500000 else 3900000 end), '%1', '%2', "
                     "now() + interval '1 year' + n * interval '1 second' from generate_series(0, 20) n;"
                     "insert into public.events (id, title, start_datetime, end_datetime, color, group_id, "
                     "created_user_id) select ('7e300000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, "
                     "'limits daily', now() - interval '30 days' - n * interval '1 day', "
                     "now() - interval '30 days' - n * interval '1 day' + interval '1 hour', '8BC34A', '%1', '%2' "
                     "from generate_series(1, 10) n;"
                     "insert into public.event_recurrences (event_id, recurrence_type) "
                     "select id, 'daily' from public.events where title = 'limits daily';"
                     "insert into public.event_notes (event_id, note_id) "
                     "select id, '7e200000-0000-4000-8000-000000000000' from public.events "
                     "where title = 'limits daily';")
                     .arg(kLimitsGroup, kLimitsAlice),
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const auto page = _client->rest("POST", "/rest/v1/rpc/get_notes_with_folder_v2", bob,
                                    QJsonDocument(QJsonObject{{"p_folder_id", QJsonValue()},
                                                              {"p_group_id", kLimitsGroup}, {"p_offset", 0}})
                                        .toJson(QJsonDocument::Compact));
    QCOMPARE(page.status, 200);
    const QJsonArray notes = page.json().array();
    QCOMPARE(notes.size(), 20);
    for (const auto& note : notes) {
      QVERIFY(note.toObject().value("title").toString().startsWith("limits long"));
      QVERIFY(!note.toObject().contains("content"));
    }
    QVERIFY2(page.body.size() < 64 * 1024, qPrintable(QString::number(page.body.size())));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray month = QJsonDocument(QJsonObject{{"input_group_id", kLimitsGroup},
                                                       {"input_start_date", now.addDays(-21).toString(Qt::ISODate)},
                                                       {"input_end_date", now.addDays(21).toString(Qt::ISODate)},
                                                       {"input_user_id", QJsonValue()},
                                                       {"input_timezone_offset", 9}})
                                 .toJson(QJsonDocument::Compact);
    for (const char* function : {"get_recurring_events_v5"}) {
      const auto read = _client->rest("POST", QStringLiteral("/rest/v1/rpc/") + function, bob, month);
      QVERIFY2(read.status == 200, read.body.left(300).constData());
      QVERIFY2(read.body.size() < 4 * 1024 * 1024, qPrintable(QString::number(read.body.size())));
      QVERIFY2(read.body.contains("\"limits long 0\""), function);
      QVERIFY2(!read.body.contains("xxxxxxxxxx"), function);
    }
    const auto one = _client->rest(
        "POST", "/rest/v1/rpc/get_event_by_id_v6", bob,
        QJsonDocument(QJsonObject{{"input_event_id", "7e300000-0000-4000-8000-000000000001"},
                                  {"input_selected_date", now.toString(Qt::ISODate)},
                                  {"input_utc_offset", "09:00:00"}})
            .toJson(QJsonDocument::Compact));
    QCOMPARE(one.status, 200);
    const QJsonArray linked = one.json().object().value("notes").toArray();
    QCOMPARE(linked.size(), 1);
    QCOMPARE(linked.at(0).toObject().value("id").toString(), QString("7e200000-0000-4000-8000-000000000000"));
    QCOMPARE(linked.at(0).toObject().value("title").toString(), QString("limits long 0"));
    QVERIFY(!linked.at(0).toObject().contains("content"));

    // Opened, the note comes whole.
    const auto opened = _client->rest("GET", "/rest/v1/notes?select=content&id=eq.7e200000-0000-4000-8000-000000000005",
                                      bob);
    QCOMPARE(opened.status, 200);
    QCOMPARE(opened.json().array().at(0).toObject().value("content").toString().size(), 3900000);
    _client->sql(limitsCleanupSql());
  }

  // An event links at most ten notes: each occurrence of it in a range read lists them.
  void eventLinksAreBounded() {
    if (onHostedProfile()) QSKIP("a bound kept by a trigger of the optional migration");
    QString error;
    const QString fixture = QStringLiteral(
                                "insert into public.notes (id, title, group_id, created_user_id) "
                                "select ('7e400000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, "
                                "'limits link ' || n, '%1', '%2' from generate_series(1, 11) n;"
                                "insert into public.events (id, title, start_datetime, color, group_id, "
                                "created_user_id) values ('7e400000-0000-4000-8000-000000000100', 'limits linked', "
                                "'2031-03-01T01:00:00Z', '8BC34A', '%1', '%2');")
                                .arg(kLimitsGroup, kLimitsAlice);
    const QString tenLinks = QStringLiteral(
        "insert into public.event_notes (event_id, note_id) select '7e400000-0000-4000-8000-000000000100', "
        "('7e400000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid from generate_series(1, 10) n;");
    const QString eleventh = QStringLiteral(
        "insert into public.event_notes (event_id, note_id) values "
        "('7e400000-0000-4000-8000-000000000100', '7e400000-0000-4000-8000-000000000011');");
    _client->sql("begin;" + fixture + asLimitsAlice() + tenLinks + "rollback;", &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client->sql("begin;" + fixture + asLimitsAlice() + tenLinks + eleventh + "rollback;", &error);
    QVERIFY2(error.contains("an event links at most 10 notes"), qPrintable(error));
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::DataLimitsTest)
#include "tst_data_limits.moc"
