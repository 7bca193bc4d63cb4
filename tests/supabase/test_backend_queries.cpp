// Every query form of the client once through the local stand-in's REST gateway, against a small
// fixture of its own, signed in as a demo account.
#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace kivelo;

using BuildClientQuery = std::function<PostgrestQuery(SupabaseClient&)>;
// Lets QTest::addColumn and QFETCH carry a query builder as a column value, so a table row can
// hold code instead of a finished query.
Q_DECLARE_METATYPE(BuildClientQuery)

namespace {

// Repeated literally inside the fixture and clean-up SQL, so a rename has to reach all three
// places.
const QString kTodos = QStringLiteral("client_probe_todos");
// Must stay identical to the title of t2 in the fixture. The comma, brackets, dot, quotes,
// backslash and percent sign each mean something in a filter expression or a LIKE pattern, so the
// row is found only if the client quotes and escapes them.
const QString kNastyTitle = QStringLiteral(R"x(Call a,b).c("d"\e%f)x");

constexpr const char* kFixture = R"SQL(
drop table if exists public.client_probe_assignees, public.client_probe_todos, public.client_probe_people cascade;
drop function if exists public.client_probe_open_count(text);
drop function if exists public.client_probe_open(text);
create table public.client_probe_people (id text primary key, name text not null);
create table public.client_probe_todos (
  id text primary key, group_id text not null, title text not null, done boolean, sort integer,
  tags text[], meta jsonb, deleted_at timestamptz);
create table public.client_probe_assignees (
  id text primary key, todo_id text references public.client_probe_todos (id) on delete cascade,
  person_id text references public.client_probe_people (id), created_at timestamptz);
create policy open_people on public.client_probe_people for all to authenticated using (true) with check (true);
create policy open_todos on public.client_probe_todos for all to authenticated using (true) with check (true);
create policy open_assignees on public.client_probe_assignees for all to authenticated using (true) with check (true);
insert into public.client_probe_people values ('p1', 'Ann'), ('p2', 'Ben');
insert into public.client_probe_todos values
  ('t1', 'g1', 'Buy milk', false, 2, '{a,b}', '{"k": 1}', null),
  ('t2', 'g1', 'Call a,b).c("d"\e%f', null, 1, '{c}', null, null),
  ('t3', 'g1', 'Other', null, 3, null, null, now()),
  ('t4', 'g2', 'Foreign', null, 1, null, null, null),
  ('t5', 'g1', '50% off', null, null, null, null, null);
insert into public.client_probe_assignees values
  ('a1', 't1', 'p1', '2024-01-01T00:00:00Z'), ('a2', 't1', 'p2', '2024-01-02T00:00:00Z'),
  ('a3', 't2', 'p1', '2024-01-03T00:00:00Z');
create function public.client_probe_open_count(p_group_id text) returns integer
  language sql stable as $$ select count(*)::integer from public.client_probe_todos
                             where group_id = p_group_id and deleted_at is null $$;
create function public.client_probe_open(p_group_id text) returns setof public.client_probe_todos
  language sql stable as $$ select * from public.client_probe_todos
                             where group_id = p_group_id and deleted_at is null $$;
)SQL";

constexpr const char* kCleanUp = R"SQL(
drop table if exists public.client_probe_assignees, public.client_probe_todos, public.client_probe_people cascade;
drop function if exists public.client_probe_open_count(text);
drop function if exists public.client_probe_open(text);
)SQL";

// Keeps the order of the answer, which is what the ordering tests compare. A row without an id
// yields an empty string rather than being skipped, so it still shows up as a difference.
QStringList idsOf(const QJsonArray& rows) {
    QStringList ids;
    for (const auto& row : rows) {
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    }
    return ids;
}

// For queries without an order clause: the database promises no row order there, so comparing the
// raw sequence could fail at random.
QStringList sortedIds(const QJsonArray& rows) {
    auto ids = idsOf(rows);
    ids.sort();
    return ids;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase first and
// cleanupTestCase last, and calls a slot ending in _data before its namesake. All tests share one
// fixture and one client, so a test that changes rows has to put the table back as it was.
class BackendQueriesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void embeddedSelectWithOrderedChildren();
    void filters_data();
    void filters();
    void searchTextCannotWidenTheFilter_data();
    void searchTextCannotWidenTheFilter();
    void orderRangeAndCount();
    void singleAndMaybeSingle();
    void writes();
    void functionCalls();
    void backendErrorsArriveWithTheirCode();

private:
    // Runs the fixture and clean-up SQL directly and supplies the demo session; the queries under
    // test don't go through it.
    std::unique_ptr<BackendTestClient> _backend;
    // Created only after the fixture SQL has succeeded, then shared by all tests.
    std::unique_ptr<SupabaseClient> _client;
};

