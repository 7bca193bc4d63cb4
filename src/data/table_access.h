#pragma once

// The plain reads and writes of one backend table, written once for every data source: a list of
// the current household's rows, a row by id, an insert or update that answers with the stored
// row, a delete by id, and the next place at the end of an ordered list. A data source keeps its
// own method names and builds its rows; what goes over the wire is what it would send by hand.

#include "data/preferences_service.h"
#include "supabase/postgrest_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace kivelo {

class SupabaseClient;

// The backend client a data source talks to: its own when it was given one, else the running
// client's; "Backend is not initialised" when there is neither.
SupabaseClient *dataSourceClient(SupabaseClient *own);

class TableAccess {
public:
    // `select` is what reads and read-backs ask for (embedded resources as written).
    explicit TableAccess(QString table, QString select = QStringLiteral("*"));

    const QString &name() const { return _table; }
    const QString &select() const { return _select; }

    // from(table).select(select).
    PostgrestQuery read(SupabaseClient *client) const;
    // The household's rows: read(client) narrowed to group_id.
    PostgrestQuery groupRead(SupabaseClient *client, const QString &groupId) const;
    // Exactly the row with this id (none or several is an error).
    QCoro::Task<QJsonObject> fetchById(SupabaseClient *client, const QString &id) const;
    // The row with this id as read after a write: none when it cannot be read (gone, refused or
    // unreadable), for the caller to report in its own words.
    QCoro::Task<std::optional<QJsonObject>> readBack(SupabaseClient *client, const QString &id) const;
    // The same as a record; a row the record cannot read counts as none as well.
    template<typename Record>
    QCoro::Task<std::optional<Record>> readBackAs(SupabaseClient *client, const QString &id) const;

    // One row (an object) or several (an array).
    QCoro::Task<PostgrestResponse> insert(SupabaseClient *client, const QJsonValue &rows) const;
    // The stored row, all columns.
    QCoro::Task<QJsonObject> insertReturning(SupabaseClient *client, const QJsonObject &row) const;
    QCoro::Task<PostgrestResponse> update(SupabaseClient *client, const QString &id, const QJsonObject &patch) const;
    // The stored row, all columns.
    QCoro::Task<QJsonObject> updateReturning(SupabaseClient *client, const QString &id,
                                             const QJsonObject &patch) const;
    QCoro::Task<PostgrestResponse> deleteById(SupabaseClient *client, const QString &id) const;

    // The place after the household's last row by sort_order (0 for an empty list). Another
    // member may have left the largest place there is: the new row then shares it rather than
    // overflowing.
    QCoro::Task<int> nextSortOrder(SupabaseClient *client, const QString &groupId) const;
    // The same from the answer of that read (none or the last row's {sort_order}); a row that is
    // not an object or has no whole-number place fails with RecordFormatException.
    static int placeAfter(const QJsonArray &lastRow);

private:
    QString _table;
    QString _select;
};

namespace table_access_detail {
template<typename Record>
QCoro::Task<std::optional<Record>> readAs(QCoro::Task<std::optional<QJsonObject>> row) {
    try {
        const std::optional<QJsonObject> json = co_await std::move(row);
        if (json) co_return Record::fromJson(*json);
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}
} // namespace table_access_detail

// A plain function: the task is made here, not inside the caller's co_await expression.
template<typename Record>
QCoro::Task<std::optional<Record>> TableAccess::readBackAs(SupabaseClient *client, const QString &id) const {
    return table_access_detail::readAs<Record>(readBack(client, id));
}

// The rows of one of the current household's lists: none without a household (no request),
// else groupRead narrowed by `narrow` (its filters and orders). `client` is the data source's
// own, resolved once the household is known.
using NarrowQuery = std::function<void(PostgrestQuery &)>;
QCoro::Task<QJsonArray> householdRows(const PreferencesService &preferences, SupabaseClient *client,
                                      const TableAccess &table, const NarrowQuery &narrow);

// The same rows read with `map` where they are parsed (PostgrestQuery::rowsAs: on a worker for a
// large answer); without a household, map's empty value. The arguments are taken by value: the
// callers' temporaries may be gone when it resumes.
template<typename Map>
auto householdRowsAs(PreferencesService preferences, SupabaseClient *client, TableAccess table, NarrowQuery narrow,
                     Map map) -> QCoro::Task<std::invoke_result_t<Map &, const QJsonArray &>> {
    const auto groupId = co_await preferences.loadGroupId();
    if (!groupId) co_return std::invoke_result_t<Map &, const QJsonArray &>();
    PostgrestQuery query = table.groupRead(dataSourceClient(client), *groupId);
    if (narrow) narrow(query);
    co_return co_await query.rowsAs(std::move(map));
}

} // namespace kivelo
