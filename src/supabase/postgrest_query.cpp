/*
 * Builds requests to a table or a database function step by step and turns them into HTTP calls.
 * The builder steps only change fields; nothing is sent until a finisher runs. The finishers hand
 * a copy of the builder to static coroutines, where answer() sends what request() made and throws
 * on an error answer, so the later stages see successful answers only. Method, headers and
 * ordering are worked out in request(), which lets select(), filters and orders come before or
 * after a write step.
 */
#include "supabase/postgrest_query.h"

#include "supabase/supabase_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace kivelo {

namespace {

// Asks PostgREST for one bare object instead of an array. With this type the backend itself
// answers with an error unless exactly one row matches, which single() relies on.
const QByteArray kSingleObjectType = QByteArrayLiteral("application/vnd.pgrst.object+json");

// Encodes '&', '=', '+' and '/' too, so text from a caller cannot split a parameter or a path
// segment: "a&b" becomes "a%26b". The encoded form is pure ASCII, so reading it as Latin-1 loses
// nothing.
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// "0-24/3573" or "*/0": the total after the slash, unless the backend did not count ("*").
std::optional<qint64> countFromContentRange(const QByteArray& contentRange) {
    // Text without a slash, the empty text included, counts as no total.
    const auto slash = contentRange.lastIndexOf('/');
    if (slash < 0) {
        return std::nullopt;
    }
    bool ok = false;
    // "0-24/3573" leaves "3573" and gives 3573; "*" is not a number, so ok stays false and no
    // count is reported rather than 0.
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(total) : std::nullopt;
}

SupabaseException unexpectedShape() {
    return SupabaseException(SupabaseException::Kind::badResponse,
                             QStringLiteral("The server sent an answer of an unexpected shape."));
}

}  // namespace

// encodedPath must already be percent-encoded, since request() puts it into the URL unchanged. The
// client is kept as a plain pointer and must outlive the query and its running tasks.
PostgrestQuery::PostgrestQuery(SupabaseHttp* http, QString encodedPath, bool isRpc)
    : _http(http), _encodedPath(std::move(encodedPath)), _isRpc(isRpc) {}

// The name is encoded as a single segment: "rpc/x" becomes "rpc%2Fx" and stays a table name
// instead of reaching the function path.
PostgrestQuery::PostgrestQuery(SupabaseHttp* http, const QString& table)
    : PostgrestQuery(http, QStringLiteral("/rest/v1/") + encoded(table), false) {}

// A call is a POST but not marked as a mutation, so request() adds no return preference to it.
// Empty arguments still send the body "{}".
PostgrestQuery PostgrestQuery::rpc(SupabaseHttp* http, const QString& function, const QJsonObject& arguments) {
    PostgrestQuery query(http, QStringLiteral("/rest/v1/rpc/") + encoded(function), true);
    query._method = "POST";
    query.setBody(arguments);
    return query;
}

QString PostgrestQuery::compactColumns(const QString& columns) {
    QString result;
    result.reserve(columns.size());
    bool quoted = false;
    for (const QChar c : columns) {
        // Spaces inside quotes belong to the column name: id, "first name" becomes id,"first
        // name". A doubled quote within a quoted name flips the flag twice and so leaves it set.
        if (c.isSpace() && !quoted) {
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        }
        result += c;
    }
    return result;
}

void PostgrestQuery::setBody(const QJsonValue& values) {
    _body = values.isArray() ? QJsonDocument(values.toArray()).toJson(QJsonDocument::Compact)
                             : QJsonDocument(values.toObject()).toJson(QJsonDocument::Compact);
}

// For parameters that may occur once. A repeated name gets the new value in its old position, so
// the last select() or limit() wins; filter() appends instead.
void PostgrestQuery::setParameter(const QString& name, const QString& value) {
    for (auto& parameter : _parameters) {
        if (parameter.first == name) {
            parameter.second = value;
            return;
        }
    }
    _parameters.append({name, value});
}