// Each step depends on the one before: environment, fixture, session, client, restored sign-in. If
// a check fails here, Qt Test skips the test functions but still calls cleanupTestCase.
void BackendQueriesTest::initTestCase() {
    QString error;
    const auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _backend = std::make_unique<BackendTestClient>(env);
    _backend->sql(QString::fromUtf8(kFixture), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Signed in as a demo account: its session is what a completed sign-in would have stored.
    const auto session = _backend->session(QStringLiteral("alice@kivelo.test"));
    QVERIFY(!session.isEmpty());
    auto secrets = std::make_shared<MemorySecretStore>();
    _client = std::make_unique<SupabaseClient>(QUrl(env.url), env.anonKey, secrets, std::make_shared<FakeUrlOpener>());
    // Has to happen between creating the client and initialize(): the client supplies the storage
    // key, and initialize() is what restores the session from the store.
    secrets->values().insert(_client->auth().sessionStorageKey(), QJsonDocument(session).toJson());
    test::awaitTask(_client->initialize());
    // Without a restored session the queries would go out as an anonymous user, while the
    // fixture's policies are written for authenticated ones. Stopping here gives a clearer failure
    // than many wrong row counts.
    QVERIFY(_client->auth().currentSession().has_value());
}

void BackendQueriesTest::cleanupTestCase() {
    // Null when reading the environment failed, since this slot runs even then.
    if (_backend) {
        _backend->sql(QString::fromUtf8(kCleanUp));
    }
}

void BackendQueriesTest::embeddedSelectWithOrderedChildren() {
    const auto todo = test::awaitTask(
        _client->from(kTodos)
            .select(QStringLiteral("*, assignees:client_probe_assignees(*, person:client_probe_people(*))"))
            .eq(QStringLiteral("id"), QStringLiteral("t1"))
            .order(QStringLiteral("created_at"), SortOrder::descending, NullsOrder::last, QStringLiteral("assignees"))
            .single());
    const auto assignees = todo.value(QStringLiteral("assignees")).toArray();
    QCOMPARE(idsOf(assignees), (QStringList{QStringLiteral("a2"), QStringLiteral("a1")}));
    QCOMPARE(assignees.first().toObject().value(QStringLiteral("person")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("Ben"));
}

// Pairs each builder with the ids it should find, listed in sorted order because filters() sorts
// what it receives.
void BackendQueriesTest::filters_data() {
    QTest::addColumn<BuildClientQuery>("build");
    QTest::addColumn<QStringList>("ids");
    // Has no group condition, so each case starts from all five rows. The builders capture this
    // helper by copy, as they run in filters() after this function has returned.
    const auto all = [](SupabaseClient& c) { return c.from(kTodos).select(QStringLiteral("id")); };

    // Group g1 has t1, t2, t3 and t5; the null check then drops t3, the deleted one.
    QTest::newRow("eq and is null") << BuildClientQuery([=](auto& c) {
        return all(c).eq(QStringLiteral("group_id"), QStringLiteral("g1")).isNull(QStringLiteral("deleted_at"));
    }) << QStringList{"t1", "t2", "t5"};
    QTest::newRow("neq") << BuildClientQuery([=](auto& c) { return all(c).neq(QStringLiteral("group_id"), QStringLiteral("g1")); })
                         << QStringList{"t4"};
    // Two conditions on one column must both be sent. Sort values are 2, 1, 3, 1 and null for t1
    // to t5, so above 1 and up to 3 leaves t1 and t3. The null of t5 satisfies no comparison.
    QTest::newRow("gt and lte") << BuildClientQuery([=](auto& c) { return all(c).gt(QStringLiteral("sort"), 1).lte(QStringLiteral("sort"), 3); })
                                << QStringList{"t1", "t3"};
    // The mirror case: from 1 up to but not including 2 leaves t2 and t4, both with sort 1.
    QTest::newRow("gte and lt") << BuildClientQuery([=](auto& c) { return all(c).gte(QStringLiteral("sort"), 1).lt(QStringLiteral("sort"), 2); })
                                << QStringList{"t2", "t4"};
    QTest::newRow("like") << BuildClientQuery([=](auto& c) { return all(c).like(QStringLiteral("title"), QStringLiteral("Buy%")); })
                          << QStringList{"t1"};
    // The pattern is in capitals while the stored title is "Buy milk", so a case-sensitive match
    // would find nothing.
    QTest::newRow("ilike") << BuildClientQuery([=](auto& c) { return all(c).ilike(QStringLiteral("title"), QStringLiteral("%MILK%")); })
                           << QStringList{"t1"};
    // The other four rows have null in this column, and null is not false.
    QTest::newRow("is false") << BuildClientQuery([=](auto& c) { return all(c).is(QStringLiteral("done"), false); })
                              << QStringList{"t1"};
    // Unquoted, the comma and bracket in the title would split or end the list, and t2 would be
    // missing.
    QTest::newRow("in with a value full of structure characters") << BuildClientQuery([=](auto& c) {
        return all(c).inList(QStringLiteral("title"), QStringList{kNastyTitle, QStringLiteral("Other")});
    }) << QStringList{"t2", "t3"};
    QTest::newRow("contains, array") << BuildClientQuery([=](auto& c) {
        return all(c).contains(QStringLiteral("tags"), QJsonArray{QStringLiteral("a")});
    }) << QStringList{"t1"};
    // t2 has just {c}, which lies within the given set. t1 has {a,b}, which doesn't, and rows
    // whose tags are null don't match at all.
    QTest::newRow("contained by, array") << BuildClientQuery([=](auto& c) {
        return all(c).containedBy(QStringLiteral("tags"), QJsonArray{QStringLiteral("c"), QStringLiteral("d,e")});
    }) << QStringList{"t2"};
    QTest::newRow("contains, json") << BuildClientQuery([=](auto& c) {
        return all(c).contains(QStringLiteral("meta"), QJsonObject{{QStringLiteral("k"), 1}});
    }) << QStringList{"t1"};
    // Negating "is null" picks the one row with a deletion time.
    QTest::newRow("not") << BuildClientQuery([=](auto& c) { return all(c).not_(PostgrestFilter::isNull(QStringLiteral("deleted_at"))); })
                         << QStringList{"t3"};
    // t2 comes in through its title and t4 through its group. The title sits inside the bracketed,
    // comma-separated or-list, so it needs quoting here too.
    QTest::newRow("or") << BuildClientQuery([=](auto& c) {
        return all(c).or_({PostgrestFilter::eq(QStringLiteral("title"), kNastyTitle),
                           PostgrestFilter::eq(QStringLiteral("group_id"), QStringLiteral("g2"))});
    }) << QStringList{"t2", "t4"};
}

// Runs once per table row. The builder receives the shared client only now, so each case starts a
// fresh query.
void BackendQueriesTest::filters() {
    QFETCH(BuildClientQuery, build);
    QFETCH(QStringList, ids);
    QCOMPARE(sortedIds(test::awaitTask(build(*_client).rows())), ids);
}

// The search is confined to group g1 and runs through an or-list. The expected ids show whether
// the text was taken literally; where it is expected to find nothing, a hit means it was read as
// syntax.
void BackendQueriesTest::searchTextCannotWidenTheFilter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("the stored title's own characters") << QStringLiteral(R"x(b).c("d"\e%)x") << QStringList{"t2"};
    // Only t2 and t5 have a percent sign in their titles. Taken as a wildcard it would match all
    // four rows of g1.
    QTest::newRow("a percent sign is literal") << QStringLiteral("%") << QStringList{"t2", "t5"};
    // If the quote ended the value early, the appended title.neq condition would hold for each row
    // of the group.
    QTest::newRow("an attempt to add a condition") << QStringLiteral("zz\",title.neq.\"zz") << QStringList{};
    QTest::newRow("an attempt to close the group") << QStringLiteral("zz),title.neq.(zz") << QStringList{};
    // As a wildcard for one character, "Bu_" would match "Buy milk".
    QTest::newRow("an underscore is literal") << QStringLiteral("Bu_") << QStringList{};
}

void BackendQueriesTest::searchTextCannotWidenTheFilter() {
    QFETCH(QString, search);
    QFETCH(QStringList, ids);
    // Only the typed text is escaped; the percent signs around it stay wildcards and make this a
    // "contains" search.
    const auto pattern = QLatin1Char('%') + PostgrestFilter::escapeLike(search) + QLatin1Char('%');
    const auto rows = test::awaitTask(_client->from(kTodos)
                                          .select(QStringLiteral("id"))
                                          .eq(QStringLiteral("group_id"), QStringLiteral("g1"))
                                          .or_({PostgrestFilter::ilike(QStringLiteral("title"), pattern),
                                                PostgrestFilter::ilike(QStringLiteral("group_id"), pattern)})
                                          .rows());
    QCOMPARE(sortedIds(rows), ids);
}

// The three open rows of g1 have sort 2 (t1), 1 (t2) and null (t5), which gives a different
// sequence for each direction and null placement.
void BackendQueriesTest::orderRangeAndCount() {
    const auto open = [this] {
        return _client->from(kTodos).eq(QStringLiteral("group_id"), QStringLiteral("g1")).isNull(QStringLiteral("deleted_at"));
    };
    // range() includes both ends, so 0 to 1 is two rows: t2, then t1, with the null of t5 pushed
    // past the page.
    auto page = test::awaitTask(open()
                                    .select(QStringLiteral("id"), PostgrestCount::exact)
                                    .order(QStringLiteral("sort"), SortOrder::ascending, NullsOrder::last)
                                    .range(0, 1)
                                    .execute());
    QCOMPARE(idsOf(page.data.toArray()), (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
    // The exact count covers all rows matching the filters, not just the two on the page.
    QCOMPARE(page.count, std::optional<qint64>(3));

    // Descending with nulls first gives t5, t1, t2, and the limit cuts off t2.
    const auto nullsFirst = test::awaitTask(
        open().select(QStringLiteral("id")).order(QStringLiteral("sort"), SortOrder::descending, NullsOrder::first).limit(2).rows());
    QCOMPARE(idsOf(nullsFirst), (QStringList{QStringLiteral("t5"), QStringLiteral("t1")}));

    // The third argument asks for the count without the rows, so data stays null while the count
    // still arrives.
    const auto countOnly = test::awaitTask(open().select(QStringLiteral("*"), PostgrestCount::exact, true).execute());
    QVERIFY(countOnly.data.isNull());
    QCOMPARE(countOnly.count, std::optional<qint64>(3));
}

// Both forms want one object. With no row, maybeSingle() gives an empty optional and single()
// throws; with several rows, maybeSingle() throws as well.
void BackendQueriesTest::singleAndMaybeSingle() {
    const auto byId = [this](const QString& id) {
        return _client->from(kTodos).select(QStringLiteral("id")).eq(QStringLiteral("id"), id);
    };
    QCOMPARE(test::awaitTask(byId(QStringLiteral("t1")).single()).value(QStringLiteral("id")).toString(), QStringLiteral("t1"));
    QCOMPARE(test::awaitTask(byId(QStringLiteral("none")).maybeSingle()), std::nullopt);
    try {
        test::awaitTask(byId(QStringLiteral("none")).single());
        QFAIL("no row, yet no error");
    } catch (const SupabaseException& error) {
        QCOMPARE(error.kind(), SupabaseException::Kind::backend);
        QCOMPARE(error.status(), 406);
    }
    try {
        // Group g1 has four rows, since nothing here leaves out the deleted one.
        test::awaitTask(_client->from(kTodos).select().eq(QStringLiteral("group_id"), QStringLiteral("g1")).maybeSingle());
        QFAIL("several rows, yet no error");
    } catch (const SupabaseException& error) {
        QCOMPARE(error.kind(), SupabaseException::Kind::backend);
    }
}

// One sequence in which each step builds on the rows of the previous one. The rows live in their
// own group "w" and are deleted at the end, so later tests find the fixture unchanged.
void BackendQueriesTest::writes() {
    // Sets only the three required columns; "done" starts as null, which the update and upsert
    // steps rely on.
    const auto row = [](const QString& id, const QString& title) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("group_id"), QStringLiteral("w")}, {QStringLiteral("title"), title}};
    };
    const auto response = test::awaitTask(_client->from(kTodos).insert(row(QStringLiteral("w1"), QStringLiteral("one"))).execute());
    QVERIFY(response.data.isNull());  // nothing asked back

    // Adding select() to a write makes the backend return the written rows, here two from a single
    // request.
    const auto inserted = test::awaitTask(_client->from(kTodos)
                                              .insert(QJsonArray{row(QStringLiteral("w2"), QStringLiteral("two")),
                                                                 row(QStringLiteral("w3"), QStringLiteral("three"))})
                                              .select(QStringLiteral("id, title"))
                                              .rows());
    QCOMPARE(sortedIds(inserted), (QStringList{QStringLiteral("w2"), QStringLiteral("w3")}));

    // Sets done on w1, which the upsert below must leave alone.
    const auto updated = test::awaitTask(_client->from(kTodos)
                                             .update(QJsonObject{{QStringLiteral("done"), true}})
                                             .eq(QStringLiteral("id"), QStringLiteral("w1"))
                                             .select()
                                             .single());
    QCOMPARE(updated.value(QStringLiteral("done")).toBool(), true);

    // With "id" as the conflict column, w1 already exists and is updated, while w4 is new and is
    // inserted. Neither object mentions "done".
    test::awaitTask(_client->from(kTodos)
                        .upsert(QJsonArray{row(QStringLiteral("w1"), QStringLiteral("one again")), row(QStringLiteral("w4"), QStringLiteral("four"))},
                                QStringLiteral("id"))
                        .execute());
    const auto afterUpsert = test::awaitTask(
        _client->from(kTodos).select(QStringLiteral("id, title, done")).eq(QStringLiteral("group_id"), QStringLiteral("w"))
            .order(QStringLiteral("id")).rows());
    QCOMPARE(idsOf(afterUpsert), (QStringList{"w1", "w2", "w3", "w4"}));
    QCOMPARE(afterUpsert.first().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("one again"));
    QCOMPARE(afterUpsert.first().toObject().value(QStringLiteral("done")).toBool(), true);  // merged, not replaced

    // Returns the table to its five original rows.
    test::awaitTask(_client->from(kTodos).delete_().inList(QStringLiteral("id"), QStringList{"w1", "w2", "w3", "w4"}).execute());
    QCOMPARE(test::awaitTask(_client->from(kTodos).select().eq(QStringLiteral("group_id"), QStringLiteral("w")).rows()).size(), 0);
}

