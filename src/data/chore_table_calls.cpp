/*
 * Carries out the chore operations as sequences of plain table requests, with point sums computed
 * here. No transaction spans the requests, so the order of steps matters: a conditional update
 * claims a chore before its credits are written, a row goes in before its member links, and a
 * redemption is checked again once stored. When a later step fails, the code reads what the
 * backend holds and takes the earlier step back unless the later one turns out to be stored.
 * Balances follow one path: allRows collects the pages, pointSumsFromRows adds them up per member,
 * and balanceRows lists them in the caller's order.
 */
#include "data/chore_table_calls.h"

#include "data/json_values.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/timestamp.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>

namespace kivelo::chore_tables {

using namespace Qt::StringLiterals;

namespace {

// Receives the failures of clean-up steps, which are logged and not thrown so that the caller gets
// the failure that came first.
Q_LOGGING_CATEGORY(lcChoreTables, "kivelo.data.chores.tables")

const QString kChoresTable = u"chores"_s;
const QString kChoreAssigneesTable = u"chore_assignees"_s;
// Holds one row per credited member and completion; the rows of one completion share chore_id and
// completed_at, which is how they are found again.
const QString kLogsTable = u"chore_completion_logs"_s;
const QString kRewardsTable = u"chore_rewards"_s;
const QString kRedemptionsTable = u"chore_reward_redemptions"_s;
const QString kSchedulesTable = u"chore_schedules"_s;
const QString kScheduleLinksTable = u"chore_schedule_assignees"_s;

// Sent explicitly to clear a column, because a key left out of a patch leaves the stored value as
// it was.
const QJsonValue kNull(QJsonValue::Null);

// Request bodies are built outside the coroutines: the compiler mishandles brace-initialiser lists
// inside coroutine bodies.
QJsonArray linkRows(const QString &ownerColumn, const QString &ownerId, const QStringList &memberIds) {
    // The owner column is a parameter so that chores (chore_id) and schedules (schedule_id) share
    // the builder. Repeated members are not filtered here: each entry gives a row.
    QJsonArray rows;
    for (const QString &member : memberIds) {
        QJsonObject row;
        row.insert(ownerColumn, ownerId);
        row.insert(u"user_id"_s, member);
        rows.append(row);
    }
    return rows;
}

// The three columns are written together so that status, time and member cannot disagree; going
// back to pending passes null for the last two.
QJsonObject completionPatch(const QString &status, const QJsonValue &completedAt, const QJsonValue &completedBy) {
    QJsonObject o;
    o.insert(u"status"_s, status);
    o.insert(u"completed_at"_s, completedAt);
    o.insert(u"completed_by"_s, completedBy);
    return o;
}

// The share is written as it comes, in full for each member: two members with a share of 5 give
// two rows of 5, so 10 points in all. Any splitting has to happen before the call. Title and
// category name are copied into the row, so the log does not need the chore to show them.
QJsonArray creditRows(const Chore &chore, const QStringList &memberIds, int share, const QString &completedAt) {
    QJsonArray rows;
    for (const QString &member : memberIds) {
        QJsonObject row;
        // A new id at each call means that the id does not keep a second call from storing the
        // same credits again; creditsOf tells whether they are already there.
        row.insert(u"id"_s, Uuid::v4());
        row.insert(u"group_id"_s, chore.groupId());
        row.insert(u"chore_id"_s, chore.id());
        row.insert(u"title"_s, chore.title());
        row.insert(u"category_id"_s, textOrNull(chore.categoryId()));
        row.insert(u"category_name"_s,
                   chore.category() ? QJsonValue(chore.category()->localizedName()) : kNull);
        row.insert(u"points"_s, share);
        row.insert(u"completed_by"_s, member);
        row.insert(u"completed_at"_s, completedAt);
        rows.append(row);
    }
    return rows;
}

// Title and price are taken from the reward row that was read for the balance check, so the stored
// price is the one that was checked.
QJsonObject redemptionRow(const QString &id, const QJsonObject &reward, const QString &memberId,
                          const QString &requestedAt) {
    QJsonObject row;
    row.insert(u"id"_s, id);
    row.insert(u"group_id"_s, reward.value(u"group_id"_s));
    row.insert(u"reward_id"_s, reward.value(u"id"_s));
    row.insert(u"user_id"_s, memberId);
    row.insert(u"reward_title"_s, reward.value(u"title"_s));
    row.insert(u"points"_s, reward.value(u"points"_s));
    row.insert(u"status"_s, u"reserved"_s);
    row.insert(u"requested_at"_s, requestedAt);
    return row;
}

// A cancelled redemption stops counting against the balance, since spendingStatuses leaves that
// status out.
QJsonObject cancelPatch(const QString &at) {
    QJsonObject o;
    o.insert(u"status"_s, u"cancelled"_s);
    o.insert(u"cancelled_at"_s, at);
    return o;
}

// These are the statuses that take points from a balance. Keep them in step with the branches of
// pointSumsFromRows: a status missing here is never read, and one missing there is read but not
// added.
QJsonArray spendingStatuses() {
    QJsonArray statuses;
    statuses.append(u"reserved"_s);
    statuses.append(u"completed"_s);
    return statuses;
}

// One member's sums, read from the credits and redemptions of the group (all pages).
QCoro::Task<PointSums> memberSums(SupabaseClient *client, QString groupId, QString memberId) {
    // The exact count tells allRows when it has everything, and the order by id keeps the pages
    // from overlapping or leaving gaps.
    PostgrestQuery logs = client->from(kLogsTable)
                              .select(u"completed_by,points"_s, PostgrestCount::exact)
                              .eq(u"group_id"_s, groupId)
                              .eq(u"completed_by"_s, memberId)
                              .order(u"id"_s);
    const QJsonArray logRows = co_await allRows(logs);
    PostgrestQuery redemptions = client->from(kRedemptionsTable)
                                     .select(u"user_id,points,status"_s, PostgrestCount::exact)
                                     .eq(u"group_id"_s, groupId)
                                     .eq(u"user_id"_s, memberId)
                                     .inList(u"status"_s, spendingStatuses())
                                     .order(u"id"_s);
    const QJsonArray redemptionRows = co_await allRows(redemptions);
    // A member without any rows gets a default-made PointSums here, not an error.
    co_return pointSumsFromRows(logRows, redemptionRows).value(memberId);
}

// After a failed link insert: the row is removed again (no chore or schedule left without its
// members) unless the links were stored after all (the answer was lost). When the links cannot be
// read, the row stays: the next attempt, sent with the same id, adds what is missing.
QCoro::Task<void> removeUnlessLinked(SupabaseClient *client, QString table, QString linkTable, QString ownerColumn,
                                     QString id, QStringList memberIds) {
    try {
        const QJsonArray links =
            co_await client->from(linkTable).select(u"user_id"_s).eq(ownerColumn, id).rows();
        QStringList stored;
        for (const QJsonValue &link : links) stored.append(link.toObject().value(u"user_id"_s).toString());
        // Only missing links matter. If all wanted members are stored, the insert did succeed and
        // the row is kept; if none are, the row is deleted below.
        if (linkChanges(stored, memberIds).add.isEmpty()) co_return;
        co_await client->from(table).delete_().eq(u"id"_s, id).execute();
    } catch (const std::exception &e) {
        qCWarning(lcChoreTables) << "a row may stay without its members:" << table << id << e.what();
    }
}

} // namespace

// --- computations ----------------------------------------------------------------------------------

QHash<QString, PointSums> pointSumsFromRows(const QJsonArray &logRows, const QJsonArray &redemptionRows) {
    QHash<QString, PointSums> sums;
    // Counting by index lets the error name the bad row, such as logs[3]. A malformed row fails
    // the whole sum, since skipping it would give a wrong balance without notice.
    for (qsizetype i = 0; i < logRows.size(); ++i) {
        try {
            const JsonReader r(logRows.at(i).toObject());
            sums[r.string(u"completed_by"_s)].earned += r.int64(u"points"_s);
        } catch (const RecordFormatException &e) {
            throw e.nestedIn(u"logs[%1]"_s.arg(i));
        }
    }
    for (qsizetype i = 0; i < redemptionRows.size(); ++i) {
        try {
            const JsonReader r(redemptionRows.at(i).toObject());
            const QString status = r.string(u"status"_s);
            // Reserved and completed redemptions are summed apart, and another status adds
            // nothing. For one member, credits of 10 and 5 with a reserved 4 and a completed 3
            // give earned 15, reserved 4 and used 3.
            if (status == u"reserved"_s) {
                sums[r.string(u"user_id"_s)].reserved += r.int64(u"points"_s);
            } else if (status == u"completed"_s) {
                sums[r.string(u"user_id"_s)].used += r.int64(u"points"_s);
            }
        } catch (const RecordFormatException &e) {
            throw e.nestedIn(u"redemptions[%1]"_s.arg(i));
        }
    }
    return sums;
}

// Gives one row per requested member, in the order of memberIds, also for those without credits or
// redemptions. Sums of users who are not in the list are left out.
QJsonArray balanceRows(const QStringList &memberIds, const QHash<QString, PointSums> &sums) {
    QJsonArray rows;
    for (const QString &member : memberIds) {
        const PointSums s = sums.value(member);
        QJsonObject row;
        row.insert(u"user_id"_s, member);
        row.insert(u"total_earned"_s, s.earned);
        row.insert(u"reserved_points"_s, s.reserved);
        row.insert(u"used_points"_s, s.used);
        rows.append(row);
    }
    return rows;
}

// Returns the first id met a second time: a, b, a gives a. Without repeats the result is empty.
std::optional<QString> repeatedId(const QStringList &ids) {
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (seen.contains(id)) return id;
        seen.insert(id);
    }
    return std::nullopt;
}