// Leaves the method alone, so after a write it only asks for the affected rows: request() looks
// for this parameter. Empty columns mean "*". A second call replaces columns, count and head
// together.
PostgrestQuery& PostgrestQuery::select(const QString& columns, PostgrestCount count, bool head) {
    setParameter(QStringLiteral("select"), compactColumns(columns.isEmpty() ? QStringLiteral("*") : columns));
    _count = count;
    _head = head;
    return *this;
}

PostgrestQuery& PostgrestQuery::insert(const QJsonValue& values) {
    _method = "POST";
    _isMutation = true;
    setBody(values);
    return *this;
}

PostgrestQuery& PostgrestQuery::upsert(const QJsonValue& values, const QString& onConflict, bool ignoreDuplicates) {
    // The same POST as an insert; the resolution preference is what lets the backend accept rows
    // that already exist.
    insert(values);
    _resolution = ignoreDuplicates ? QStringLiteral("ignore-duplicates") : QStringLiteral("merge-duplicates");
    if (!onConflict.isEmpty()) {
        setParameter(QStringLiteral("on_conflict"), compactColumns(onConflict));
    }
    return *this;
}

// Adds no row condition of its own: the filters alone decide which rows change, and without one
// the request addresses the whole table.
PostgrestQuery& PostgrestQuery::update(const QJsonObject& values) {
    _method = "PATCH";
    _isMutation = true;
    setBody(values);
    return *this;
}

PostgrestQuery& PostgrestQuery::delete_() {
    _method = "DELETE";
    _isMutation = true;
    _body.clear();
    return *this;
}

// Appends even when the column already has a condition, so gte() and lt() on one column both reach
// the backend, which joins them with AND. The shortcuts below all end here.
PostgrestQuery& PostgrestQuery::filter(const PostgrestFilter& filter) {
    _parameters.append({filter.parameterName(), filter.parameterValue()});
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::eq(column, value));
}
PostgrestQuery& PostgrestQuery::neq(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::neq(column, value));
}
PostgrestQuery& PostgrestQuery::gt(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::gt(column, value));
}
PostgrestQuery& PostgrestQuery::gte(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::gte(column, value));
}
PostgrestQuery& PostgrestQuery::lt(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::lt(column, value));
}
PostgrestQuery& PostgrestQuery::lte(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::lte(column, value));
}
PostgrestQuery& PostgrestQuery::like(const QString& column, const QString& pattern) {
    return filter(PostgrestFilter::like(column, pattern));
}
PostgrestQuery& PostgrestQuery::ilike(const QString& column, const QString& pattern) {
    return filter(PostgrestFilter::ilike(column, pattern));
}
PostgrestQuery& PostgrestQuery::isNull(const QString& column) {
    return filter(PostgrestFilter::isNull(column));
}
PostgrestQuery& PostgrestQuery::is(const QString& column, bool value) {
    return filter(PostgrestFilter::is(column, value));
}
PostgrestQuery& PostgrestQuery::inList(const QString& column, const QJsonArray& values) {
    return filter(PostgrestFilter::inList(column, values));
}
PostgrestQuery& PostgrestQuery::inList(const QString& column, const QStringList& values) {
    return filter(PostgrestFilter::inList(column, QJsonArray::fromStringList(values)));
}
PostgrestQuery& PostgrestQuery::contains(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::contains(column, value));
}
PostgrestQuery& PostgrestQuery::containedBy(const QString& column, const QJsonValue& value) {
    return filter(PostgrestFilter::containedBy(column, value));
}
PostgrestQuery& PostgrestQuery::not_(const PostgrestFilter& negated) {
    return filter(PostgrestFilter::not_(negated));
}
PostgrestQuery& PostgrestQuery::or_(const QList<PostgrestFilter>& filters, const QString& referencedTable) {
    return filter(PostgrestFilter::or_(filters, referencedTable));
}

