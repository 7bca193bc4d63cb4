#pragma once

#include "supabase/answer_reader.h"
#include "supabase/http_answer.h"
#include "supabase/http_call.h"
#include "supabase/postgrest_filter.h"
#include "supabase/postgrest_options.h"
#include "supabase/postgrest_response.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <type_traits>

namespace kivelo {

class SupabaseHttp;

// A request to one table (or database function), built step by step and run by one of the
// awaitable finishers: execute(), rows(), single() or maybeSingle(). The builder is a value: the
// finishers copy it, so it may be a temporary.
//
//   const auto rows = co_await client.from("todos").select("*, assignees:todo_assignees(*)")
//                         .eq("group_id", groupId).isNull("deleted_at")
//                         .order("created_at", SortOrder::descending).rows();
class PostgrestQuery {
public:
    PostgrestQuery(SupabaseHttp* http, const QString& table);
    // A call of the database function `function` with named arguments.
    static PostgrestQuery rpc(SupabaseHttp* http, const QString& function, const QJsonObject& arguments);

    // Reading: the columns to return, embedded resources as written ("*, user:users(*)").
    // After insert/update/upsert/delete: return the affected rows with these columns.
    // `count` asks for the number of all matching rows as well; with `head` only that number comes back.
    PostgrestQuery& select(const QString& columns = QStringLiteral("*"), PostgrestCount count = PostgrestCount::none,
                           bool head = false);
    // One row (an object) or many (an array).
    PostgrestQuery& insert(const QJsonValue& values);
    // Inserts, or merges into the row with the same primary key, or the same values in the
    // comma-separated `onConflict` columns of a unique constraint.
    PostgrestQuery& upsert(const QJsonValue& values, const QString& onConflict = {}, bool ignoreDuplicates = false);
    PostgrestQuery& update(const QJsonObject& values);
    PostgrestQuery& delete_();

    PostgrestQuery& eq(const QString& column, const QJsonValue& value);
    PostgrestQuery& neq(const QString& column, const QJsonValue& value);
    PostgrestQuery& gt(const QString& column, const QJsonValue& value);
    PostgrestQuery& gte(const QString& column, const QJsonValue& value);
    PostgrestQuery& lt(const QString& column, const QJsonValue& value);
    PostgrestQuery& lte(const QString& column, const QJsonValue& value);
    PostgrestQuery& like(const QString& column, const QString& pattern);
    PostgrestQuery& ilike(const QString& column, const QString& pattern);
    PostgrestQuery& isNull(const QString& column);
    PostgrestQuery& is(const QString& column, bool value);
    PostgrestQuery& inList(const QString& column, const QJsonArray& values);
    PostgrestQuery& inList(const QString& column, const QStringList& values);
    PostgrestQuery& contains(const QString& column, const QJsonValue& value);
    PostgrestQuery& containedBy(const QString& column, const QJsonValue& value);
    PostgrestQuery& not_(const PostgrestFilter& filter);
    PostgrestQuery& or_(const QList<PostgrestFilter>& filters, const QString& referencedTable = {});
    PostgrestQuery& filter(const PostgrestFilter& filter);

    // Orders accumulate: the first call is the primary order. With `referencedTable` the rows of
    // that embedded resource are ordered instead of the top-level rows.
    PostgrestQuery& order(const QString& column, SortOrder direction = SortOrder::ascending,
                          NullsOrder nulls = NullsOrder::backendDefault, const QString& referencedTable = {});
    PostgrestQuery& limit(qint64 count, const QString& referencedTable = {});
    // Rows `from` to `to`, both inclusive, counted from 0.
    PostgrestQuery& range(qint64 from, qint64 to, const QString& referencedTable = {});

    // Runs the request as built.
    QCoro::Task<PostgrestResponse> execute() const;
    // Runs it and expects rows (an empty array when nothing was asked back).
    QCoro::Task<QJsonArray> rows() const;
    // Exactly one row; none or several is an error.
    QCoro::Task<QJsonObject> single() const;
    // At most one row; several is an error.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;
    // Runs it and reads the rows (as rows() gives them) with `map` where they are parsed: for a
    // large answer both happen on a worker thread and only map's value comes back (AnswerReader),
    // in the order the answers arrived. `map` may run on another thread: it must touch nothing
    // but the rows and what it holds itself.
    // `place` can ask for the worker whatever the answer's size (AnswerReader::Place).
    template<typename Map>
    auto rowsAs(Map map, AnswerReader::Place place = AnswerReader::Place::bySize) const
        -> QCoro::Task<std::invoke_result_t<Map &, const QJsonArray &>>;
    // The same for the whole answer (execute()'s data: rows, one object or null).
    template<typename Map>
    auto dataAs(Map map, AnswerReader::Place place = AnswerReader::Place::bySize) const
        -> QCoro::Task<std::invoke_result_t<Map &, const QJsonValue &>>;
    // The same for the answer's body as it came, unparsed: for a reader that parses only what it
    // needs of a large answer. rowsOfBody() gives what rows() would.
    template<typename Map>
    auto bodyAs(Map map, AnswerReader::Place place = AnswerReader::Place::bySize) const
        -> QCoro::Task<std::invoke_result_t<Map &, const QByteArray &>>;