// Works out the smallest change from the stored links to the wanted ones. With current a, b and
// wanted b, c, c it adds c once, removes a and leaves b untouched.
LinkChanges linkChanges(const QStringList &current, const QStringList &wanted) {
    LinkChanges changes;
    for (const QString &id : wanted) {
        if (!current.contains(id) && !changes.add.contains(id)) changes.add.append(id);
    }
    for (const QString &id : current) {
        if (!wanted.contains(id) && !changes.remove.contains(id)) changes.remove.append(id);
    }
    return changes;
}

// --- sequences -------------------------------------------------------------------------------------

QCoro::Task<QJsonArray> allRows(const PostgrestQuery &query, int pageSize) {
    QJsonArray out;
    // Until the counted total has come, or (uncounted) a page comes back empty: a short page alone
    // does not end it, since the backend's cap may lie below the page size.
    for (;;) {
        // Each round starts from a fresh copy, so the caller's query stays without a range. The
        // query needs an order that leaves no ties, or rows may move between pages.
        PostgrestQuery page = query;
        // The range includes both ends and starts at the number of rows received so far. With a
        // page size of 1000 and a backend cap of 500, the first request asks for 0 to 999 and gets
        // 500 rows, and the next asks for 500 to 1499.
        page.range(out.size(), out.size() + pageSize - 1);
        const PostgrestResponse answer = co_await page.execute();
        const QJsonArray rows = answer.data.toArray();
        for (const QJsonValue &row : rows) out.append(row);
        // An empty page ends the loop even below the counted total; otherwise rows deleted between
        // two pages would keep it running forever.
        if (rows.isEmpty() || (answer.count && out.size() >= *answer.count)) break;
    }
    co_return out;
}