PostgrestQuery& PostgrestQuery::order(const QString& column, SortOrder direction, NullsOrder nulls,
                                      const QString& referencedTable) {
    QString term = column + (direction == SortOrder::ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    // The default adds no suffix and leaves the choice to the backend. A descending "created_at"
    // with nulls last becomes "created_at.desc.nullslast".
    if (nulls != NullsOrder::backendDefault) {
        term += nulls == NullsOrder::first ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    }
    _orders.append({referencedTable, term});
    return *this;
}

// Shares its parameter with range(), so the later of the two calls sets the limit. For an embedded
// resource "assignees" the name is "assignees.limit", separate from the top-level one.
PostgrestQuery& PostgrestQuery::limit(qint64 count, const QString& referencedTable) {
    const QString prefix = referencedTable.isEmpty() ? QString() : referencedTable + QLatin1Char('.');
    setParameter(prefix + QStringLiteral("limit"), QString::number(count));
    return *this;
}

PostgrestQuery& PostgrestQuery::range(qint64 from, qint64 to, const QString& referencedTable) {
    const QString prefix = referencedTable.isEmpty() ? QString() : referencedTable + QLatin1Char('.');
    setParameter(prefix + QStringLiteral("offset"), QString::number(from));
    // Both ends are included, hence the 1: range(10, 19) gives offset 10 and limit 10. With `to`
    // before `from`, as in range(5, 3), the limit is 0 instead of negative.
    setParameter(prefix + QStringLiteral("limit"), QString::number(std::max<qint64>(0, to - from + 1)));
    return *this;
}

HttpCall PostgrestQuery::request(Shape shape) const {
    HttpCall call;
    // Only a plain read can become HEAD; a write or function call keeps its own method even when
    // head was set. run() repeats this condition and must stay in step with it.
    const bool head = _head && !_isMutation && !_isRpc;
    call.method = head ? QByteArray("HEAD") : _method;

    // Works on a copy, so the builder is unchanged and request() can be called again with the same
    // result.
    QList<QPair<QString, QString>> parameters = _parameters;
    QList<QPair<QString, QStringList>> orders;
    for (const auto& [table, term] : _orders) {
        // An init-capture: clang 14 cannot capture a structured binding itself.
        auto it = std::find_if(orders.begin(), orders.end(),
                               [&table = table](const auto& entry) { return entry.first == table; });
        if (it == orders.end()) {
            orders.append({table, {term}});
        } else {
            it->second.append(term);
        }
    }
    // Each table gets one order parameter with its terms in call order. Ordering by a, then by x
    // of table t, then by b gives "order=a.asc,b.asc" and "t.order=x.asc".
    for (const auto& [table, terms] : orders) {
        parameters.append({table.isEmpty() ? QStringLiteral("order") : table + QStringLiteral(".order"),
                           terms.join(QLatin1Char(','))});
    }

    QString query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty()) {
            query += QLatin1Char('&');
        }
        query += encoded(name) + QLatin1Char('=') + encoded(value);
    }
    const QString path = query.isEmpty() ? _encodedPath : _encodedPath + QLatin1Char('?') + query;
    // Without a client the URL stays relative, so a request can still be built; sending it is
    // refused in answer().
    call.url = _http != nullptr ? _http->endpoint(path) : QUrl::fromEncoded(path.toUtf8(), QUrl::StrictMode);

    QStringList prefer;
    if (_isMutation) {
        // Rows come back only when a select() asked for them, before or after the write.
        const bool returnRows = std::any_of(_parameters.begin(), _parameters.end(),
                                            [](const auto& p) { return p.first == QLatin1StringView("select"); });
        prefer.append(returnRows ? QStringLiteral("return=representation") : QStringLiteral("return=minimal"));
    }
    if (!_resolution.isEmpty()) {
        prefer.append(QStringLiteral("resolution=") + _resolution);
    }
    if (_count == PostgrestCount::exact) {
        prefer.append(QStringLiteral("count=exact"));
    }
    // All preferences share one header. An upsert with select() and an exact count sends
    // "return=representation,resolution=merge-duplicates,count=exact".
    if (!prefer.isEmpty()) {
        call.addHeader("Prefer", prefer.join(QLatin1Char(',')).toLatin1());
    }
    call.addHeader("Accept", shape == Shape::singleObject ? kSingleObjectType : QByteArray("application/json"));
    if (!_body.isEmpty() && call.method != "DELETE" && call.method != "HEAD") {
        call.body = _body;
        call.addHeader("Content-Type", "application/json");
    }
    return call;
}