    // An answer's body read as rows() reads it: null is none, anything but an array fails.
    static QJsonArray rowsOfBody(const QByteArray& body);

    // maybeSingle()'s row out of the rows: none, or the one object; several fail as there.
    static std::optional<QJsonObject> atMostOne(const QJsonArray& rows);

    enum class Shape { rows, singleObject };
    // The HTTP request these steps make (without key and token).
    HttpCall request(Shape shape = Shape::rows) const;

    // `columns` without the whitespace outside double quotes.
    static QString compactColumns(const QString& columns);

private:
    PostgrestQuery(SupabaseHttp* http, QString encodedPath, bool isRpc);
    void setBody(const QJsonValue& values);
    void setParameter(const QString& name, const QString& value);

    // Sends the request; an error answer throws.
    static QCoro::Task<HttpAnswer> answer(PostgrestQuery query, Shape shape);
    static QCoro::Task<PostgrestResponse> run(PostgrestQuery query, Shape shape);
    // The answer's data as rows(): null is none, anything but an array fails.
    static QJsonArray rowsOf(const QJsonValue& data);
    static QJsonValue parseData(const QByteArray& body);
    template<typename Result>
    static QCoro::Task<Result> readAnswer(PostgrestQuery query, std::function<Result(const QByteArray&)> read,
                                          AnswerReader::Place place);
    static QCoro::Task<QJsonArray> runRows(PostgrestQuery query);
    static QCoro::Task<QJsonObject> runSingle(PostgrestQuery query);
    static QCoro::Task<std::optional<QJsonObject>> runMaybeSingle(PostgrestQuery query);

    SupabaseHttp* _http;
    QString _encodedPath;
    bool _isRpc = false;
    QByteArray _method = "GET";
    QByteArray _body;
    bool _isMutation = false;
    bool _head = false;
    PostgrestCount _count = PostgrestCount::none;
    QString _resolution;
    QList<QPair<QString, QString>> _parameters;
    // (referenced table, "column.asc.nullslast"), in call order.
    QList<QPair<QString, QString>> _orders;
};

template<typename Map>
auto PostgrestQuery::dataAs(Map map, AnswerReader::Place place) const
    -> QCoro::Task<std::invoke_result_t<Map &, const QJsonValue &>> {
    using Result = std::invoke_result_t<Map &, const QJsonValue &>;
    std::function<Result(const QByteArray&)> read = [map = std::move(map)](const QByteArray& bytes) mutable {
        return map(parseData(bytes));
    };
    return readAnswer<Result>(*this, std::move(read), place);
}

template<typename Map>
auto PostgrestQuery::bodyAs(Map map, AnswerReader::Place place) const
    -> QCoro::Task<std::invoke_result_t<Map &, const QByteArray &>> {
    using Result = std::invoke_result_t<Map &, const QByteArray &>;
    std::function<Result(const QByteArray&)> read = std::move(map);
    return readAnswer<Result>(*this, std::move(read), place);
}

template<typename Map>
auto PostgrestQuery::rowsAs(Map map, AnswerReader::Place place) const
    -> QCoro::Task<std::invoke_result_t<Map &, const QJsonArray &>> {
    return dataAs([map = std::move(map)](const QJsonValue& data) mutable { return map(rowsOf(data)); }, place);
}

template<typename Result>
QCoro::Task<Result> PostgrestQuery::readAnswer(PostgrestQuery query, std::function<Result(const QByteArray&)> read,
                                               AnswerReader::Place place) {
    HttpAnswer received = co_await answer(std::move(query), Shape::rows);
    QByteArray body = std::move(received.body);
    Result value = co_await AnswerReader::read<Result>(std::move(body), std::move(read), place);
    co_return value;
}

}  // namespace kivelo
