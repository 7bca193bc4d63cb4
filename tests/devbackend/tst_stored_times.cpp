// Values one member stores that every member's reads must handle: times outside the years a client
// reads (`infinity`, year 99999) are refused in every list's table, and a member row in a household
// that was deleted no longer reads or writes into it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

namespace {

const QString kDeletedHousehold = "10000000-0000-4000-8000-000000000003";  // soft-deleted; Alice keeps a live member row
const QString kAliceInDeletedHousehold = "20000000-0000-4000-8000-000000000021";
const QString kDeletedHouseholdTodo = "7c000000-0000-4000-8000-000000000001";

QByteArray timesJson(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

}  // namespace

class StoredTimesTest : public QObject {
  Q_OBJECT

 private:
  BackendTestClient* _client = nullptr;
  QString _alice;

 private slots:
  void initTestCase() {
    QString error;
    auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = new BackendTestClient(env);
    _alice = _client->accessToken("alice@kivelo.test");
    QVERIFY(!_alice.isEmpty());
    _client->sql("delete from public.todos where id = '" + kDeletedHouseholdTodo + "';");
    _client->sql("insert into public.todos (id, title, group_id, created_user_id) values ('" + kDeletedHouseholdTodo +
                     "', 'old club todo', '" + kDeletedHousehold + "', '" + kAliceInDeletedHousehold + "');",
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }

  void cleanupTestCase() {
    if (_client != nullptr) _client->sql("delete from public.todos where id = '" + kDeletedHouseholdTodo + "';");
    delete _client;
  }

  // Each list's times, written straight into a demo row (as the database owner, so no policy or
  // function stands in the way): only the bound refuses them.
  void storedTimesStayWithinTheYears_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("note change") << "notes" << "updated_at";
    QTest::newRow("chore completion credit") << "chore_completion_logs" << "completed_at";
    QTest::newRow("chore done") << "chores" << "completed_at";
    QTest::newRow("redemption") << "chore_reward_redemptions" << "requested_at";
    QTest::newRow("mood") << "daily_moods" << "recorded_at";
    QTest::newRow("album picture") << "album_images" << "created_at";
    QTest::newRow("meal plan day") << "meal_plans" << "date";
    QTest::newRow("todo done") << "todos" << "completed_at";
    QTest::newRow("shopping item") << "shopping_list_todo_items" << "updated_at";
    QTest::newRow("mood comment") << "mood_comments" << "created_at";
  }

  void storedTimesStayWithinTheYears() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    const QString row = QStringLiteral("(select ctid from public.%1 limit 1)").arg(table);
    for (const QString value : {"infinity", "-infinity", "99999-01-01", "1899-12-31", "2200-01-01"}) {
      QString error;
      _client->sql(QStringLiteral("update public.%1 set %2 = '%3' where ctid = %4;").arg(table, column, value, row),
                   &error);
      QVERIFY2(error.contains("_in_years"), qPrintable(value + ": " + (error.isEmpty() ? "accepted" : error)));
    }
    QString error;
    _client->sql(QStringLiteral("begin; update public.%1 set %2 = '2199-12-31' where ctid = %3; rollback;")
                     .arg(table, column, row),
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }

  // A member's request meets the same bound as a plain client error.
  void memberWriteOfAnEndlessTimeIsAClientError() {
    const auto reply = _client->rest("PATCH", "/rest/v1/todos?id=eq.62000000-0000-4000-8000-000000000001", _alice,
                                     timesJson({{"completed_at", "infinity"}}));
    QVERIFY2(reply.status == 400, qPrintable(QString::number(reply.status) + reply.body));
  }

  // Alice's member row in the deleted Old club is still live, but the household is gone.
  void deletedHouseholdIsClosedToItsMembers_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("read its todos") << QByteArray("GET") << "/rest/v1/todos?select=id&group_id=eq." + kDeletedHousehold
                                    << QByteArray();
    // Its own row stays readable to its members, closed as it is (the row security test checks it).
    QTest::newRow("change its todo") << QByteArray("PATCH") << "/rest/v1/todos?select=id&id=eq." + kDeletedHouseholdTodo
                                     << timesJson({{"title", "changed"}});
    QTest::newRow("delete its todo") << QByteArray("DELETE") << "/rest/v1/todos?select=id&id=eq." + kDeletedHouseholdTodo
                                     << QByteArray();
    QTest::newRow("add a todo") << QByteArray("POST") << QString("/rest/v1/todos?select=id")
                                << timesJson({{"title", "new"}, {"group_id", kDeletedHousehold}, {"created_user_id", kAliceInDeletedHousehold}});
    QTest::newRow("store a picture") << QByteArray("POST")
                                     << "/storage/v1/object/app_images/" + kDeletedHousehold + "/old-club-picture.png"
                                     << QByteArray("png");
  }

  void deletedHouseholdIsClosedToItsMembers() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    const auto reply = _client->rest(method, path, _alice, body,
                                     {{"Prefer", "return=representation"}, {"Content-Type", path.startsWith("/storage")
                                                                                                ? "image/png"
                                                                                                : "application/json"}});
    // Refused, or answered with no rows: nothing of the household reached or changed.
    const bool noRows = reply.status >= 200 && reply.status < 300 && reply.json().isArray() && reply.json().array().isEmpty();
    QVERIFY2(noRows || reply.status >= 400, qPrintable(QString::number(reply.status) + reply.body));
    const QString stored = _client->sql("select title from public.todos where id = '" + kDeletedHouseholdTodo + "';");
    QCOMPARE(stored, QString("old club todo"));
    const QString storedObjects =
        _client->sql("select count(*) from storage.objects where name like '" + kDeletedHousehold + "/%';");
    QCOMPARE(storedObjects, QString("0"));
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::StoredTimesTest)
#include "tst_stored_times.moc"
