// Request text never becomes SQL: quotes, parentheses and commas in values are data, and in
// names they are refused.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtTest>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

namespace {

// Sends hostile text through the REST endpoint at a scratch table of two rows, then counts the
// rows by direct SQL to see whether any of it ran. initTestCase() builds the client and the table,
// each _data function feeds the test of the same name, and cleanupTestCase() drops the table. All
// tests share that one table and expect two rows, so a test that adds a row has to remove it
// again.
constexpr const char* kInjectionFixture = R"SQL(
drop table if exists public.injection_notes;
create table public.injection_notes (id integer primary key, title text not null);
grant select, insert, update, delete on public.injection_notes to anon;
create policy open_notes on public.injection_notes for all to anon using (true) with check (true);
insert into public.injection_notes values (1, 'first'), (2, 'second');
)SQL";

// Pasted into a quoted value, this closes the literal and the parenthesis, drops the table and
// comments out the rest.
const QByteArray kHostile = "x'); drop table public.injection_notes; --";

// Encodes quotes, spaces, & and = so that a value cannot split the query string: "x' or" becomes
// "x%27%20or". Callers encode only the hostile part and leave operators such as "eq." as they are.
QString enc(const QByteArray& text) {
  return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

}  // namespace

class RestInjectionTest : public QObject {
  Q_OBJECT

 private:
  // Stays null when the environment cannot be read, hence the check in cleanupTestCase().
  BackendTestClient* _client = nullptr;

  // Bypasses the REST layer under test. toInt() gives 0 for text that is not a number, so that
  // cannot pass for 2.
  int rowCount() { return _client->sql("select count(*) from public.injection_notes").toInt(); }

 private slots:
  void initTestCase() {
    QString error;
    auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = new BackendTestClient(env);
    // The fixture gives anon full rights and an always-true policy, so a refusal later on is about
    // the request text, not about permissions.
    _client->sql(QString::fromUtf8(kInjectionFixture), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }

  void cleanupTestCase() {
    if (_client != nullptr) _client->sql("drop table if exists public.injection_notes");
    delete _client;
  }

  // Hostile values in every place a value can stand: matched as plain data.
  void valuesAreData_data() {
    QTest::addColumn<QString>("query");
    // The expected number of matches; -1 stands for a 400 answer.
    QTest::addColumn<int>("rows");
    const QString h = enc(kHostile);
    QTest::newRow("eq") << "title=eq." + h << 0;
    // Spliced in as SQL, the condition would be true for both rows and return 2.
    QTest::newRow("classic or-true") << "title=eq." + enc("x' or '1'='1") << 0;
    QTest::newRow("like") << "title=like." + h << 0;
    // Two list entries, "a'),(b" and "first"; only the second matches a row. The quotes keep the
    // inner parenthesis from ending the list.
    QTest::newRow("in, quoted") << "title=in.(" + enc("\"a'),(b\"") + ",first)" << 1;
    // The quoted title matches nothing and id 2 matches one row; an injected "or true" would
    // return both.
    QTest::newRow("or, quoted") << "or=(title.eq." + enc("\"x') or true --\"") + ",id.eq.2)" << 1;
    QTest::newRow("numeric column") << "id=eq." + enc("1 or 1=1") << -1;  // a type error, not a match
    QTest::newRow("limit") << "limit=" + enc("1; delete from injection_notes") << -1;
  }

  void valuesAreData() {
    QFETCH(QString, query);
    QFETCH(int, rows);
    const auto reply = _client->rest("GET", "/rest/v1/injection_notes?select=id&" + query);
    if (rows < 0) {
      QCOMPARE(reply.status, 400);
    } else {
      QVERIFY2(reply.status == 200, reply.body.constData());
      QCOMPARE(reply.json().array().size(), rows);
    }
    // Checked after refusals and matches alike, since a normal answer does not prove that no
    // second statement ran.
    QCOMPARE(rowCount(), 2);
  }

  // Hostile names: refused with an error answer (never a server error), nothing runs.
  void namesAreRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    const QString t = "/rest/v1/injection_notes?";
    QTest::newRow("select column") << QByteArray("GET")
                                   << t + "select=" + enc("id,\"title\"\"; drop table injection_notes; --\"")
                                   << QByteArray();
    QTest::newRow("select with parentheses")
        << QByteArray("GET") << t + "select=" + enc("id),(select 1") << QByteArray();
    // Placed between double quotes this would read "title" = title or "id" = 1, which holds for
    // every row.
    QTest::newRow("filter column") << QByteArray("GET") << t + enc("title\" = title or \"id") + "=eq.1"
                                   << QByteArray();
    QTest::newRow("order column") << QByteArray("GET") << t + "order=" + enc("id;drop table injection_notes")
                                  << QByteArray();
    QTest::newRow("or column") << QByteArray("GET") << t + "or=(" + enc("id)or(true") + ".eq.1)"
                               << QByteArray();
    // The fixture gives the table no foreign key, so there is no relation to users to embed.
    QTest::newRow("embed name") << QByteArray("GET") << t + "select=" + enc("id,users!inner(*)")
                                << QByteArray();
    QTest::newRow("table name") << QByteArray("GET")
                                << "/rest/v1/" + enc("injection_notes;drop table injection_notes")
                                << QByteArray();
    // The key closes the quoted column name and the column list, then brings its own values; if it
    // ran, row 9 would appear.
    QTest::newRow("insert key") << QByteArray("POST") << t
                                << QByteArray("{\"id\":3,\"title\\\") values (9,'x'); --\":\"t\"}");
    QTest::newRow("on_conflict") << QByteArray("POST")
                                 << t + "on_conflict=" + enc("id) do nothing; drop table injection_notes; --")
                                 << QByteArray(R"({"id":1,"title":"t"})");
    QTest::newRow("patch key") << QByteArray("PATCH") << t + "id=eq.1"
                               << QByteArray("{\"title = 'x', id\":\"t\"}");
    QTest::newRow("rpc argument") << QByteArray("POST")
                                  << "/rest/v1/rpc/" + enc("now();drop table injection_notes")
                                  << QByteArray("{}");
  }