QCoro::Task<void> createChore(SupabaseClient *client, QJsonObject choreRow, QStringList assigneeIds) {
    // The row must already carry its id: the links refer to it, and the upsert matches a repeated
    // attempt by it.
    const QString id = choreRow.value(u"id"_s).toString();
    // Keyed by the form's id: an attempt whose rows an earlier one stored stores nothing more.
    co_await client->from(kChoresTable).upsert(choreRow, u"id"_s, true).execute();
    // A chore for everyone is marked by its flag alone and gets no link rows.
    if (choreRow.value(u"assigned_to_all"_s).toBool() || assigneeIds.isEmpty()) co_return;
    // C++ does not allow co_await inside a catch handler, so the failure is kept here and the
    // clean-up runs after the block.
    std::exception_ptr failure;
    try {
        // Matched on the pair of chore and member, so a repeated attempt adds only the links that
        // are not there yet.
        co_await client->from(kChoreAssigneesTable)
            .upsert(linkRows(u"chore_id"_s, id, assigneeIds), u"chore_id,user_id"_s, true)
            .execute();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // This call logs its own errors, so the failure rethrown below is always that of the link
    // insert. It is rethrown even if the links prove to be stored; another attempt with the same
    // id then changes nothing.
    co_await removeUnlessLinked(client, kChoresTable, kChoreAssigneesTable, u"chore_id"_s, id, assigneeIds);
    std::rethrow_exception(failure);
}

QCoro::Task<void> completeChore(SupabaseClient *client, Chore chore, QStringList memberIds, int share,
                                QString completedAt) {
    // Checked before the first request, so a refused call leaves the chore untouched.
    if (repeatedId(memberIds)) throw Exception(u"a member is credited once per completion"_s);
    const QJsonValue first = memberIds.isEmpty() ? kNull : QJsonValue(memberIds.first());
    // The filter on pending makes this update the claim on the chore. If two members complete it
    // at the same time, only one update matches and gets the row back; the other gets an empty
    // list and writes no credits.
    const QJsonArray marked = co_await client->from(kChoresTable)
                                  .update(completionPatch(u"done"_s, completedAt, first))
                                  .eq(u"id"_s, chore.id())
                                  .eq(u"status"_s, u"pending"_s)
                                  .select(u"id"_s)
                                  .rows();
    if (marked.isEmpty()) throw Exception(u"Chore is no longer pending"_s);
    // Without members the chore is done with no completing member and no credits.
    if (memberIds.isEmpty()) co_return;
    std::exception_ptr failure;
    try {
        co_await writeCredits(client, chore, memberIds, share, completedAt);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The insert may have been stored with its answer lost: putting the chore back to pending
    // then would leave its credits paid, and the next completion would pay them again.
    std::optional<qsizetype> stored;
    try {
        stored = co_await creditsOf(client, chore.id(), completedAt);
    } catch (const std::exception &e) {
        qCWarning(lcChoreTables) << "a chore stays done until its credits are known:" << chore.id() << e.what();
    }
    // One insert carries all the credits, so they are stored together or not at all, and finding
    // any of them means that the completion succeeded.
    if (stored && *stored > 0) co_return;
    // Only a known count of zero allows the chore to go back to pending. If the count could not be
    // read, the chore stays done and the failure is thrown.
    if (stored) {
        try {
            // Only our own completion is taken back.
            co_await client->from(kChoresTable)
                .update(completionPatch(u"pending"_s, kNull, kNull))
                .eq(u"id"_s, chore.id())
                .eq(u"status"_s, u"done"_s)
                .eq(u"completed_at"_s, completedAt)
                .execute();
        } catch (const std::exception &e) {
            qCWarning(lcChoreTables) << "a chore stays done without its credits:" << chore.id() << e.what();
        }
    }
    std::rethrow_exception(failure);
}

// Matching on the time as well as the chore keeps credits of an earlier completion of the same
// chore out of the count.
QCoro::Task<qsizetype> creditsOf(SupabaseClient *client, QString choreId, QString completedAt) {
    const QJsonArray rows = co_await client->from(kLogsTable)
                                .select(u"id"_s)
                                .eq(u"chore_id"_s, choreId)
                                .eq(u"completed_at"_s, completedAt)
                                .rows();
    co_return rows.size();
}

// All members go into a single insert, which completeChore relies on when it judges a failed call
// by the credits it finds.
QCoro::Task<void> writeCredits(SupabaseClient *client, Chore chore, QStringList memberIds, int share,
                               QString completedAt) {
    co_await client->from(kLogsTable).insert(creditRows(chore, memberIds, share, completedAt)).execute();
}

QCoro::Task<void> undoCompletion(SupabaseClient *client, QString choreId, std::optional<QString> completedAt) {
    const auto row =
        co_await client->from(kChoresTable).select(u"id,status,completed_at"_s).eq(u"id"_s, choreId).maybeSingle();
    if (!row) throw Exception(u"Chore not found"_s);
    const QString status = row->value(u"status"_s).toString();
    if (status == u"skipped"_s) throw Exception(u"Chore was skipped, not completed"_s);
    // The completion the caller saw is already undone or has been replaced by a later one, so
    // there is nothing left to take back and the call ends as a success.
    if (completedAt && !isCompletionAt(*row, *completedAt)) co_return;
    // Credits go before the status. If the second request fails, the chore is still done at that
    // time and a repeated undo finishes the work; in the other order, a repeat would find it
    // pending, stop early and leave the credits paid.
    PostgrestQuery credits = client->from(kLogsTable).delete_().eq(u"chore_id"_s, choreId);
    // Without a time, every credit ever logged for this chore is removed.
    if (completedAt) credits.eq(u"completed_at"_s, *completedAt);
    co_await credits.execute();
    PostgrestQuery pending =
        client->from(kChoresTable).update(completionPatch(u"pending"_s, kNull, kNull)).eq(u"id"_s, choreId);
    // The conditions are repeated in the update because the chore may have changed since it was
    // read: a newer completion or a skip made meanwhile is left alone.
    if (completedAt) {
        pending.eq(u"status"_s, u"done"_s).eq(u"completed_at"_s, *completedAt);
    } else {
        pending.neq(u"status"_s, u"skipped"_s);
    }
    co_await pending.execute();
}

// Compares moments and not text, since the backend may write the same time in another form than
// the one sent. A missing or unreadable time on either side counts as no match.
bool isCompletionAt(const QJsonObject &choreRow, const QString &completedAt) {
    if (choreRow.value(u"status"_s).toString() != u"done"_s) return false;
    const auto stored = Timestamp::tryParse(choreRow.value(u"completed_at"_s).toString());
    const auto wanted = Timestamp::tryParse(completedAt);
    return stored && wanted && (*stored <=> *wanted) == 0;
}

QCoro::Task<void> redeemReward(SupabaseClient *client, QString id, QString rewardId, QString memberId,
                               std::optional<QString> ownMemberId, QString requestedAt) {
    const auto reward = co_await client->from(kRewardsTable).select(u"*"_s).eq(u"id"_s, rewardId).maybeSingle();
    if (!reward) throw Exception(u"Reward not found"_s);
    const JsonReader r(*reward);
    if (!r.boolean(u"is_active"_s, true)) throw Exception(u"Reward is no longer offered"_s);
    // An empty ownMemberId differs from every member id, so a caller without a member of their own
    // is refused too.
    if (ownMemberId != memberId) throw Exception(u"a reward is redeemed for the caller's own member"_s);
    const QString groupId = r.string(u"group_id"_s);
    const qint64 price = r.int64(u"points"_s);
    const PointSums before = co_await memberSums(client, groupId, memberId);
    // A balance equal to the price is enough.
    if (before.available() < price) throw Exception(u"Not enough points"_s);
    co_await client->from(kRedemptionsTable).insert(redemptionRow(id, *reward, memberId, requestedAt)).execute();
    // Another purchase may have passed the same check meanwhile: whoever finds the balance
    // overspent after writing takes its own purchase back.
    const PointSums after = co_await memberSums(client, groupId, memberId);
    // With 10 points and two purchases of 8 at the same time, both pass the first check. A
    // purchase that reads the sums after both are stored finds 16 spent out of 10 and goes on to
    // cancel itself.
    if (after.available() >= 0) co_return;
    // Cancels only while the redemption is still reserved, so one that was moved on meanwhile
    // keeps its status. The exception below is thrown in either case.
    co_await client->from(kRedemptionsTable)
        .update(cancelPatch(requestedAt))
        .eq(u"id"_s, id)
        .eq(u"status"_s, u"reserved"_s)
        .execute();
    throw Exception(u"Not enough points"_s);
}

QCoro::Task<void> saveSchedule(SupabaseClient *client, QJsonObject scheduleRow, QStringList assigneeIds, bool create) {
    const QString id = scheduleRow.value(u"id"_s).toString();
    const bool toAll = scheduleRow.value(u"assigned_to_all"_s).toBool();
    // Stays empty for a schedule assigned to all, so an update to that setting removes all links
    // stored before.
    QStringList wanted;
    if (!toAll) {
        for (const QString &member : assigneeIds) {
            if (!wanted.contains(member)) wanted.append(member);
        }
    }
    // Creating follows the same steps as createChore: keyed upserts first, then removal of the row
    // if its links are not there.
    if (create) {
        co_await client->from(kSchedulesTable).upsert(scheduleRow, u"id"_s, true).execute();
        if (wanted.isEmpty()) co_return;
        std::exception_ptr failure;
        try {
            co_await client->from(kScheduleLinksTable)
                .upsert(linkRows(u"schedule_id"_s, id, wanted), u"schedule_id,user_id"_s, true)
                .execute();
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        co_await removeUnlessLinked(client, kSchedulesTable, kScheduleLinksTable, u"schedule_id"_s, id, wanted);
        std::rethrow_exception(failure);
    }
    // The id picks the row in the filter and is not itself part of the change.
    QJsonObject patch = scheduleRow;
    patch.remove(u"id"_s);
    const QJsonArray updated =
        co_await client->from(kSchedulesTable).update(patch).eq(u"id"_s, id).select(u"id"_s).rows();
    if (updated.isEmpty()) co_return; // no such schedule: the read-back reports it
    const QJsonArray links =
        co_await client->from(kScheduleLinksTable).select(u"user_id"_s).eq(u"schedule_id"_s, id).rows();
    QStringList current;
    for (const QJsonValue &link : links) current.append(link.toObject().value(u"user_id"_s).toString());
    // Comparing with the stored links makes an update repeatable: after a failure halfway, the
    // next attempt works out what is still left to do.
    const LinkChanges changes = linkChanges(current, wanted);
    // Additions come before removals, so a failure in between leaves the schedule with too many
    // members for a while and never with none when some are wanted.
    if (!changes.add.isEmpty()) {
        co_await client->from(kScheduleLinksTable).insert(linkRows(u"schedule_id"_s, id, changes.add)).execute();
    }
    if (!changes.remove.isEmpty()) {
        co_await client->from(kScheduleLinksTable)
            .delete_()
            .eq(u"schedule_id"_s, id)
            .inList(u"user_id"_s, changes.remove)
            .execute();
    }
}

QCoro::Task<QJsonArray> pointBalances(SupabaseClient *client, QString groupId, QStringList memberIds) {
    if (memberIds.isEmpty()) co_return QJsonArray();
    // For one member the filter on the backend spares reading the rows of the whole group.
    if (memberIds.size() == 1) {
        const PointSums one = co_await memberSums(client, groupId, memberIds.first());
        QHash<QString, PointSums> sums;
        sums.insert(memberIds.first(), one);
        co_return balanceRows(memberIds, sums);
    }
    // For several members the whole group is read once, so the requests grow with the number of
    // rows and not with the number of members. balanceRows then picks out those asked for.
    PostgrestQuery logs = client->from(kLogsTable)
                              .select(u"completed_by,points"_s, PostgrestCount::exact)
                              .eq(u"group_id"_s, groupId)
                              .order(u"id"_s);
    const QJsonArray logRows = co_await allRows(logs);
    PostgrestQuery redemptions = client->from(kRedemptionsTable)
                                     .select(u"user_id,points,status"_s, PostgrestCount::exact)
                                     .eq(u"group_id"_s, groupId)
                                     .inList(u"status"_s, spendingStatuses())
                                     .order(u"id"_s);
    const QJsonArray redemptionRows = co_await allRows(redemptions);
    co_return balanceRows(memberIds, pointSumsFromRows(logRows, redemptionRows));
}

// Both ends of the period are included. Credits of one completion share the same completed_at, so
// the id is needed as a second order to keep such rows in a fixed place from page to page.
QCoro::Task<QJsonArray> statsRows(SupabaseClient *client, QString groupId, QString start, QString end) {
    PostgrestQuery logs = client->from(kLogsTable)
                              .select(u"id,completed_by,category_name,points,completed_at"_s, PostgrestCount::exact)
                              .eq(u"group_id"_s, groupId)
                              .gte(u"completed_at"_s, start)
                              .lte(u"completed_at"_s, end)
                              .order(u"completed_at"_s)
                              .order(u"id"_s);
    co_return co_await allRows(logs);
}

} // namespace kivelo::chore_tables