// Covers both result shapes: a function returning one integer delivers the bare number as data,
// and one returning a set of rows can be narrowed, sorted and limited like a table. The open ids
// t1, t2 and t5 in descending order, cut to two, are t5 and t2.
void BackendQueriesTest::functionCalls() {
    const auto count = test::awaitTask(
        _client->rpc(QStringLiteral("client_probe_open_count"), {{QStringLiteral("p_group_id"), QStringLiteral("g1")}}).execute());
    QCOMPARE(count.data.toInt(), 3);

    const auto rows = test::awaitTask(_client->rpc(QStringLiteral("client_probe_open"), {{QStringLiteral("p_group_id"), QStringLiteral("g1")}})
                                          .select(QStringLiteral("id"))
                                          .order(QStringLiteral("id"), SortOrder::descending)
                                          .limit(2)
                                          .rows());
    QCOMPARE(idsOf(rows), (QStringList{QStringLiteral("t5"), QStringLiteral("t2")}));
}

// t1 is already in the fixture, so the primary key refuses the insert and the table stays as it
// was. The HTTP status and PostgreSQL's code for a unique violation must both reach the caller, as
// they are separate pieces of information.
void BackendQueriesTest::backendErrorsArriveWithTheirCode() {
    try {
        test::awaitTask(_client->from(kTodos)
                            .insert(QJsonObject{{QStringLiteral("id"), QStringLiteral("t1")},
                                                {QStringLiteral("group_id"), QStringLiteral("g1")},
                                                {QStringLiteral("title"), QStringLiteral("duplicate")}})
                            .execute());
        QFAIL("a duplicate key was accepted");
    } catch (const SupabaseException& error) {
        QCOMPARE(error.kind(), SupabaseException::Kind::backend);
        QCOMPARE(error.status(), 409);
        QCOMPARE(error.code(), QStringLiteral("23505"));
        QVERIFY(!error.message().isEmpty());
    }
}

// Provides an event loop without a display, which the awaited network calls need. The .moc include
// has to stay below it because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(BackendQueriesTest)
#include "test_backend_queries.moc"
