// The REST grammar of the stand-in, case by case, against a small fixture of its own.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

namespace {

// Two tables with two foreign keys between them (so that embedding needs a hint) and functions.
constexpr const char* kFixture = R"SQL(
drop table if exists public.conformance_children, public.conformance_parents cascade;
drop function if exists public.conformance_sum(integer, integer);
drop function if exists public.conformance_parents_over(integer);
drop function if exists public.conformance_labels(integer);
create table public.conformance_parents (
  id integer primary key, name text not null unique, score integer, tags text[], meta jsonb, created_at timestamptz);
create table public.conformance_children (
  id integer primary key,
  parent_id integer references public.conformance_parents (id) on delete cascade,
  other_parent_id integer references public.conformance_parents (id) on delete cascade,
  label text, sort_order integer);
grant select, insert, update, delete on public.conformance_parents, public.conformance_children to anon;
create policy open_parents on public.conformance_parents for all to anon, authenticated using (true) with check (true);
create policy open_children on public.conformance_children for all to anon, authenticated using (true) with check (true);
insert into public.conformance_parents values
  (1, 'alpha', 10, '{a,b}', '{"k": 1}', '2024-01-01T00:00:00Z'),
  (2, 'beta', null, '{b}', '{"k": 2}', '2024-01-02T00:00:00Z'),
  (3, 'gamma', 30, '{}', null, '2024-01-03T00:00:00Z'),
  (4, 'it''s (tricky), "quoted"', 40, '{c}', null, null);
insert into public.conformance_children values
  (10, 1, 2, 'x', 2), (11, 1, null, 'y', 1), (12, 2, null, 'z', null), (13, null, null, 'w', 3);
create function public.conformance_sum(a integer, b integer default 1) returns integer
  language sql immutable as $$ select a + b $$;
create function public.conformance_parents_over(min_score integer) returns setof public.conformance_parents
  language sql stable as $$ select * from public.conformance_parents where score >= min_score $$;
create function public.conformance_labels(parent integer) returns table (label text, sort_order integer)
  language sql stable as $$ select label, sort_order from public.conformance_children where parent_id = parent $$;
)SQL";

// The same drops open kFixture, so a run that died before its cleanup doesn't block the next one.
// Dropping the parents table with cascade already takes along conformance_parents_over, whose
// result type is that table's row type; "if exists" lets the later line pass anyway. A function
// added to the fixture must be dropped in both places, with its argument types.
constexpr const char* kDropFixture = R"SQL(
drop table if exists public.conformance_children, public.conformance_parents cascade;
drop function if exists public.conformance_sum(integer, integer);
drop function if exists public.conformance_parents_over(integer);
drop function if exists public.conformance_labels(integer);
)SQL";

// Sent as the Accept header to ask for one bare object instead of an array. The cases below expect
// 406 whenever the number of rows is not exactly one.
const QByteArray kObject = "application/vnd.pgrst.object+json";

