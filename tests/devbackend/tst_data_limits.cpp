// What one member may store for the whole household to read: free texts are bounded by length
// (a note's content excepted), a household's chore schedules by number, and the expansion of
// schedules into chores that a read waits on does a bounded amount of work per read, keeping what
// it did, so a household with more schedules than one read handles still catches up.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

namespace {

const QString kLimitsGroup = "10000000-0000-4000-8000-000000000001";
const QString kLimitsAlice = "20000000-0000-4000-8000-000000000001";
const QString kLimitsAliceAccount = "00000000-0000-4000-8000-000000000001";

QString asLimitsAlice() {
  return QStringLiteral("set local role authenticated; set local request.jwt.claims = "
                        "'{\"sub\":\"%1\",\"role\":\"authenticated\"}';")
      .arg(kLimitsAliceAccount);
}

// Fixture rows carry this title prefix (or these ids) so clean-up finds them.
QString limitsCleanupSql() {
  return QStringLiteral(
             "delete from public.chore_schedules where group_id = '%1' and title like 'limits %';"
             "delete from public.events where title like 'limits %';")
      .arg(kLimitsGroup);
}

}  // namespace

class DataLimitsTest : public QObject {
  Q_OBJECT

 private:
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
    const auto event = [](const QString& title, const QString& description, const QString& location) {
      return QStringLiteral(
                 "insert into public.events (title, description, location, start_datetime, color, group_id, "
                 "created_user_id) values (%1, %2, %3, '2031-03-01T01:00:00Z', '8BC34A', '%4', '%5');")
          .arg(title, description, location, kLimitsGroup, kLimitsAlice);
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

  // Alice sends one schedule past the household's 200, both ways the client saves one: the request
  // that would cross the bound is refused whole with the bound in its message, the household keeps
  // exactly 200.
  void schedulesAreBounded_data() {
    QTest::addColumn<bool>("throughFunction");
    QTest::newRow("plain insert") << false;
    QTest::newRow("save_chore_schedule") << true;
  }

  void schedulesAreBounded() {
    QFETCH(bool, throughFunction);
    _client->sql(limitsCleanupSql());
    const QString alice = _client->accessToken("alice@kivelo.test");
    QVERIFY(!alice.isEmpty());
    const auto schedule = [](int n) {
      return QJsonObject{{"id", QStringLiteral("7e000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
                         {"group_id", kLimitsGroup},
                         {"title", QStringLiteral("limits %1").arg(n)},
                         {"points", 10},
                         {"recurrence_type", "monthly"},
                         {"monthly_days", QJsonArray{}},
                         {"assigned_to_all", true},
                         {"created_by", kLimitsAlice}};
    };
    const auto post = [&](const QJsonArray& rows) {
      return _client->rest("POST", "/rest/v1/chore_schedules", alice, QJsonDocument(rows).toJson(QJsonDocument::Compact));
    };
    QJsonArray tooMany;
    for (int n = 0; n <= 200; ++n) tooMany.append(schedule(n));
    auto reply = post(tooMany);
    QVERIFY2(reply.status == 400 && reply.body.contains("a household holds at most 200 chore schedules"),
             reply.body.left(300).constData());
    QJsonArray fill;
    for (int n = scheduleCount(); n < 200; ++n) fill.append(schedule(n));
    QCOMPARE(post(fill).status, 201);
    QCOMPARE(scheduleCount(), 200);

    if (throughFunction) {
      reply = _client->rest("POST", "/rest/v1/rpc/save_chore_schedule", alice,
                            QJsonDocument(QJsonObject{{"_schedule", schedule(500)},
                                                      {"_assignee_ids", QJsonArray{}},
                                                      {"_create", true}})
                                .toJson(QJsonDocument::Compact));
    } else {
      reply = post({schedule(500)});
    }
    QVERIFY2(reply.status == 400 && reply.body.contains("a household holds at most 200 chore schedules"),
             reply.body.left(300).constData());
    QCOMPARE(scheduleCount(), 200);
    _client->sql(limitsCleanupSql());
  }

  // A backend without the bound (or a household that held more before it) has 1,200 schedules
  // that were never expanded. Each read of the chores catches up a bounded share, the ones furthest
  // behind first, and keeps it: three reads cover them all, and each read answers.
  void catchUpKeepsItsProgress() {
    _client->sql(limitsCleanupSql());
    const QString alice = _client->accessToken("alice@kivelo.test");
    QVERIFY(!alice.isEmpty());
    QString error;
    // Written without the triggers: past the bound, and not expanded on insert.
    _client->sql(QStringLiteral("set session_replication_role = replica;"
                                "insert into public.chore_schedules (id, group_id, title, points, recurrence_type, "
                                "monthly_days, assigned_to_all) "
                                "select gen_random_uuid(), '%1', 'limits ' || n, 10, 'monthly', '{}', true "
                                "from generate_series(1, 1200) n;")
                     .arg(kLimitsGroup),
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto covered = [&] {
      return _client->sql(QStringLiteral("select count(*) from private.chore_schedule_expansions e "
                                         "join public.chore_schedules s on s.id = e.schedule_id "
                                         "where s.title like 'limits %'"))
          .toInt();
    };
    QCOMPARE(covered(), 0);
    // The two reads the client makes, each of which catches up first.
    const QByteArray taskLists = QJsonDocument(QJsonObject{{"_group_id", kLimitsGroup}, {"_date", "2031-01-01"}}).toJson();
    const QList<std::pair<QByteArray, QString>> reads{{"GET", "/rest/v1/chores?select=id&limit=1"},
                                                       {"POST", "/rest/v1/rpc/fetch_chore_task_lists"},
                                                       {"GET", "/rest/v1/chores?select=id&limit=1"}};
    for (const auto& [method, path] : reads) {
      const int before = covered();
      const auto reply = _client->rest(method, path, alice, method == "POST" ? taskLists : QByteArray());
      QVERIFY2(reply.status == 200, reply.body.left(300).constData());
      QCOMPARE(covered(), std::min(1200, before + 500));
    }
    _client->sql(limitsCleanupSql());
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::DataLimitsTest)
#include "tst_data_limits.moc"
