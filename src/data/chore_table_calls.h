#pragma once

// The chore operations that our backend runs as server functions, written as plain table calls
// for a backend that lacks those functions. Each sequence gives the same answer as the function it
// stands in for (the same rows, the same error messages), so the data source reads both alike.
//
// Nothing here is one transaction. The steps are ordered so that a failure part-way leaves the
// least damage and a retry can repair it, conditional updates stand in for the row locks where a
// single row decides (a chore is credited once), and the rest is a documented risk: a client that
// dies between two steps, two purchases racing past one balance, and credits any member could
// write directly to a backend that allows it.

#include "data/chore_data_source.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivelo {

class PostgrestQuery;
class SupabaseClient;

namespace chore_tables {

// One member's point account as summed from the rows.
struct PointSums {
    qint64 earned = 0;
    qint64 reserved = 0;
    qint64 used = 0;

    qint64 available() const { return earned - reserved - used; }
    bool operator==(const PointSums &) const = default;
};

// --- computations on rows (no backend) -------------------------------------------------------------

// Every member's sums: credits from log rows {completed_by, points} (penalties count negative),
// reserved and used points from redemption rows {user_id, points, status}; cancelled redemptions
// count nowhere. A member without rows is missing from the map.
QHash<QString, PointSums> pointSumsFromRows(const QJsonArray &logRows, const QJsonArray &redemptionRows);

// The rows the balance function answers with ({user_id, total_earned, reserved_points,
// used_points}), one per member id in the given order, zero for a member without rows.
QJsonArray balanceRows(const QStringList &memberIds, const QHash<QString, PointSums> &sums);

// The first id that comes twice, if any.
std::optional<QString> repeatedId(const QStringList &ids);

// Which links to write and which to remove to make a schedule's links exactly `wanted`.
struct LinkChanges {
    QStringList add;
    QStringList remove;
    bool operator==(const LinkChanges &) const = default;
};
LinkChanges linkChanges(const QStringList &current, const QStringList &wanted);

// Whether a chore row ({status, completed_at}) is done by the completion at `completedAt`.
bool isCompletionAt(const QJsonObject &choreRow, const QString &completedAt);

// --- table-call sequences --------------------------------------------------------------------------

// Every row of `query` in pages of `pageSize`: a hosted backend caps one answer (often at 1000
// rows) without saying so, which would undercount balances and statistics. The query must order
// by a unique key so that pages neither overlap nor skip, and should ask for the exact count
// (then a read that fits one page is one request).
QCoro::Task<QJsonArray> allRows(const PostgrestQuery &query, int pageSize = 1000);

// The chore row, then its assignee rows in one request, each leaving a row already stored under
// its key as it is (the same chore sent again after a lost answer stores nothing more). When the
// assignees fail and are not stored, the chore is removed again.
QCoro::Task<void> createChore(SupabaseClient *client, QJsonObject choreRow, QStringList assigneeIds);

// Marks the chore done only while it is still pending (one conditional update: of two
// completions at once only one matches), then writes every credit in one insert. When the credit
// insert fails, the credits stored under this completion (`completedAt`) are read first: stored
// (the answer was lost) is done; none stored puts the chore back to pending (unless someone
// changed it meanwhile), so the completion can be sent again; unreadable leaves the chore done for
// the next attempt of the same completion to finish (ChoreDataSource::completeChoreWithUsers).
QCoro::Task<void> completeChore(SupabaseClient *client, Chore chore, QStringList memberIds, int share,
                                QString completedAt);

// The credits stored for the chore's completion at `completedAt` (all members' rows of one
// completion carry its time). A failed read throws: it never reads as "none".
QCoro::Task<qsizetype> creditsOf(SupabaseClient *client, QString choreId, QString completedAt);

// The credits of a completion in one insert (every credit or none).
QCoro::Task<void> writeCredits(SupabaseClient *client, Chore chore, QStringList memberIds, int share,
                               QString completedAt);

// Removes the credits first, then makes the chore pending: a failure in between leaves a done
// chore without credits, which the next undo finishes, never a pending chore whose credits would
// be paid again by its next completion. A skipped chore was never completed and is refused. With
// `completedAt`, only that completion is undone: a chore no longer done at that time (undone
// already, or completed anew by someone since) is left as it is.
QCoro::Task<void> undoCompletion(SupabaseClient *client, QString choreId, std::optional<QString> completedAt = {});

// Reserves an active reward for the caller's own member when the balance covers the price, then
// checks the balance again: when another purchase raced past the same points, this one is
// cancelled and refused, so a balance never stays overspent.
QCoro::Task<void> redeemReward(SupabaseClient *client, QString id, QString rewardId, QString memberId,
                               std::optional<QString> ownMemberId, QString requestedAt);

// Creates (the row, then its links, as createChore does) or updates a
// schedule (the row, then the missing links, then the surplus ones: a failure leaves more links
// than asked, never none). `scheduleRow` carries the keys the function takes.
QCoro::Task<void> saveSchedule(SupabaseClient *client, QJsonObject scheduleRow, QStringList assigneeIds, bool create);

// The balance function's rows for the members given, summed here from every credit and
// redemption of the group.
QCoro::Task<QJsonArray> pointBalances(SupabaseClient *client, QString groupId, QStringList memberIds);

// The period's credits ({completed_by, category_name, points}) in order of completion, for
// ChoreDataSource::statsFromRows.
QCoro::Task<QJsonArray> statsRows(SupabaseClient *client, QString groupId, QString start, QString end);

} // namespace chore_tables
} // namespace kivelo