// Builds the expected body for a select=id query: ids({2, 3}) gives [{"id":2},{"id":3}]. The order
// of the arguments counts, because JSON arrays compare element by element, so cases with several
// rows also need an order in their path.
QByteArray ids(std::initializer_list<int> values) {
  QJsonArray array;
  for (int v : values) array.append(QJsonObject{{"id", v}});
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace

// All slots share one client and one set of tables, loaded once and not reset between tests.
// QtTest runs the slots in the order they are declared. Tests that write therefore use ids from
// 100 up and delete them again, since the exact row lists and the total of 4 assume that just the
// fixture's parents 1 to 4 exist.
class RestConformanceTest : public QObject {
  Q_OBJECT

 private:
  // Owned by this class: created in initTestCase, deleted in cleanupTestCase, and still null if
  // the environment could not be read.
  BackendTestClient* _client = nullptr;

  // Key order and white space don't matter, array order does. QVERIFY2 returns from this helper
  // only, so after a mismatch the calling test is marked failed but runs on to its next line.
  void compareJson(const QByteArray& actual, const QByteArray& expected) {
    // Wrapped, so that scalar answers (an RPC's number) compare too.
    const auto a = QJsonDocument::fromJson("[" + actual + "]");
    const auto e = QJsonDocument::fromJson("[" + expected + "]");
    // Checked first because two null documents compare equal: a typo in the expected text together
    // with a broken answer would otherwise pass.
    QVERIFY2(!e.isNull(), "expected value is not JSON");
    QVERIFY2(a == e, qPrintable(QString::fromUtf8("got " + actual + "\nwanted " + expected)));
  }

 private slots:
  void initTestCase() {
    QString error;
    auto env = BackendTestEnv::fromEnvironment(&error);
    // A failed check here returns before the client exists, and QtTest then skips the test
    // functions.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = new BackendTestClient(env);
    _client->sql(QString::fromUtf8(kFixture), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }

  void cleanupTestCase() {
    // QtTest calls this even when initTestCase failed, hence the null check. The drop runs without
    // an error argument, so a failure here goes unreported.
    if (_client != nullptr) _client->sql(QString::fromUtf8(kDropFixture));
    delete _client;
  }

  // Reads: every grammar feature once, with its errors. `expected` empty = only the status counts.
  void reads_data() {
    // QtTest checks each streamed value against its column's type, and a bare literal is streamed
    // as a QString. That is why bodies and empty Accept values are spelled as QByteArray. The
    // names must match the QFETCH calls in reads().
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected");

    // Both prefixes end in the question mark, so each case adds only its query parameters.
    const QString p = "/rest/v1/conformance_parents?";
    const QString c = "/rest/v1/conformance_children?";
    QTest::newRow("columns") << p + "select=id,name&id=eq.1" << QByteArray() << 200 << QByteArray(R"([{"id":1,"name":"alpha"}])");
    QTest::newRow("alias and spaces") << p + "select= key : id &id=eq.1" << QByteArray() << 200 << QByteArray(R"([{"key":1}])");
    // Row 3 covers the edge values: an empty SQL array comes back as [], a null jsonb as JSON
    // null, and the time stored with Z is written with +00:00.
    QTest::newRow("star") << p + "select=*&id=eq.3" << QByteArray() << 200
                          << QByteArray(R"([{"id":3,"name":"gamma","score":30,"tags":[],"meta":null,"created_at":"2024-01-03T00:00:00+00:00"}])");
    // The name before the colon is the key in the answer, parent_id picks the foreign key. Child
    // 13 has no parent and must stay in the result with null, not vanish as it would with an inner
    // join.
    QTest::newRow("to-one by fk column, null when absent")
        << c + "select=id,parent:parent_id(name)&id=in.(10,13)&order=id" << QByteArray() << 200
        << QByteArray(R"([{"id":10,"parent":{"name":"alpha"}},{"id":13,"parent":null}])");
    // The hint is the name PostgreSQL gives an unnamed foreign key, table_column_fkey, so renaming
    // the fixture's table or column changes it. Child 10 points to parent 1 through parent_id and
    // to 2 through this key; "beta" proves that the second was followed.
    QTest::newRow("to-one by constraint hint")
        << c + "select=id,conformance_parents!conformance_children_other_parent_id_fkey(name)&id=eq.10" << QByteArray()
        << 200 << QByteArray(R"([{"id":10,"conformance_parents":{"name":"beta"}}])");
    // The children's sort_order runs against their ids: 11 has 1 and 10 has 2. The answer 11, 10
    // thus shows that the embedded order was applied.
    QTest::newRow("to-many with embedded order")
        << p + "select=id,conformance_children!parent_id(id)&id=eq.1&conformance_children.order=sort_order.asc"
        << QByteArray() << 200 << QByteArray(R"([{"id":1,"conformance_children":[{"id":11},{"id":10}]}])");
    QTest::newRow("to-many empty is an array")
        << p + "select=id,kids:conformance_children!parent_id(id)&id=eq.3" << QByteArray() << 200
        << QByteArray(R"([{"id":3,"kids":[]}])");
    // Child 10 also refers to beta, but through other_parent_id, so a kids list that follows
    // parent_id holds only child 12.
    QTest::newRow("nested embedding")
        << c + "select=id,parent:parent_id(name,kids:conformance_children!parent_id(id))&id=eq.12" << QByteArray()
        << 200 << QByteArray(R"([{"id":12,"parent":{"name":"beta","kids":[{"id":12}]}}])");
    // Label z belongs to child 12 alone, whose parent is 2. With !inner the other parents drop out
    // instead of staying with an empty list as in the "to-many empty" case.
    QTest::newRow("inner embedding filters parents")
        << p + "select=id,conformance_children!parent_id!inner(id)&conformance_children.label=eq.z" << QByteArray()
        << 200 << QByteArray(R"([{"id":2,"conformance_children":[{"id":12}]}])");
    // The embedded parameters are prefixed with the alias, not the table name. Descending ids give
    // 11, 10 and the limit keeps 11.
    QTest::newRow("embedded limit") << p + "select=id,kids:conformance_children!parent_id(id)&id=eq.1&kids.order=id.desc&kids.limit=1"
                                    << QByteArray() << 200 << QByteArray(R"([{"id":1,"kids":[{"id":11}]}])");

    QTest::newRow("eq") << p + "select=id&name=eq.beta" << QByteArray() << 200 << ids({2});
    // Beta's score is null, and in SQL null <> 10 is null, not true, so row 2 is left out although
    // its score isn't 10.
    QTest::newRow("neq skips null") << p + "select=id&score=neq.10&order=id" << QByteArray() << 200 << ids({3, 4});
    QTest::newRow("gt") << p + "select=id&score=gt.10&order=id" << QByteArray() << 200 << ids({3, 4});
    QTest::newRow("gte") << p + "select=id&score=gte.30&order=id" << QByteArray() << 200 << ids({3, 4});
    QTest::newRow("lt") << p + "select=id&score=lt.30" << QByteArray() << 200 << ids({1});
    QTest::newRow("lte") << p + "select=id&score=lte.10" << QByteArray() << 200 << ids({1});
    // The star stands for SQL's percent sign, which would need escaping in a URL; the next case
    // sends the escaped form, %25.
    QTest::newRow("like with *") << p + "select=id&name=like.*amm*" << QByteArray() << 200 << ids({3});
    QTest::newRow("ilike") << p + "select=id&name=ilike.ALP%25" << QByteArray() << 200 << ids({1});
    QTest::newRow("is null") << p + "select=id&score=is.null" << QByteArray() << 200 << ids({2});
    QTest::newRow("not.is.null") << p + "select=id&created_at=not.is.null&order=id" << QByteArray() << 200 << ids({1, 2, 3});
    // Decoded, the list is ("it's (tricky), \"quoted\"",alpha). The double quotes keep the comma
    // and the parentheses inside the first value, and the backslashes keep its inner quotes, so
    // there are two values, matching rows 4 and 1.
    QTest::newRow("in with quoted comma")
        << p + "select=id&order=id&name=in.(%22it's%20(tricky),%20%5C%22quoted%5C%22%22,alpha)" << QByteArray() << 200
        << ids({1, 4});
    // An empty list is valid and matches no row: the answer is 200 with [], not an error.
    QTest::newRow("in empty") << p + "select=id&id=in.()" << QByteArray() << 200 << QByteArray("[]");
    QTest::newRow("cs array") << p + "select=id&tags=cs.%7Bb%7D&order=id" << QByteArray() << 200 << ids({1, 2});
    // cd means "contained in", the reverse of cs above. Row 3 matches because an empty array is
    // contained in every array; row 4 with {c} does not.
    QTest::newRow("cd array") << p + "select=id&tags=cd.%7Ba,b%7D&order=id" << QByteArray() << 200 << ids({1, 2, 3});
    QTest::newRow("cs jsonb") << p + "select=id&meta=cs.%7B%22k%22:1%7D" << QByteArray() << 200 << ids({1});
    QTest::newRow("not") << p + "select=id&id=not.eq.1&order=id" << QByteArray() << 200 << ids({2, 3, 4});
    QTest::newRow("or") << p + "select=id&or=(score.gte.40,name.eq.alpha)&order=id" << QByteArray() << 200 << ids({1, 4});
    // The inner and() leaves only score 10, which is row 1; id.eq.3 adds row 3. Splitting the list
    // at every comma would tear the inner group apart.
    QTest::newRow("or with nested and") << p + "select=id&or=(and(score.gte.10,score.lte.10),id.eq.3)&order=id"
                                        << QByteArray() << 200 << ids({1, 3});
    QTest::newRow("and") << p + "select=id&and=(score.gt.5,score.lt.35)&order=id" << QByteArray() << 200 << ids({1, 3});
    QTest::newRow("not.or") << p + "select=id&not.or=(id.eq.1,id.eq.2)&order=id" << QByteArray() << 200 << ids({3, 4});
    // The same quoted value as in the in() case, here inside a logic group, where a comma or
    // parenthesis would otherwise end the condition.
    QTest::newRow("or with quoted value")
        << p + "select=id&order=id&or=(name.eq.%22it's%20(tricky),%20%5C%22quoted%5C%22%22,id.eq.2)" << QByteArray()
        << 200 << ids({2, 4});
    // *ET* finds beta regardless of case, and the in() list adds 3 and 4. Its comma belongs to the
    // list and must not separate conditions of the or().
    QTest::newRow("or with ilike and in") << p + "select=id&order=id&or=(name.ilike.%22*ET*%22,id.in.(3,4))"
                                          << QByteArray() << 200 << ids({2, 3, 4});
    // Beta's null score comes first, then 40, 30 and 10. The next case turns both the direction
    // and the place of the null around.
    QTest::newRow("order desc nullsfirst") << p + "select=id&order=score.desc.nullsfirst" << QByteArray() << 200
                                           << ids({2, 4, 3, 1});
    QTest::newRow("order asc nullslast") << p + "select=id&order=score.asc.nullslast" << QByteArray() << 200
                                         << ids({1, 3, 4, 2});
    // Child 13 has no parent and comes first; 10 and 11 share parent 1 and are split by sort_order
    // 2 before 1; 12 with parent 2 ends the list.
    QTest::newRow("order two columns") << c + "select=id&order=parent_id.asc.nullsfirst,sort_order.desc" << QByteArray()
                                       << 200 << ids({13, 10, 11, 12});
    QTest::newRow("limit and offset") << p + "select=id&order=id&limit=2&offset=1" << QByteArray() << 200 << ids({2, 3});
    QTest::newRow("object") << p + "select=id&id=eq.1" << kObject << 200 << QByteArray(R"({"id":1})");
    QTest::newRow("object, no row") << p + "select=id&id=eq.99" << kObject << 406 << QByteArray();
    QTest::newRow("object, two rows") << p + "select=id&id=in.(1,2)" << kObject << 406 << QByteArray();

    // From here on the requests are refused. An unknown table is 404, while faults inside the
    // query are 400, apart from the ambiguous embedding with its 300.
    QTest::newRow("unknown table") << "/rest/v1/conformance_nothing?select=id" << QByteArray() << 404 << QByteArray();
    QTest::newRow("unknown column") << p + "select=id,nothing" << QByteArray() << 400 << QByteArray();
    QTest::newRow("unknown filter column") << p + "nothing=eq.1" << QByteArray() << 400 << QByteArray();
    QTest::newRow("unknown operator") << p + "id=equals.1" << QByteArray() << 400 << QByteArray();
    QTest::newRow("operator without value") << p + "id=eq" << QByteArray() << 400 << QByteArray();
    QTest::newRow("bad select") << p + "select=id,(name" << QByteArray() << 400 << QByteArray();
    QTest::newRow("unbalanced or") << p + "or=(id.eq.1" << QByteArray() << 400 << QByteArray();
    QTest::newRow("is with a value") << p + "score=is.ten" << QByteArray() << 400 << QByteArray();
    QTest::newRow("bad order") << p + "order=id.upwards" << QByteArray() << 400 << QByteArray();
    QTest::newRow("bad limit") << p + "limit=-1" << QByteArray() << 400 << QByteArray();
    QTest::newRow("value of the wrong type") << p + "score=eq.ten" << QByteArray() << 400 << QByteArray();
    QTest::newRow("no relationship") << p + "select=id,app_config(*)" << QByteArray() << 400 << QByteArray();
    // Both foreign keys lead from children to parents, so without a hint neither can be chosen.
    // The hinted cases above show the two ways to name one.
    QTest::newRow("ambiguous relationship") << c + "select=id,conformance_parents(name)" << QByteArray() << 300 << QByteArray();
    QTest::newRow("filter on a resource not embedded") << p + "select=id&kids.id=eq.1" << QByteArray() << 400 << QByteArray();
  }

  void reads() {
    QFETCH(QString, path);
    QFETCH(QByteArray, accept);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    BackendTestClient::Headers headers;
    if (!accept.isEmpty()) headers.append(qMakePair(QByteArray("Accept"), accept));
    const auto reply = _client->rest("GET", path, {}, {}, headers);
    QVERIFY2(reply.status == status, qPrintable(QString("status %1: %2").arg(reply.status).arg(QString::fromUtf8(reply.body))));
    // An expected "[]" is two bytes long and still compared; only a truly empty value skips the
    // body.
    if (!expected.isEmpty()) compareJson(reply.body, expected);
    // The ambiguous embedding answers 300, which lies below the error range but carries an error
    // body, so it is named separately.
    if (status >= 400 || status == 300) {
      // Every error has the REST layer's body.
      const auto body = reply.json().object();
      QVERIFY2(body.contains("code") && body.contains("message") && body.contains("details") && body.contains("hint"),
               reply.body.constData());
    }
  }

  void rangeHeaderAndCounts() {
    const QString path = "/rest/v1/conformance_parents?select=id&order=id";
    // Positions count from 0 and both ends are included, so 1-2 means the second and third row,
    // ids 2 and 3. No count was asked for, so the total is given as a star.
    auto reply = _client->rest("GET", path, {}, {}, {{"Range", "1-2"}});
    QCOMPARE(reply.status, 200);
    compareJson(reply.body, ids({2, 3}));
    QCOMPARE(reply.header("Content-Range"), QByteArray("1-2/*"));

    // With the total known to be 4, the same two rows are recognisably a part, and the status
    // changes from 200 to 206.
    reply = _client->rest("GET", path, {}, {}, {{"Range", "1-2"}, {"Prefer", "count=exact"}});
    QCOMPARE(reply.status, 206);
    QCOMPARE(reply.header("Content-Range"), QByteArray("1-2/4"));

    reply = _client->rest("GET", path, {}, {}, {{"Prefer", "count=exact"}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Range"), QByteArray("0-3/4"));

    // Position 9 lies past the last of the 4 rows. A range that can't be parsed gets the same 416
    // below.
    reply = _client->rest("GET", path, {}, {}, {{"Range", "9-12"}, {"Prefer", "count=exact"}});
    QCOMPARE(reply.status, 416);
    reply = _client->rest("GET", path, {}, {}, {{"Range", "two-three"}});
    QCOMPARE(reply.status, 416);
  }

  // The steps build on each other: row 100 stays for the duplicate check, 101 and 102 are inserted
  // for the PATCH and DELETE steps, and the end removes what is left.
  void insertUpdateDelete() {
    const QString p = "/rest/v1/conformance_parents";
    // One object, representation with a chosen select.
    auto reply = _client->rest("POST", p + "?select=id,name", {}, R"({"id":100,"name":"n100","score":1})",
                               {{"Prefer", "return=representation"}});
    QCOMPARE(reply.status, 201);
    compareJson(reply.body, R"([{"id":100,"name":"n100"}])");
    // Arrays, JSON and time zones travel as JSON values and come back normalised to UTC.
    reply = _client->rest("POST", p + "?select=tags,meta,created_at", {},
                          R"({"id":103,"name":"n103","tags":["a","b,c"],"meta":{"x":[1,2]},"created_at":"2024-05-01T10:00:00+09:00"})",
                          {{"Prefer", "return=representation"}});
    QCOMPARE(reply.status, 201);
    compareJson(reply.body, R"([{"tags":["a","b,c"],"meta":{"x":[1,2]},"created_at":"2024-05-01T01:00:00+00:00"}])");
    // Removed at once, because id 103 is used again below and the final clean-up names only 100
    // and 101.
    QCOMPARE(_client->rest("DELETE", p + "?id=eq.103").status, 204);
    // An array, minimal answer.
    reply = _client->rest("POST", p, {}, R"([{"id":101,"name":"n101"},{"id":102,"name":"n102"}])",
                          {{"Prefer", "return=minimal"}});
    QCOMPARE(reply.status, 201);
    QVERIFY(reply.body.isEmpty());
    // Objects with different keys would silently write NULLs: refused.
    reply = _client->rest("POST", p, {}, R"([{"id":103,"name":"a"},{"id":104}])");
    QCOMPARE(reply.status, 400);
    // Unknown column, duplicate key, missing required value, broken JSON.
    QCOMPARE(_client->rest("POST", p, {}, R"({"id":105,"name":"x","nothing":1})").status, 400);
    // Id 100 is still stored from the first insert and the name is new, so the conflict can only
    // come from the primary key.
    QCOMPARE(_client->rest("POST", p, {}, R"({"id":100,"name":"again"})").status, 409);
    QCOMPARE(_client->rest("POST", p, {}, R"({"id":106})").status, 400);
    QCOMPARE(_client->rest("POST", p, {}, R"({"id":)").status, 400);

    // PATCH with filters, representation.
    reply = _client->rest("PATCH", p + "?id=in.(101,102)&select=id,score&order=id", {}, R"({"score":7})",
                          {{"Prefer", "return=representation"}});
    QCOMPARE(reply.status, 200);
    compareJson(reply.body, R"([{"id":101,"score":7},{"id":102,"score":7}])");
    // A single-object PATCH that matches two rows changes nothing.
    reply = _client->rest("PATCH", p + "?id=in.(101,102)", {}, R"({"score":8})", {{"Accept", kObject}});
    QCOMPARE(reply.status, 406);
    // Reading back shows that the 406 left no partial update behind: both scores are still 7, not
    // 8. No order is needed, as the two expected rows are equal.
    reply = _client->rest("GET", p + "?select=score&id=in.(101,102)");
    compareJson(reply.body, R"([{"score":7},{"score":7}])");
    // Minimal PATCH and an exact count.
    reply = _client->rest("PATCH", p + "?id=eq.101", {}, R"({"score":9})", {{"Prefer", "count=exact"}});
    QCOMPARE(reply.status, 204);
    // No rows are returned, so there is no range to state, only the number of rows changed.
    QCOMPARE(reply.header("Content-Range"), QByteArray("*/1"));

    // DELETE with filters.
    reply = _client->rest("DELETE", p + "?id=eq.102&select=id", {}, {}, {{"Prefer", "return=representation"}});
    QCOMPARE(reply.status, 200);
    compareJson(reply.body, R"([{"id":102}])");
    QCOMPARE(_client->rest("DELETE", p + "?id=in.(100,101)").status, 204);
    // Besides the deletes, this checks that the refused inserts with ids 103 to 106 stored
    // nothing.
    compareJson(_client->rest("GET", p + "?select=id&id=gte.100").body, "[]");
  }

  void upsert() {
    const QString p = "/rest/v1/conformance_parents";
    QCOMPARE(_client->rest("POST", p, {}, R"({"id":200,"name":"u200","score":1})").status, 201);
    // Merge by primary key: the row changes, no duplicate error.
    auto reply = _client->rest("POST", p + "?select=id,name,score", {}, R"([{"id":200,"name":"u200","score":2},{"id":201,"name":"u201","score":3}])",
                               {{"Prefer", "resolution=merge-duplicates, return=representation"}});
    // The status is 201 although row 200 was only updated; row 201 is new. The space after the
    // comma in Prefer is on purpose part of the case, the later calls leave it out.
    QCOMPARE(reply.status, 201);
    compareJson(reply.body, R"([{"id":200,"name":"u200","score":2},{"id":201,"name":"u201","score":3}])");
    // Merge on another unique column.
    reply = _client->rest("POST", p + "?on_conflict=name&select=id,score", {}, R"({"id":200,"name":"u200","score":5})",
                          {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    QCOMPARE(reply.status, 201);
    compareJson(reply.body, R"([{"id":200,"score":5}])");
    // Ignore duplicates keeps the stored row.
    reply = _client->rest("POST", p, {}, R"({"id":200,"name":"u200","score":99})", {{"Prefer", "resolution=ignore-duplicates"}});
    QCOMPARE(reply.status, 201);
    // 201 doesn't mean that something was written: the stored score is still 5 from the merge by
    // name, not the 99 just sent.
    compareJson(_client->rest("GET", p + "?select=score&id=eq.200").body, R"([{"score":5}])");
    // on_conflict must name real columns with a unique constraint.
    QCOMPARE(_client->rest("POST", p + "?on_conflict=nothing", {}, R"({"id":200,"name":"u200"})",
                           {{"Prefer", "resolution=merge-duplicates"}}).status, 400);
    // Unlike "nothing", score is a real column, but without a unique constraint PostgreSQL has
    // nothing to detect a conflict by.
    QCOMPARE(_client->rest("POST", p + "?on_conflict=score", {}, R"({"id":200,"name":"u200"})",
                           {{"Prefer", "resolution=merge-duplicates"}}).status, 400);
    QCOMPARE(_client->rest("DELETE", p + "?id=in.(200,201)").status, 204);
  }

  void rpc_data() {
    // The path is added after /rest/v1/rpc/, so it can hold query parameters as well as the
    // function's name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("scalar") << "conformance_sum" << QByteArray(R"({"a":2,"b":3})") << 200 << QByteArray("5");
    // b is left out and falls back to its default of 1, so 2 + 1 = 3.
    QTest::newRow("default argument") << "conformance_sum" << QByteArray(R"({"a":2})") << 200 << QByteArray("3");
    // A score of at least 10 gives rows 1, 3 and 4, as beta's null fails the comparison. The
    // filter then removes 4, and descending order leaves 3, 1.
    QTest::newRow("set of rows with select, filter and order")
        << "conformance_parents_over?select=id&id=neq.4&order=id.desc" << QByteArray(R"({"min_score":10})") << 200
        << ids({3, 1});
    QTest::newRow("table result") << "conformance_labels?order=sort_order" << QByteArray(R"({"parent":1})") << 200
                                  << QByteArray(R"([{"label":"y","sort_order":1},{"label":"x","sort_order":2}])");
    // Functions are looked up by their argument names. a has no default, so a call with b alone
    // matches no function and is 404, just like an unknown name.
    QTest::newRow("missing required argument") << "conformance_sum" << QByteArray(R"({"b":3})") << 404 << QByteArray();
    QTest::newRow("unknown argument") << "conformance_sum" << QByteArray(R"({"a":1,"c":3})") << 404 << QByteArray();
    QTest::newRow("unknown function") << "conformance_nothing" << QByteArray("{}") << 404 << QByteArray();
    // Here the names do match, so the function is found; it is the value that can't be turned into
    // an integer, hence 400 and not 404.
    QTest::newRow("argument of the wrong type") << "conformance_sum" << QByteArray(R"({"a":"two"})") << 400 << QByteArray();
    QTest::newRow("body not an object") << "conformance_sum" << QByteArray("[1]") << 400 << QByteArray();
  }

  void rpc() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    const auto reply = _client->rest("POST", "/rest/v1/rpc/" + path, {}, body);
    QVERIFY2(reply.status == status, qPrintable(QString("status %1: %2").arg(reply.status).arg(QString::fromUtf8(reply.body))));
    if (!expected.isEmpty()) compareJson(reply.body, expected);
  }

  void keysAreChecked() {
    const QString path = "/rest/v1/conformance_parents?select=id&id=eq.1";
    // send() is used instead of rest() because rest() gets its answers in the other tests without
    // being handed a key, which would hide this case.
    QCOMPARE(_client->send("GET", path).status, 401);  // no apikey
    auto reply = _client->send("GET", path, {}, {{"apikey", "not.a.jwt"}});
    QCOMPARE(reply.status, 401);
    // A key signed with another secret.
    const QByteArray forged = _client->env().anonKey.toUtf8().left(_client->env().anonKey.lastIndexOf('.')) + ".AAAA";
    QCOMPARE(_client->send("GET", path, {}, {{"apikey", forged}}).status, 401);
  }
};

}  // namespace kivelo

// Runs the class with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class defined in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(kivelo::RestConformanceTest)
#include "tst_rest_conformance.moc"