// Not a coroutine itself: *this is copied into run()'s parameter before this returns. A member
// coroutine would hold only the this pointer, which dangles once a temporary builder is gone.
QCoro::Task<PostgrestResponse> PostgrestQuery::execute() const {
    return run(*this, Shape::rows);
}

QCoro::Task<QJsonArray> PostgrestQuery::rows() const {
    return runRows(*this);
}

QCoro::Task<QJsonObject> PostgrestQuery::single() const {
    return runSingle(*this);
}

QCoro::Task<std::optional<QJsonObject>> PostgrestQuery::maybeSingle() const {
    return runMaybeSingle(*this);
}

QCoro::Task<HttpAnswer> PostgrestQuery::answer(PostgrestQuery query, Shape shape) {
    // Inside a coroutine this exception is kept in the task and reaches the caller when the task
    // is awaited.
    if (query._http == nullptr) {
        throw SupabaseException(SupabaseException::Kind::network, QStringLiteral("The backend client is not set up."));
    }
    HttpAnswer received = co_await query._http->send(query.request(shape));
    if (!received.isSuccess()) {
        throw SupabaseHttp::errorFrom(received);
    }
    co_return received;
}

QCoro::Task<PostgrestResponse> PostgrestQuery::run(PostgrestQuery query, Shape shape) {
    // Both flags are read before the query is moved into answer(); afterwards its fields can no
    // longer be relied on.
    const bool head = query._head && !query._isMutation && !query._isRpc;
    const bool counted = query._count != PostgrestCount::none;
    HttpAnswer received = co_await answer(std::move(query), shape);
    PostgrestResponse response;
    response.status = received.status;
    if (counted) {
        response.count = countFromContentRange(received.header("content-range"));
    }
    // Status and count are taken before this point because the body is moved out of the answer
    // here.
    QByteArray body = head ? QByteArray() : std::move(received.body);
    response.data = co_await AnswerReader::read<QJsonValue>(std::move(body), &SupabaseHttp::parseJson);
    co_return response;
}

QJsonArray PostgrestQuery::rowsOf(const QJsonValue& data) {
    // A write without select() asks for a minimal answer, so null is an ordinary result here and
    // not an error.
    if (data.isNull()) {
        return QJsonArray();
    }
    if (!data.isArray()) {
        throw unexpectedShape();
    }
    return data.toArray();
}

QJsonArray PostgrestQuery::rowsOfBody(const QByteArray& body) { return rowsOf(parseData(body)); }

// Lets the templates in the header parse a body although SupabaseHttp is only declared there, not
// defined.
QJsonValue PostgrestQuery::parseData(const QByteArray& body) {
    return SupabaseHttp::parseJson(body);
}

QCoro::Task<QJsonArray> PostgrestQuery::runRows(PostgrestQuery query) {
    const auto response = co_await run(std::move(query), Shape::rows);
    co_return rowsOf(response.data);
}

QCoro::Task<QJsonObject> PostgrestQuery::runSingle(PostgrestQuery query) {
    const auto response = co_await run(std::move(query), Shape::singleObject);
    // Zero or several rows already failed in answer(); this catches a successful answer whose JSON
    // is something else, such as null or an array.
    if (!response.data.isObject()) {
        throw unexpectedShape();
    }
    co_return response.data.toObject();
}

QCoro::Task<std::optional<QJsonObject>> PostgrestQuery::runMaybeSingle(PostgrestQuery query) {
    // Asks for an array, since the single-object type would turn "no row" into an error. No limit
    // is added, so a second row shows up and is reported.
    const auto rows = co_await runRows(std::move(query));
    co_return atMostOne(rows);
}

std::optional<QJsonObject> PostgrestQuery::atMostOne(const QJsonArray& rows) {
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    // Status and code match what PostgREST sends when a single-object request finds several rows,
    // so callers can handle both cases alike.
    if (rows.size() > 1) {
        throw SupabaseException(SupabaseException::Kind::backend,
                                QStringLiteral("More than one row was found where at most one was expected."), 406,
                                QStringLiteral("PGRST116"),
                                QStringLiteral("The result contains %1 rows").arg(rows.size()));
    }
    if (!rows.first().isObject()) {
        throw unexpectedShape();
    }
    return rows.first().toObject();
}

}  // namespace kivelo