  void namesAreRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    BackendTestClient::Headers headers;
    // Under PostgREST's conventions this preference turns the POST into an upsert, which is what
    // uses the on_conflict name.
    if (path.contains("on_conflict"))
      headers.append(qMakePair(QByteArray("Prefer"), QByteArray("resolution=merge-duplicates")));
    const auto reply = _client->rest(method, path, {}, body, headers);
    QVERIFY2(reply.status >= 300 && reply.status < 500,
             qPrintable(QString::number(reply.status) + " " + reply.body));
    // Shows that the refusal is a JSON error object and not a bare HTTP failure.
    QVERIFY(reply.json().object().contains("message"));
    QCOMPARE(rowCount(), 2);
  }

  void hostileTextRoundTrips() {
    const QByteArray title = kHostile + R"( "quoted" (paren), comma \ backslash)";
    // QJsonDocument escapes the quotes and the backslash, so the server receives exactly the bytes
    // in title.
    const QByteArray body = QJsonDocument(QJsonObject{{"id", 3}, {"title", QString::fromUtf8(title)}})
                                .toJson(QJsonDocument::Compact);
    QCOMPARE(_client->rest("POST", "/rest/v1/injection_notes", {}, body).status, 201);
    const auto reply = _client->rest("GET", "/rest/v1/injection_notes?select=title&title=eq." + enc(title));
    QCOMPARE(reply.json().array().size(), 1);
    QCOMPARE(reply.json().array().first().toObject().value("title").toString(), QString::fromUtf8(title));
    // An alias is only an output name: it comes back as written.
    const auto aliased =
        _client->rest("GET", "/rest/v1/injection_notes?id=eq.3&select=" + enc("\"a\\\"b; --\":id"));
    QCOMPARE(aliased.status, 200);
    // In the request the alias is quoted and its inner quote is escaped with a backslash; the key
    // in the answer has neither.
    QVERIFY2(aliased.json().array().first().toObject().contains("a\"b; --"), aliased.body.constData());
    // Removes row 3, because bodiesAreBounded() expects two rows again.
    QCOMPARE(_client->rest("DELETE", "/rest/v1/injection_notes?id=eq.3").status, 204);
  }

  void bodiesAreBounded() {
    // Far beyond the REST body limit: refused before any SQL, and the server keeps serving.
    const QByteArray huge = "{\"id\":9,\"title\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"}";
    QCOMPARE(_client->rest("POST", "/rest/v1/injection_notes", {}, huge).status, 413);
    QCOMPARE(_client->rest("GET", "/rest/v1/injection_notes?select=id").status, 200);
    QCOMPARE(rowCount(), 2);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::RestInjectionTest)
#include "tst_rest_injection.moc"
