/*
 * Builds the queries for one table and returns their tasks. Most methods are plain functions that
 * assemble the request during the call; where an answer needs work after it arrives, the finished
 * query is moved into a small coroutine that owns it. Household lists go through
 * householdRowsAs(), which looks up the group first and the client after it.
 */
#include "data/table_access.h"

#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "supabase/supabase_client.h"

#include <exception>
#include <limits>
#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The coroutines take their arguments by value: the callers' temporaries may be gone when they
// resume.
QCoro::Task<std::optional<QJsonObject>> readBackRow(PostgrestQuery query) {
    // The await has to sit inside the try: returning the task of single() unawaited would let its
    // failure pass this catch.
    try {
        co_return co_await query.single();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<int> readPlaceAfter(PostgrestQuery lastRow) { co_return TableAccess::placeAfter(co_await lastRow.rows()); }

} // namespace

// Resolved at each call, so a data source built with a null client works once the shared instance
// exists.
SupabaseClient *dataSourceClient(SupabaseClient *own) {
    SupabaseClient *client = own != nullptr ? own : SupabaseClient::instance();
    if (client == nullptr) {
        throw Exception(u"Backend is not initialised"_s);
    }
    return client;
}

TableAccess::TableAccess(QString table, QString select) : _table(std::move(table)), _select(std::move(select)) {}

PostgrestQuery TableAccess::read(SupabaseClient *client) const { return client->from(_table).select(_select); }

PostgrestQuery TableAccess::groupRead(SupabaseClient *client, const QString &groupId) const {
    PostgrestQuery query = read(client);
    // eq() narrows the query in place, so its result can be ignored here.
    query.eq(u"group_id"_s, groupId);
    return query;
}

QCoro::Task<QJsonObject> TableAccess::fetchById(SupabaseClient *client, const QString &id) const {
    return read(client).eq(u"id"_s, id).single();
}

QCoro::Task<std::optional<QJsonObject>> TableAccess::readBack(SupabaseClient *client, const QString &id) const {
    PostgrestQuery query = read(client);
    query.eq(u"id"_s, id);
    return readBackRow(std::move(query));
}

QCoro::Task<PostgrestResponse> TableAccess::insert(SupabaseClient *client, const QJsonValue &rows) const {
    return client->from(_table).insert(rows).execute();
}

QCoro::Task<QJsonObject> TableAccess::insertReturning(SupabaseClient *client, const QJsonObject &row) const {
    // Asks for "*" rather than _select, so embedded resources named there are not part of the
    // answer.
    return client->from(_table).insert(row).select(u"*"_s).single();
}

QCoro::Task<PostgrestResponse> TableAccess::update(SupabaseClient *client, const QString &id,
                                                   const QJsonObject &patch) const {
    return client->from(_table).update(patch).eq(u"id"_s, id).execute();
}

QCoro::Task<QJsonObject> TableAccess::updateReturning(SupabaseClient *client, const QString &id,
                                                      const QJsonObject &patch) const {
    return client->from(_table).update(patch).eq(u"id"_s, id).select(u"*"_s).single();
}

QCoro::Task<PostgrestResponse> TableAccess::deleteById(SupabaseClient *client, const QString &id) const {
    return client->from(_table).delete_().eq(u"id"_s, id).execute();
}

QCoro::Task<int> TableAccess::nextSortOrder(SupabaseClient *client, const QString &groupId) const {
    PostgrestQuery query = client->from(_table).select(u"sort_order"_s);
    // Only the highest place is fetched. Nulls go last, since a row without a place would
    // otherwise hide the real maximum.
    query.eq(u"group_id"_s, groupId).order(u"sort_order"_s, SortOrder::descending, NullsOrder::last).limit(1);
    return readPlaceAfter(std::move(query));
}

// No row gives 0, a last row with place 4 gives 5, and 2147483647 stays as it is because adding 1
// would overflow.
int TableAccess::placeAfter(const QJsonArray &lastRow) {
    if (lastRow.isEmpty()) return 0;
    if (!lastRow.first().isObject()) {
        throw RecordFormatException(u"[0]"_s, JsonReader::mismatch("object", lastRow.first()));
    }
    const int highest = JsonReader(lastRow.first().toObject()).truncated<int>(u"sort_order"_s);
    return highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
}

QCoro::Task<QJsonArray> householdRows(const PreferencesService &preferences, SupabaseClient *client,
                                      const TableAccess &table, const NarrowQuery &narrow) {
    // The identity map returns the rows unchanged. The references are copied into the coroutine's
    // own parameters, so they need not outlive this call.
    return householdRowsAs(preferences, client, table, narrow, [](const QJsonArray &rows) { return rows; });
}

} // namespace kivelo
