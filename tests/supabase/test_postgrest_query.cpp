// How table queries turn into HTTP requests: parameters, headers, bodies and encoding.
#include "supabase/postgrest_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <functional>

using namespace kivelo;

using BuildQuery = std::function<PostgrestQuery()>;
// Qt Test keeps each data column in a QVariant, so the function type has to be registered as a
// metatype before addColumn and QFETCH can use it. The macro specialises a Qt template and
// therefore stays at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(BuildQuery)

namespace {

// The first argument is null because these tests only build a request with request() and inspect
// it.
PostgrestQuery table(const QString& name = QStringLiteral("todos")) {
    return PostgrestQuery(nullptr, name);
}

// The query as the server decodes it: "name=value" items, in order, joined by "&".
QString decodedQuery(const HttpCall& call) {
    QStringList items;
    // QUrlQuery leaves "+" alone, and FullyDecoded resolves the percent escapes. A decoded "&"
    // inside a value would look like a separator in the joined string, so the test that uses
    // kNasty compares the separate items instead. A URL without a query gives an empty string.
    for (const auto& [name, value] : QUrlQuery(call.url).queryItems(QUrl::FullyDecoded)) {
        items.append(name + QLatin1Char('=') + value);
    }
    return items.join(QLatin1Char('&'));
}

// Header names match in any letter case and the first match wins. A missing header returns an
// empty array, so comparing with QByteArray() also passes when the header is absent.
QByteArray header(const HttpCall& call, const QByteArray& name) {
    for (const auto& [key, value] : call.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Packs characters that mean something in a filter list (comma, parentheses, dot, quotes,
// backslash) together with ones that mean something in a URL (percent, ampersand, plus).
const QString kNasty = QStringLiteral(R"x(a,b).c("d"\e%f&g+h)x");

}  // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data first fills the
// table for its partner, which then runs once per row. Rows store a function rather than a
// finished query, so building happens inside the test that checks the result.
class PostgrestQueryTest : public QObject {
    Q_OBJECT

private slots:
    void readsAndFilters_data();
    void readsAndFilters();
    void writes_data();
    void writes();
    void userTextCannotChangeTheFilter();
    void functionCallsPostTheirArguments();
};

// Column names and types must agree with the QFETCH lines in readsAndFilters(). Expected strings
// list parameters in the order of the builder calls, so reordering the calls in a row means
// reordering its text too.
void PostgrestQueryTest::readsAndFilters_data() {
    QTest::addColumn<BuildQuery>("build");
    QTest::addColumn<QString>("query");

    QTest::newRow("embedded select, whitespace dropped outside quotes")
        << BuildQuery([] { return table().select(QStringLiteral("*, assignees:todo_assignees(*, user:users(*))")); })
        << QStringLiteral("select=*,assignees:todo_assignees(*,user:users(*))");
    QTest::newRow("select keeps blanks inside quotes")
        << BuildQuery([] { return table().select(QStringLiteral("  id,\n \"my col\" ")); })
        << QStringLiteral("select=id,\"my col\"");
    QTest::newRow("comparisons render text, numbers and booleans")
        << BuildQuery([] {
               // select() without arguments yields select=*. Outside a list the value follows the
               // operator unquoted, so 1.5 becomes gt.1.5 and false becomes lt.false.
               return table().select().eq(QStringLiteral("group_id"), QStringLiteral("g1")).neq(QStringLiteral("n"), 2)
                   .gt(QStringLiteral("a"), 1.5).gte(QStringLiteral("b"), 10).lt(QStringLiteral("c"), false)
                   .lte(QStringLiteral("d"), QStringLiteral("2025-01-01T00:00:00Z"));
           })
        << QStringLiteral("select=*&group_id=eq.g1&n=neq.2&a=gt.1.5&b=gte.10&c=lt.false&d=lte.2025-01-01T00:00:00Z");
    QTest::newRow("like, ilike and is")
        << BuildQuery([] {
               return table().select().like(QStringLiteral("file_path"), QStringLiteral("g/avatars/%"))
                   .ilike(QStringLiteral("title"), QStringLiteral("%milk%")).isNull(QStringLiteral("deleted_at"))
                   .is(QStringLiteral("done"), true);
           })
        << QStringLiteral("select=*&file_path=like.g/avatars/%&title=ilike.%milk%&deleted_at=is.null&done=is.true");
    // Quoting keeps a comma inside one element: a,b becomes "a,b", x"y becomes "x\"y" and
    // back\slash becomes "back\\slash". The expected text needs the raw string delimiter x because
    // it contains a parenthesis followed by a quote.
    QTest::newRow("in quotes every value and escapes quotes and backslashes")
        << BuildQuery([] {
               return table().select().inList(QStringLiteral("id"),
                                              QStringList{QStringLiteral("a,b"), QStringLiteral("x\"y"),
                                                          QStringLiteral("back\\slash"), QStringLiteral("(p)")});
           })
        << QStringLiteral(R"x(select=*&id=in.("a,b","x\"y","back\\slash","(p)"))x");
    // Numbers are quoted like text here. An empty list still produces in.() instead of dropping
    // the filter, which would widen the query to rows nobody asked for.
    QTest::newRow("in with numbers and an empty list")
        << BuildQuery([] {
               return table().select().inList(QStringLiteral("n"), QJsonArray{1, 2}).inList(QStringLiteral("m"), QJsonArray{});
           })
        << QStringLiteral(R"x(select=*&n=in.("1","2")&m=in.())x");
    // The negation goes between column and operator, giving id=not.in.("a") rather than a prefix
    // on the column.
    QTest::newRow("not")
        << BuildQuery([] {
               return table().select().not_(PostgrestFilter::isNull(QStringLiteral("last_used_at")))
                   .not_(PostgrestFilter::inList(QStringLiteral("id"), QJsonArray{QStringLiteral("a")}));
           })
        << QStringLiteral(R"x(select=*&last_used_at=not.is.null&id=not.in.("a"))x");
    // The JSON type picks the notation: an array becomes a brace list with quoted elements, while
    // an object is written as compact JSON.
    QTest::newRow("contains and containedBy")
        << BuildQuery([] {
               return table().select().contains(QStringLiteral("tags"), QJsonArray{QStringLiteral("a,b"), QStringLiteral("c")})
                   .containedBy(QStringLiteral("meta"), QJsonObject{{QStringLiteral("k"), 1}});
           })
        << QStringLiteral(R"x(select=*&tags=cs.{"a,b","c"}&meta=cd.{"k":1})x");
    // Commas and parentheses separate conditions inside or=(...), so even false is quoted there,
    // unlike in a plain eq. The null of an is filter stays bare. Naming an embedded table prefixes
    // the parameter name, as in assignees.or.
    QTest::newRow("or quotes its values and applies to an embedded table")
        << BuildQuery([] {
               return table().select().or_({PostgrestFilter::eq(QStringLiteral("is_private"), false),
                                            PostgrestFilter::eq(QStringLiteral("user_id"), QStringLiteral("u1")),
                                            PostgrestFilter::isNull(QStringLiteral("x"))})
                   .or_({PostgrestFilter::gt(QStringLiteral("n"), 1)}, QStringLiteral("assignees"));
           })
        << QStringLiteral(R"x(select=*&or=(is_private.eq."false",user_id.eq."u1",x.is.null)&assignees.or=(n.gt."1"))x");
    // Repeated calls for the same table join one comma-separated parameter, with the first call as
    // the leading sort key. The embedded table gets its own parameter, and leaving out the nulls
    // order adds no suffix.
    QTest::newRow("orders accumulate, per embedded table")
        << BuildQuery([] {
               return table().select().order(QStringLiteral("sort_order"), SortOrder::ascending, NullsOrder::last)
                   .order(QStringLiteral("created_at"), SortOrder::descending)
                   .order(QStringLiteral("created_at"), SortOrder::descending, NullsOrder::first,
                          QStringLiteral("assignees"));
           })
        << QStringLiteral("select=*&order=sort_order.asc.nullslast,created_at.desc&assignees.order=created_at.desc.nullsfirst");
    // Both ends of the range are included: 30 to 59 gives offset 30 and limit 59 - 30 + 1 = 30.
    QTest::newRow("limit and range")
        << BuildQuery([] {
               return table().select().range(30, 59).limit(3, QStringLiteral("assignees"));
           })
        << QStringLiteral("select=*&offset=30&limit=30&assignees.limit=3");
}

void PostgrestQueryTest::readsAndFilters() {
    QFETCH(BuildQuery, build);
    QFETCH(QString, query);
    const auto call = build().request();
    QCOMPARE(call.method, QByteArray("GET"));
    QCOMPARE(call.url.path(), QStringLiteral("/rest/v1/todos"));
    QCOMPARE(decodedQuery(call), query);
    QVERIFY(call.body.isEmpty());
}

void PostgrestQueryTest::writes_data() {
    QTest::addColumn<BuildQuery>("build");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("insert one, nothing back")
        << BuildQuery([] { return table().insert(QJsonObject{{QStringLiteral("title"), QStringLiteral("t")}}); })
        << QByteArray("POST") << QString() << QByteArray("return=minimal") << QByteArray(R"x({"title":"t"})x");
    // Adding select() to a write changes the preference from return=minimal to
    // return=representation. Both rows travel in one array body.
    QTest::newRow("insert many, rows back")
        << BuildQuery([] {
               return table().insert(QJsonArray{QJsonObject{{QStringLiteral("a"), 1}}, QJsonObject{{QStringLiteral("a"), 2}}})
                   .select(QStringLiteral("id"));
           })
        << QByteArray("POST") << QStringLiteral("select=id") << QByteArray("return=representation")
        << QByteArray(R"x([{"a":1},{"a":2}])x");
    // The blank after the comma in the conflict columns is dropped, and the merge preference is
    // appended to the return preference in a single header value.
    QTest::newRow("upsert on a composite key")
        << BuildQuery([] {
               return table().upsert(QJsonObject{{QStringLiteral("a"), 1}},
                                     QStringLiteral("group_id, expense_category_id"));
           })
        << QByteArray("POST") << QStringLiteral("on_conflict=group_id,expense_category_id")
        << QByteArray("return=minimal,resolution=merge-duplicates") << QByteArray(R"x({"a":1})x");
    QTest::newRow("update by id")
        << BuildQuery([] {
               return table().update(QJsonObject{{QStringLiteral("done"), true}}).eq(QStringLiteral("id"), QStringLiteral("t1"));
           })
        << QByteArray("PATCH") << QStringLiteral("id=eq.t1") << QByteArray("return=minimal") << QByteArray(R"x({"done":true})x");
    QTest::newRow("delete by ids")
        << BuildQuery([] { return table().delete_().inList(QStringLiteral("id"), QStringList{QStringLiteral("a")}); })
        << QByteArray("DELETE") << QStringLiteral(R"x(id=in.("a"))x") << QByteArray("return=minimal") << QByteArray();
    // The third argument turns the read into a HEAD request, so only the count is requested, with
    // no return preference. Filters still apply to it.
    QTest::newRow("count only")
        << BuildQuery([] {
               return table().select(QStringLiteral("*"), PostgrestCount::exact, true)
                   .eq(QStringLiteral("group_id"), QStringLiteral("g"));
           })
        << QByteArray("HEAD") << QStringLiteral("select=*&group_id=eq.g") << QByteArray("count=exact") << QByteArray();
}

void PostgrestQueryTest::writes() {
    QFETCH(BuildQuery, build);
    QFETCH(QByteArray, method);
    QFETCH(QString, query);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, body);
    const auto call = build().request();
    QCOMPARE(call.method, method);
    QCOMPARE(decodedQuery(call), query);
    QCOMPARE(header(call, "Prefer"), prefer);
    QCOMPARE(call.body, body);
    // The content type is expected only with a body, so the delete and count rows require the
    // header to be missing or empty.
    QCOMPARE(header(call, "Content-Type"), body.isEmpty() ? QByteArray() : QByteArray("application/json"));
}

void PostgrestQueryTest::userTextCannotChangeTheFilter() {
    const auto call = table()
                          .select()
                          .eq(QStringLiteral("title"), kNasty)
                          .inList(QStringLiteral("id"), QStringList{kNasty})
                          .or_({PostgrestFilter::ilike(QStringLiteral("title"), QLatin1Char('*') + kNasty + QLatin1Char('*')),
                                PostgrestFilter::eq(QStringLiteral("body"), kNasty)})
                          .request();
    // On the wire the structure characters of the values are percent-encoded, so neither the URL
    // parser nor a proxy can split a value; "+" must not turn into a blank.
    const QByteArray wire = call.url.toEncoded();
    const QByteArray query = wire.mid(wire.indexOf('?') + 1);
    // The percent sign is left out because the escapes themselves use it, and the ampersand
    // because it separates parameters; the count below covers that one.
    for (const char c : {'"', '(', ')', ',', '+', '\\', ' '}) {
        QVERIFY2(!query.contains(c), qPrintable(QStringLiteral("raw '%1' in %2").arg(QString(QLatin1Char(c)), QString::fromLatin1(query))));
    }
    // Four parameters (select, title, id, or) need three separators. An unescaped ampersand from
    // any value would raise the count.
    QCOMPARE(query.count('&'), 3);

    const auto items = QUrlQuery(call.url).queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 4);
    // A plain eq carries the text unchanged after the operator, without quotes or backslashes.
    // Item 0 is select=*.
    QCOMPARE(items[1].second, QStringLiteral("eq.") + kNasty);
    // Within a list, "d"\e turns into \"d\"\\e, and the closing parenthesis in the text stays
    // inside the quotes.
    QCOMPARE(items[2].second, QStringLiteral(R"x(in.("a,b).c(\"d\"\\e%f&g+h"))x"));
    QCOMPARE(items[3].second,
             QStringLiteral(R"x((title.ilike."*a,b).c(\"d\"\\e%f&g+h*",body.eq."a,b).c(\"d\"\\e%f&g+h"))x"));
}

// Arguments go into the JSON body while modifiers such as order() remain in the query, where the
// direction defaults to ascending. The requested shape shows up only in the Accept header.
void PostgrestQueryTest::functionCallsPostTheirArguments() {
    const auto call = PostgrestQuery::rpc(nullptr, QStringLiteral("get_todos"), {{QStringLiteral("p_group_id"), QStringLiteral("g")}})
                          .order(QStringLiteral("created_at"))
                          .request(PostgrestQuery::Shape::singleObject);
    QCOMPARE(call.method, QByteArray("POST"));
    QCOMPARE(call.url.path(), QStringLiteral("/rest/v1/rpc/get_todos"));
    QCOMPARE(decodedQuery(call), QStringLiteral("order=created_at.asc"));
    QCOMPARE(call.body, QByteArray(R"x({"p_group_id":"g"})x"));
    QCOMPARE(header(call, "Accept"), QByteArray("application/vnd.pgrst.object+json"));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PostgrestQueryTest)
#include "test_postgrest_query.moc"
