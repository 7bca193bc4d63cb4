/*
 * Reads and writes a household's chores with their credits, categories, schedules, templates and
 * reward exchanges, as Supabase table queries and server function calls. List reads apply a filter
 * and order to a described table and parse the rows into model objects. Writes spanning several
 * tables build their JSON body in a plain function, then pass OptionalRpc both a server function
 * and matching table calls. Writes that may be repeated are keyed by an id or completion time
 * fixed before the first attempt, and countedWrite pairs some of them with a check of what is
 * stored. The last completion time handed out is shared across the process.
 */
#include "data/chore_data_source.h"
#include "data/listed_rows.h"

#include "data/chore_table_calls.h"
#include "data/counted_write.h"
#include "data/create_once.h"
#include "data/json_values.h"
#include "data/optional_rpc.h"
#include "data/table_access.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The debug lines of a completion go to this category, so Qt's logging rules can switch them on or
// off without touching other output.
Q_LOGGING_CATEGORY(lcChores, "kivelo.data.chores")

const QString kLogSelect = u"*, completed_by_user:users!chore_completion_logs_completed_by_fkey(*)"_s;
// The nested embed brings each assignee link together with its user, so one request is enough to
// show a schedule with its category and people.
const QString kScheduleSelect =
    u"*, category:chore_categories(*), assignees:chore_schedule_assignees(*, user:users(*))"_s;
const QString kPresetSelect = u"*, category:chore_categories(*)"_s;
// The constraint name after the exclamation mark tells PostgREST which foreign key to follow to
// the users table. It has to match the constraint in the database, or the whole select is refused.
const QString kRewardListSelect = u"*, created_by_user:users!chore_rewards_created_by_fkey(*)"_s;
const QString kRedemptionSelect =
    u"*, user:users!chore_reward_redemptions_user_id_fkey(*), reward:chore_rewards(*)"_s;

// Each constant binds a table name to the columns and embeds its reads ask for. They are built in
// the order written here, so the select strings have to stay above them. The chore select comes
// from a function instead, which also serves code outside this namespace.
const TableAccess kChoreRows(u"chores"_s, ChoreDataSource::choreSelect());
const TableAccess kChoreCategoryRows(u"chore_categories"_s);
const TableAccess kChoreLogRows(u"chore_completion_logs"_s, kLogSelect);
const TableAccess kChoreScheduleRows(u"chore_schedules"_s, kScheduleSelect);
const TableAccess kChorePresetRows(u"chore_presets"_s, kPresetSelect);
const TableAccess kChoreRewardRows(u"chore_rewards"_s, kRewardListSelect);
const TableAccess kChoreRedemptionRows(u"chore_reward_redemptions"_s, kRedemptionSelect);
// The embed follows the avatar_id column to the row it refers to and returns it under the key
// avatar.
const TableAccess kChoreMemberRows(u"users"_s, u"*, avatar:avatar_id (*)"_s);

// Stands in for the category name of a credit that has none. It is spelled like the last preset
// category, so in the statistics both fall under the same key.
const QString kOther = u"その他"_s;

// Writes an explicit JSON null and not a missing key. In a patch the two differ: a null clears the
// column, while a key left out keeps the stored value.
QJsonValue orNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
// Tests for presence and not for a non-zero number, so an hour of 0 (midnight) is sent as 0 and
// only an absent hour becomes null.
QJsonValue orNull(const std::optional<int> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The date part of a date-time as the backend's date columns take it ("2025-01-06").
QString dayText(const Timestamp &t) { return t.date().toString(Qt::ISODate); }

// An empty list gives an empty array, not null, so a schedule without weekly days replaces earlier
// days with none.
QJsonArray intArray(const QList<int> &values) {
    QJsonArray out;
    for (int v : values) {
        out.append(v);
    }
    return out;
}

// Request bodies are built outside the coroutines: the compiler mishandles brace-initialiser lists
// inside coroutine bodies.
QJsonObject createChoreArguments(const QString &id, const QString &groupId, const std::optional<QString> &memberId,
                                 const NewChore &input) {
    QJsonObject row;
    row.insert(u"id"_s, id);
    row.insert(u"group_id"_s, groupId);
    // A chore made through this path belongs to no schedule; the null says so explicitly.
    row.insert(u"schedule_id"_s, QJsonValue(QJsonValue::Null));
    row.insert(u"title"_s, input.title);
    row.insert(u"description"_s, orNull(input.description));
    row.insert(u"points"_s, input.points);
    row.insert(u"due_date"_s, dayText(input.dueDate));
    row.insert(u"scheduled_hour"_s, orNull(input.scheduledHour));
    row.insert(u"scheduled_minute"_s, orNull(input.scheduledMinute));
    row.insert(u"category_id"_s, orNull(input.categoryId));
    // New chores start as pending, the one state skipChore will move a chore on from.
    row.insert(u"status"_s, u"pending"_s);
    row.insert(u"assigned_to_all"_s, input.assignedToAll);
    row.insert(u"created_by"_s, orNull(memberId));
    QJsonObject args;
    args.insert(u"_chore"_s, row);
    // A chore for everybody carries no assignee links. Ids still held by the form are dropped
    // here, so the flag and the links in these arguments can't contradict each other.
    args.insert(u"_assignee_ids"_s, input.assignedToAll ? QJsonArray() : textArray(input.assigneeIds));
    return args;
}

// The completion time is passed on as text and never reformatted, because the same text is later
// used to find out whether this completion is the one stored.
QJsonObject completeArguments(const QString &choreId, const QStringList &memberIds, bool collaborative,
                              const QString &completedAt, int share) {
    QJsonObject o;
    o.insert(u"_chore_id"_s, choreId);
    o.insert(u"_member_ids"_s, textArray(memberIds));
    o.insert(u"_collaborative"_s, collaborative);
    o.insert(u"_completed_at"_s, completedAt);
    o.insert(u"_points_per_person"_s, share);
    return o;
}

QJsonObject choreIdArgument(const QString &choreId) {
    QJsonObject o;
    o.insert(u"_chore_id"_s, choreId);
    return o;
}

QJsonObject statusPatch(const QString &status) {
    QJsonObject o;
    o.insert(u"status"_s, status);
    return o;
}

// Without a list the key is left out altogether, whereas an empty list is sent as an empty array.
// pointBalanceRows passes a list each time, so a household without members asks about nobody and
// not about an unnamed selection.
QJsonObject balanceArguments(const QString &groupId, const std::optional<QStringList> &memberIds) {
    QJsonObject o;
    o.insert(u"_group_id"_s, groupId);
    if (memberIds) {
        o.insert(u"_member_ids"_s, textArray(*memberIds));
    }
    return o;
}

QJsonObject statsArguments(const QString &groupId, const Timestamp &start, const Timestamp &end) {
    QJsonObject o;
    o.insert(u"_group_id"_s, groupId);
    o.insert(u"_start"_s, start.toIso8601());
    o.insert(u"_end"_s, end.toIso8601());
    return o;
}

QStringList oneMember(const QString &memberId) { return QStringList(memberId); }

// The id is drawn anew on each call, so the rows of two calls share no ids. The points start at 10
// for each preset, and is_preset sets these rows apart from those of newCategoryRow.
QJsonObject presetCategoryRow(const QString &groupId, const QString &name, const QString &icon, const QString &color,
                              int sortOrder) {
    QJsonObject o;
    o.insert(u"id"_s, Uuid::v4());
    o.insert(u"group_id"_s, groupId);
    o.insert(u"name"_s, name);
    o.insert(u"icon"_s, icon);
    o.insert(u"color"_s, color);
    o.insert(u"default_points"_s, 10);
    o.insert(u"sort_order"_s, sortOrder);
    o.insert(u"is_preset"_s, true);
    return o;
}

QJsonArray presetCategoryRows(const QString &groupId) {
    QJsonArray rows;
    rows.append(presetCategoryRow(groupId, u"料理"_s, u"cooking"_s, u"#FF9800"_s, 1));
    rows.append(presetCategoryRow(groupId, u"買い物"_s, u"shopping"_s, u"#E91E63"_s, 2));
    rows.append(presetCategoryRow(groupId, u"洗濯"_s, u"laundry"_s, u"#2196F3"_s, 3));
    rows.append(presetCategoryRow(groupId, u"掃除"_s, u"cleaning"_s, u"#4CAF50"_s, 4));
    rows.append(presetCategoryRow(groupId, u"育児"_s, u"childcare"_s, u"#9C27B0"_s, 5));
    rows.append(presetCategoryRow(groupId, u"教育"_s, u"education"_s, u"#3F51B5"_s, 6));
    rows.append(presetCategoryRow(groupId, u"ペット"_s, u"pet"_s, u"#FF5722"_s, 7));
    rows.append(presetCategoryRow(groupId, u"ゴミ出し"_s, u"garbage"_s, u"#795548"_s, 8));
    // The jump from 8 to 99 keeps the catch-all category behind the other presets and leaves room
    // for more presets before it.
    rows.append(presetCategoryRow(groupId, u"その他"_s, u"other"_s, u"#607D8B"_s, 99));
    return rows;
}

// Describes a category made by a member: no icon, and not a preset.
QJsonObject newCategoryRow(const QString &id, const QString &groupId, const QString &color, int defaultPoints,
                           const QString &name) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"name"_s, name);
    o.insert(u"icon"_s, QJsonValue(QJsonValue::Null));
    o.insert(u"color"_s, color);
    o.insert(u"default_points"_s, defaultPoints);
    // fetchChoreCategories sorts by this number ascending, so a member's own category at 0 is
    // listed before the presets, which run from 1 to 8 and then 99.
    o.insert(u"sort_order"_s, 0);
    o.insert(u"is_preset"_s, false);
    return o;
}

// Holds just the three columns the form edits. Icon, sort order and the preset mark are absent, so
// editing a preset category keeps its place and its icon.
QJsonObject categoryPatch(const QString &color, int defaultPoints, const QString &name) {
    QJsonObject o;
    o.insert(u"name"_s, name);
    o.insert(u"color"_s, color);
    o.insert(u"default_points"_s, defaultPoints);
    return o;
}

// One builder for both uses, with the create flag choosing the columns. Columns under create get
// their starting values once; they are missing from an update, so saving the form can't reset a
// description, a rotation position or the creator. The group is also left out then, which keeps a
// schedule in its household.
QJsonObject scheduleArguments(const QString &id, const std::optional<QString> &groupId,
                              const std::optional<QString> &memberId, const ChoreScheduleInput &input, bool create) {
    QJsonObject row;
    row.insert(u"id"_s, id);
    if (create) {
        row.insert(u"group_id"_s, orNull(groupId));
    }
    row.insert(u"title"_s, input.title);
    if (create) {
        row.insert(u"description"_s, QJsonValue(QJsonValue::Null));
    }
    row.insert(u"points"_s, input.points);
    // The form sends the whole schedule: an absent category or time is one the user cleared.
    row.insert(u"category_id"_s, orNull(input.categoryId));
    row.insert(u"recurrence_type"_s, toWire(input.recurrenceType));
    if (create) {
        // The interval is fixed at 1 on creation, since the input used here brings no interval of
        // its own into the row.
        row.insert(u"recurrence_interval"_s, 1);
    }
    row.insert(u"weekly_days"_s, intArray(input.weeklyDays));
    row.insert(u"monthly_days"_s, intArray(input.monthlyDays));
    row.insert(u"scheduled_hour"_s, orNull(input.scheduledHour));
    row.insert(u"scheduled_minute"_s, orNull(input.scheduledMinute));
    row.insert(u"assigned_to_all"_s, input.assignedToAll);
    if (create) {
        // Rotation starts switched off, with an empty order and index 0, so the three columns
        // agree with each other from the first row on.
        row.insert(u"rotate_assignees"_s, false);
        row.insert(u"rotation_order"_s, QJsonArray());
        row.insert(u"current_rotation_index"_s, 0);
        row.insert(u"notification_enabled"_s, true);
        // A new schedule starts active whatever the input says; input.isActive counts for updates
        // only.
        row.insert(u"is_active"_s, true);
        row.insert(u"created_by"_s, orNull(memberId));
    } else {
        row.insert(u"is_active"_s, input.isActive);
    }
    QJsonObject args;
    args.insert(u"_schedule"_s, row);
    args.insert(u"_assignee_ids"_s, input.assignedToAll ? QJsonArray() : textArray(input.assigneeIds));
    // Besides telling the server function which case applies, this flag is read back by
    // saveSchedule to steer the table calls.
    args.insert(u"_create"_s, create);
    return args;
}

// A template keeps its default hour and minute separately, and each may be null on its own.
// presetPatch sends the same fields except the id and the group, which stay as they were created.
QJsonObject presetRow(const QString &id, const QString &groupId, const ChorePresetInput &input) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"title"_s, input.title);
    o.insert(u"description"_s, orNull(input.description));
    o.insert(u"points"_s, input.points);
    o.insert(u"category_id"_s, orNull(input.categoryId));
    o.insert(u"default_hour"_s, orNull(input.defaultHour));
    o.insert(u"default_minute"_s, orNull(input.defaultMinute));
    return o;
}

// The whole template as the form holds it: a field left empty is one the user cleared.
QJsonObject presetPatch(const ChorePresetInput &input) {
    QJsonObject o;
    o.insert(u"title"_s, input.title);
    o.insert(u"points"_s, input.points);
    o.insert(u"description"_s, orNull(input.description));
    o.insert(u"category_id"_s, orNull(input.categoryId));
    o.insert(u"default_hour"_s, orNull(input.defaultHour));
    o.insert(u"default_minute"_s, orNull(input.defaultMinute));
    return o;
}

// The reward has to start active, because fetchChoreRewards lists active ones only. The creator
// may be null when no user id is stored in the preferences, while the group is required by the
// caller.
QJsonObject rewardRow(const QString &id, const QString &groupId, const std::optional<QString> &memberId,
                      const QString &title, int points, const std::optional<QString> &description) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"title"_s, title);
    o.insert(u"description"_s, orNull(description));
    o.insert(u"points"_s, points);
    o.insert(u"icon"_s, QJsonValue(QJsonValue::Null));
    o.insert(u"image_id"_s, QJsonValue(QJsonValue::Null));
    o.insert(u"sort_order"_s, 0);
    o.insert(u"is_active"_s, true);
    o.insert(u"created_by"_s, orNull(memberId));
    return o;
}

// Leaves icon, image, sort order and the active flag out, so an edit doesn't move a reward or
// bring a removed one back.
QJsonObject rewardPatch(const QString &title, int points, const std::optional<QString> &description) {
    QJsonObject o;
    o.insert(u"title"_s, title);
    o.insert(u"points"_s, points);
    o.insert(u"description"_s, orNull(description));
    return o;
}

QJsonObject inactivePatch() {
    QJsonObject o;
    o.insert(u"is_active"_s, false);
    return o;
}

// The request time is taken here, once for each call. createRewardRedemption therefore builds
// these arguments before its first attempt and reads the time back from them, so the server
// function and the table calls store the same moment.
QJsonObject redeemArguments(const QString &id, const QString &rewardId, const QString &memberId) {
    QJsonObject o;
    o.insert(u"_id"_s, id);
    o.insert(u"_reward_id"_s, rewardId);
    o.insert(u"_user_id"_s, memberId);
    o.insert(u"_requested_at"_s, Timestamp::now().toIso8601());
    return o;
}

// The caller names the time column, so one patch serves both endings of a redemption: cancelled
// with cancelled_at, or completed with completed_at. The status and its time go into the row in
// one update.
QJsonObject redemptionPatch(const QString &status, const QString &timeColumn) {
    QJsonObject o;
    o.insert(u"status"_s, status);
    o.insert(timeColumn, Timestamp::now().toIso8601());
    return o;
}

QList<Chore> choresFrom(const QJsonArray &rows) { return JsonReader::rows(rows, &Chore::fromJson); }

// The household's chores narrowed by `narrow`, mapped where the answer is parsed: a long list is
// read into chores off the window's thread.
QCoro::Task<QList<Chore>> householdChores(const PreferencesService &preferences, SupabaseClient *own,
                                          const NarrowQuery &narrow) {
    // This is not a coroutine: it hands the inner task straight to the caller. The callers keep
    // the filter in a named local of their own coroutine and await the task there, so the
    // reference stays valid until the read has ended.
    return householdRowsAs(preferences, own, kChoreRows, narrow, &choresFrom);
}

// The household's live members in order of joining.
void liveMembersByJoining(PostgrestQuery &query) {
    // Filtering on deleted_at drops members marked as deleted while their rows remain in the
    // table. Both the member list and the list of all balances use this, so they show the same
    // people in the same order.
    query.isNull(u"deleted_at"_s).order(u"created_at"_s, SortOrder::ascending, NullsOrder::last);
}

// An order of a list, empty values last.
NarrowQuery orderedBy(const QString &column, SortOrder direction = SortOrder::ascending) {
    // Column and direction are captured by value because the returned function outlives this call
    // and runs later, when the query is put together.
    return [column, direction](PostgrestQuery &query) { query.order(column, direction, NullsOrder::last); };
}

qint64 int64At(const QJsonObject &row, const QString &key) { return JsonReader(row).int64(key); }

// The three sums of each member given, in that order.
QCoro::Task<QJsonArray> pointBalanceRows(SupabaseClient *client, const QString &groupId, const QStringList &memberIds) {
    // The group id and the list arrive as references into the caller's coroutine frame, and both
    // callers await this task at once, which keeps them alive. The arguments are a local here for
    // the same reason: the lambdas below capture by reference and are used while this coroutine is
    // suspended.
    const QJsonObject args = balanceArguments(groupId, memberIds);
    co_return co_await OptionalRpc::call<QJsonArray>(
        client, u"chore_point_balances"_s, [&] { return client->rpc(u"chore_point_balances"_s, args).rows(); },
        [&] { return chore_tables::pointBalances(client, groupId, memberIds); });
}

// The schedule row and its member links, as one function call or as table calls.
QCoro::Task<void> saveSchedule(SupabaseClient *client, const QJsonObject &args) {
    // The table calls need the row, the links and the flag separately. They are taken out of the
    // arguments already built and not passed in beside them, so both ways of saving work from the
    // same values.
    const QJsonObject row = args.value(u"_schedule"_s).toObject();
    const QStringList assigneeIds = JsonReader(args).stringList(u"_assignee_ids"_s);
    const bool create = args.value(u"_create"_s).toBool();
    co_await OptionalRpc::call<void>(
        client, u"save_chore_schedule"_s, [&] { return client->rpc(u"save_chore_schedule"_s, args).execute(); },
        [&] { return chore_tables::saveSchedule(client, row, assigneeIds, create); });
}

// Without a completion time the key is left out, and the undo concerns whatever completion the
// chore holds.
QJsonObject undoArguments(const QString &choreId, const std::optional<QString> &completedAt) {
    QJsonObject o = choreIdArgument(choreId);
    if (completedAt) o.insert(u"_completed_at"_s, *completedAt);
    return o;
}

// The parameters are taken by value, so they live in this coroutine's own frame and each attempt
// works on its own copies. The chore is read after the write, since its status and completion
// fields have just changed, and a chore missing at that point is reported as a failure.
QCoro::Task<Chore> undoThenRead(SupabaseClient *client, QString id, QJsonObject args,
                                std::optional<QString> completedAt) {
    co_await OptionalRpc::call<void>(
        client, u"undo_chore_completion"_s, [&] { return client->rpc(u"undo_chore_completion"_s, args).execute(); },
        [&] { return chore_tables::undoCompletion(client, id, completedAt); });
    const auto chore = co_await kChoreRows.readBackAs<Chore>(client, id);
    if (!chore) throw Exception(u"Failed to fetch updated chore"_s);
    co_return *chore;
}

// The chore when the completion an undo takes back is gone from it (without a time: when the
// chore is pending), else none.
QCoro::Task<std::optional<Chore>> undoneChore(SupabaseClient *client, QString id, std::optional<QString> completedAt) {
    // Only the columns the test needs are fetched; the full chore with its embeds is read below
    // once the undo proves to have taken effect.
    const QJsonObject row =
        co_await client->from(kChoreRows.name()).select(u"id,status,completed_at"_s).eq(u"id"_s, id).single();
    // Suppose the member undoes the completion of 10:00. If the chore is pending, or was completed
    // again at 11:00, no completion of 10:00 is found, so this undo is finished and the one of
    // 11:00 stays. Without a time the two can't be told apart, and only a pending chore counts as
    // undone.
    const bool undone = completedAt ? !chore_tables::isCompletionAt(row, *completedAt)
                                    : row.value(u"status"_s).toString() == u"pending"_s;
    if (!undone) co_return std::nullopt;
    co_return co_await kChoreRows.readBackAs<Chore>(client, id);
}

// The returned true exists so that this write and completionStored give countedWrite the same type
// of result. A refusal or failure leaves as an exception, not as false.
QCoro::Task<bool> completeOnce(SupabaseClient *client, QJsonObject args, Chore chore, QStringList memberIds, int share,
                               QString completedAt) {
    co_await OptionalRpc::call<void>(
        client, u"complete_chore"_s, [&] { return client->rpc(u"complete_chore"_s, args).execute(); },
        [&] { return chore_tables::completeChore(client, chore, memberIds, share, completedAt); });
    co_return true;
}

// Whether the completion at `completedAt` is stored: the chore done at that time with its
// credits. A chore done at that time without any (a backend without our functions, whose credit
// insert failed after the chore was marked) gets them now, once: they are read before written.
QCoro::Task<std::optional<bool>> completionStored(SupabaseClient *client, Chore chore, QStringList memberIds,
                                                  int share, QString completedAt) {
    const QJsonObject row = co_await client->from(kChoreRows.name())
                                .select(u"id,status,completed_at"_s)
                                .eq(u"id"_s, chore.id())
                                .single();
    // A chore still pending, or done at another time by somebody else, isn't this completion. The
    // empty answer keeps the caller from taking another person's completion for its own.
    if (!chore_tables::isCompletionAt(row, completedAt)) co_return std::nullopt;
    // A completion without members never had credits, so their absence says nothing and is left
    // alone. With members, only a count of 0 leads to a write; once the credits are there, running
    // this check again adds none.
    if (!memberIds.isEmpty() && co_await chore_tables::creditsOf(client, chore.id(), completedAt) == 0) {
        co_await chore_tables::writeCredits(client, chore, memberIds, share, completedAt);
    }
    co_return true;
}

QCoro::Task<ChoreRewardRedemption> redeemThenRead(SupabaseClient *client, QJsonObject args, QString id,
                                                  QString rewardId, QString memberId,
                                                  std::optional<QString> ownMemberId, QString requestedAt) {
    // The server arguments carry no acting member, so the table calls receive ownMemberId
    // separately from memberId, the one whose points are spent. The two may be different people.
    co_await OptionalRpc::call<void>(
        client, u"redeem_chore_reward"_s, [&] { return client->rpc(u"redeem_chore_reward"_s, args).execute(); },
        [&] { return chore_tables::redeemReward(client, id, rewardId, memberId, ownMemberId, requestedAt); });
    // Reads the stored row back by id to pick up the embedded user and reward, which the arguments
    // don't contain.
    co_return ChoreRewardRedemption::fromJson(co_await kChoreRedemptionRows.fetchById(client, id));
}

// The exchange stored under `id`, if it stands: a purchase that took itself back (another raced
// past the same balance check) is stored cancelled, and is no exchange made.
QCoro::Task<std::optional<ChoreRewardRedemption>> standingRedemption(SupabaseClient *client, QString id) {
    std::optional<ChoreRewardRedemption> stored =
        co_await kChoreRedemptionRows.readBackAs<ChoreRewardRedemption>(client, id);
    // A reserved or completed redemption is returned as it is; a cancelled one gives the same
    // answer as no row at all.
    if (stored && stored->status() == RedemptionStatus::cancelled) co_return std::nullopt;
    co_return stored;
}

} // namespace

ChoreDataSource::ChoreDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

// The client is looked up at each call and not once in the constructor. The methods here go
// through this, or hand the pointer to helpers, and don't use the stored pointer directly.
SupabaseClient *ChoreDataSource::client() const { return dataSourceClient(_client); }

// The string is a local static, created on first use. The table constants above call this while
// the program's globals are still being set up, when a namespace-level string defined elsewhere
// might not exist yet.
const QString &ChoreDataSource::choreSelect() {
    static const QString select =
        u"*, category:chore_categories(*), completed_by_user:users!chores_completed_by_fkey(*), "
        u"assignees:chore_assignees(*, user:users(*))"_s;
    return select;
}

QString ChoreDataSource::newCompletionTime() {
    // Each completion's time keys it (what an attempt finds stored is its own completion only when
    // the time is): two completions started in the same millisecond still get different times.
    static QMutex mutex;
    // Holds the latest time handed out in this process, shared by all data sources. It may be read
    // and written only under the mutex.
    static Timestamp last;
    // The lock covers both the comparison and the assignment. Otherwise two threads could read the
    // same last value and return the same key.
    const QMutexLocker lock(&mutex);
    Timestamp next = Timestamp::now();
    // If the clock and the last time both read 12:00:00.000, the result is 12:00:00.000001, and a
    // third call in that millisecond gives .000002. A clock set back is caught by the same
    // comparison, so the times keep rising until it catches up. The null test lets the first call
    // through.
    if (!last.isNull() && next <= last) next = last.addMicroseconds(1);
    last = next;
    return next.toIso8601();
}

// Splits the points only when several members did the chore together. Three members who each did a
// 10 point chore on their own get 10 each. With no member or one member the full points come back,
// so the division below never meets a count of 0.
int ChoreDataSource::pointsPerPerson(int points, qsizetype memberCount, bool collaborative) {
    if (collaborative && memberCount > 1) {
        // Rounded down, also for negative points (a penalty), as the backend does.
        const qsizetype q = points / memberCount;
        // C++ division rounds toward zero, so a negative result with a remainder needs one step
        // down. 10 points for three members give 3 each, and the remaining point goes to nobody.
        // -10 gives -3 with remainder -1 and becomes -4 each. -9 divides evenly and stays at -3.
        return static_cast<int>((points % memberCount != 0 && points < 0) ? q - 1 : q);
    }
    return points;
}

// Folds the grouped rows into sums per member, per category and overall. A row of member A with 30
// points and 3 completions in one category, and one with 5 points, 1 completion and no category,
// give A 35 points and 4 completions, the first category 30, the fallback category 5, and totals
// of 35 and 4.
ChoreStats ChoreDataSource::statsFromRows(const QJsonArray &rows) {
    ChoreStats::Fields f;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Checked before the try block because there is no field to name yet: the error itself
        // carries the index of the row that isn't an object.
        if (!rows.at(i).isObject()) {
            throw RecordFormatException(u"[%1]"_s.arg(i), JsonReader::mismatch("object", rows.at(i)));
        }
        const JsonReader r(rows.at(i).toObject());
        try {
            const qint64 points = r.int64(u"points"_s);
            // A row without a completions count stands for a single credit and counts as 1.
            const qint64 count = r.int64(u"completions"_s, 1);
            const QString member = r.string(u"completed_by"_s);
            const QString category = r.stringOrNull(u"category_name"_s).value_or(kOther);
            f.pointsByUser.add(member, points);
            f.countByUser.add(member, count);
            f.pointsByCategory.add(category, points);
            f.countByCategory.add(category, count);
            f.totalPoints += points;
            f.totalCompleted += count;
        } catch (const RecordFormatException &e) {
            // A field error knows only its key. Adding the index, for example [2] for the third
            // row, shows which row of the answer was malformed.
            throw e.nestedIn(u"[%1]"_s.arg(i));
        }
    }
    return ChoreStats(std::move(f));
}

// --- chores ---------------------------------------------------------------------------------------

QCoro::Task<QList<Chore>> ChoreDataSource::fetchPendingChores() {
    // There is no lower limit on the due date, so overdue chores come first, before those of today
    // and later; chores without a due date come last.
    const NarrowQuery narrow = [](PostgrestQuery &query) {
        query.eq(u"status"_s, u"pending"_s).order(u"due_date"_s, SortOrder::ascending, NullsOrder::last);
    };
    co_return co_await householdChores(_preferences, _client, narrow);
}

QCoro::Task<QList<Chore>> ChoreDataSource::fetchChoresByDate(Timestamp date) {
    // Only the day is compared, so the time of day in the argument doesn't matter. It is turned
    // into text up front and captured by value for the filter.
    const QString day = dayText(date);
    const NarrowQuery narrow = [day](PostgrestQuery &query) {
        query.eq(u"due_date"_s, day)
            .neq(u"status"_s, u"skipped"_s)
            .order(u"scheduled_hour"_s, SortOrder::ascending, NullsOrder::last);
    };
    co_return co_await householdChores(_preferences, _client, narrow);
}

QCoro::Task<QList<Chore>> ChoreDataSource::fetchChoresByDateRange(Timestamp start, Timestamp end) {
    const QString first = dayText(start);
    const QString last = dayText(end);
    // Both ends belong to the range, so 2025-01-06 to 2025-01-12 covers seven days, and an end
    // given as midnight still includes that whole last day. Completed chores are listed, skipped
    // ones aren't, and within a day those without an hour follow the timed ones.
    const NarrowQuery narrow = [first, last](PostgrestQuery &query) {
        query.gte(u"due_date"_s, first)
            .lte(u"due_date"_s, last)
            .neq(u"status"_s, u"skipped"_s)
            .order(u"due_date"_s, SortOrder::ascending, NullsOrder::last)
            .order(u"scheduled_hour"_s, SortOrder::ascending, NullsOrder::last);
    };
    co_return co_await householdChores(_preferences, _client, narrow);
}

QCoro::Task<Chore> ChoreDataSource::createChore(NewChore input) {
    // A copy lives in the coroutine frame, so the method can continue after each suspension even
    // when the object it was called on is gone. The other methods that load the group id
    // themselves do the same.
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto memberId = co_await self._preferences.loadUserId();
    if (!groupId) throw Exception(u"Group ID not found"_s);
    // An input without an id gets a fresh one, so each such call makes a new chore; repeating a
    // creation without doubling it depends on the form sending its id again.
    const QString id = input.id.isEmpty() ? Uuid::v4() : input.id;
    SupabaseClient *client = self.client();
    // The row and its assignees in one transaction: a failure leaves no chore without its
    // assignees. The id is the form's, the same for every attempt: an attempt whose chore an
    // earlier one stored stores nothing more, and only writes the fields changed in between.
    const QJsonObject args = createChoreArguments(id, *groupId, memberId, input);
    const QJsonObject row = args.value(u"_chore"_s).toObject();
    const QStringList assigneeIds = input.assigneeIds;
    // Compared before the write goes out. Say a first attempt sent one title and its answer was
    // lost, and the member corrects the title and saves again under the same id: the creation
    // finds the chore already there, so the new title has to be sent separately.
    const QJsonObject changed = create_once_detail::changedSinceEarlierAttempts(kChoreRows.name(), {u"id"_s}, row);
    co_await OptionalRpc::call<void>(
        client, u"create_chore"_s, [&] { return client->rpc(u"create_chore"_s, args).execute(); },
        [&] { return chore_tables::createChore(client, row, assigneeIds); });
    // Has to follow the creation, since the row to update may come into being only there. When
    // nothing differs from earlier attempts, the extra request is saved.
    if (!changed.isEmpty()) co_await kChoreRows.update(client, id, changed);
    const auto chore = co_await kChoreRows.readBackAs<Chore>(client, id);
    if (!chore) throw Exception(u"Failed to fetch created chore"_s);
    co_return *chore;
}

QCoro::Task<void> ChoreDataSource::deleteChore(QString id) { co_await kChoreRows.deleteById(client(), id); }

QCoro::Task<Chore> ChoreDataSource::skipChore(QString id) {
    // Fetched before the first suspension, after which the method uses only its locals and no
    // longer the object. Methods that don't need the group get by without a copy of the data
    // source this way.
    SupabaseClient *client = this->client();
    // Conditional on the chore still being pending: a chore completed by someone else meanwhile
    // keeps its state (and its credits stay undoable).
    const QJsonArray changed = co_await client->from(kChoreRows.name())
                                   .update(statusPatch(u"skipped"_s))
                                   .eq(u"id"_s, id)
                                   .eq(u"status"_s, u"pending"_s)
                                   .select(u"id"_s)
                                   .rows();
    const auto chore = co_await kChoreRows.readBackAs<Chore>(client, id);
    if (!chore) throw Exception(u"Failed to fetch updated chore"_s);
    // An update that matched no row has two readings. If the chore is already skipped, the wanted
    // state is reached and it is returned as a success; if it is completed, skipping came too late
    // and the caller is told.
    if (changed.isEmpty() && chore->status() != ChoreStatus::skipped) {
        throw Exception(u"Chore is no longer pending"_s);
    }
    co_return *chore;
}

QCoro::Task<Chore> ChoreDataSource::undoChoreCompletion(QString id, std::optional<Timestamp> completedAt) {
    SupabaseClient *client = this->client();
    // Converted to text once, so the server function, the table calls and the check all compare
    // against the same completion time.
    const std::optional<QString> completion =
        completedAt ? std::optional<QString>(completedAt->toIso8601()) : std::nullopt;
    const QJsonObject args = undoArguments(id, completion);
    // Undone when the completion the member saw is no longer there: an undo whose answer was lost
    // (or a second click after it) takes back nothing more, not even a completion made since.
    co_return co_await countedWrite<Chore>(
        [&]() -> QCoro::Task<Chore> { return undoThenRead(client, id, args, completion); },
        [&] { return undoneChore(client, id, completion); });
}

QCoro::Task<Chore> ChoreDataSource::completeChoreWithUsers(QString choreId, QStringList memberIds, bool collaborative,
                                                           QString completedAt) {
    const ChoreDataSource self = *this;
    // The time has to be settled here, ahead of any attempt, because it identifies the completion.
    // A caller that wants to repeat a completion in a later call passes the time of the first one;
    // with an empty text each call would count as a new completion.
    if (completedAt.isEmpty()) completedAt = newCompletionTime();
    qCDebug(lcChores).noquote() << "=== completeChoreWithUsers START ===";
    qCDebug(lcChores).noquote() << "choreId: " + choreId;
    qCDebug(lcChores).noquote() << "completedByUserIds: [" + memberIds.join(u", "_s) + u"]"_s;
    qCDebug(lcChores).noquote() << "isCollaborative: " + QString(collaborative ? u"true"_s : u"false"_s);
    const auto groupId = co_await self._preferences.loadGroupId();
    qCDebug(lcChores).noquote() << "groupId: " + groupId.value_or(u"null"_s);
    if (!groupId) throw Exception(u"Group ID not found"_s);
    SupabaseClient *client = self.client();
    // The chore is read first for its points, from which the share is computed, and to stop early
    // when it no longer exists. The table calls receive this same reading.
    const auto chore = co_await kChoreRows.readBackAs<Chore>(client, choreId);
    qCDebug(lcChores).noquote() << u"chore found: %1, points: %2"_s.arg(chore ? u"true"_s : u"false"_s)
                                       .arg(chore ? QString::number(chore->points()) : u"null"_s);
    if (!chore) throw Exception(u"Chore not found"_s);
    qCDebug(lcChores).noquote() << "primaryCompletedBy: " + (memberIds.isEmpty() ? u"null"_s : memberIds.first());
    const int share = pointsPerPerson(chore->points(), memberIds.size(), collaborative);
    // An empty list is not refused: the chore is still marked as done, but nobody is credited.
    if (memberIds.isEmpty()) {
        qCDebug(lcChores).noquote() << "WARNING: completedByUserIds is empty, no logs inserted";
    } else {
        qCDebug(lcChores).noquote() << "pointsPerPerson: " + QString::number(share);
    }
    // The chore marked done and every credit written in one transaction on the server, under a
    // lock on the chore: it must still be pending, and the share credited is the one computed here
    // from the chore as read (a chore whose points changed in between is refused rather than
    // credited differently).
    const QJsonObject args = completeArguments(choreId, memberIds, collaborative, completedAt, share);
    // The completion is keyed by its time, the same for every attempt of one completion: after a
    // failure (a lost answer, or "no longer pending" because an earlier attempt stored it) the
    // chore done at that time with its credits counts as done, and credits an earlier attempt left
    // unwritten are written now; nothing is credited twice.
    const Chore read = *chore;
    // Both lambdas capture locals by reference, which holds because this coroutine stays
    // suspended, with its frame intact, until the call is over.
    const bool done = co_await countedWrite<bool>(
        [&] { return completeOnce(client, args, read, memberIds, share, completedAt); },
        [&] { return completionStored(client, read, memberIds, share, completedAt); });
    // The value can only be true, as the write and the check give no other result; what matters is
    // that no exception was thrown.
    Q_UNUSED(done);
    qCDebug(lcChores).noquote() << "=== completeChoreWithUsers END ===";
    // The earlier reading still shows the chore as it was before completion, so the result is read
    // anew with its status, time and completing user.
    const auto updated = co_await kChoreRows.readBackAs<Chore>(client, choreId);
    if (!updated) throw Exception(u"Failed to fetch updated chore"_s);
    co_return *updated;
}

// --- log, statistics and balances ---------------------------------------------------------------

QCoro::Task<QList<ChoreCompletionLog>> ChoreDataSource::fetchCompletionLogs() {
    // The order is applied before the limit, so these are the 50 newest log rows. They are rows of
    // the log and not chores: a chore done by three members can take up three of them.
    const NarrowQuery narrow = [](PostgrestQuery &query) {
        query.order(u"completed_at"_s, SortOrder::descending, NullsOrder::last).limit(50);
    };
    const QJsonArray rows = co_await householdRows(_preferences, _client, kChoreLogRows, narrow);
    co_return JsonReader::rows(rows, &ChoreCompletionLog::fromJson);
}

QCoro::Task<ChoreStats> ChoreDataSource::fetchChoreStats(Timestamp start, Timestamp end) {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    // Without a group there is nothing to sum, and the statistics screen gets empty figures and
    // not an error.
    if (!groupId) co_return ChoreStats::empty();
    // Summed per member and category on the server: a year of a busy household is thousands of
    // credits but only members × categories groups.
    SupabaseClient *client = self.client();
    const QJsonObject args = statsArguments(*groupId, start, end);
    // The table calls get the period as text, in the same form statsArguments puts into the server
    // call, so both ways cover the same span.
    const QString from = start.toIso8601();
    const QString to = end.toIso8601();
    const QJsonArray rows = co_await OptionalRpc::call<QJsonArray>(
        client, u"chore_stats"_s, [&] { return client->rpc(u"chore_stats"_s, args).rows(); },
        [&] { return chore_tables::statsRows(client, *groupId, from, to); });
    // Both ways of asking answer with rows of one shape, so a single function turns them into
    // statistics.
    co_return statsFromRows(rows);
}

QCoro::Task<UserPointBalance> ChoreDataSource::fetchUserPointBalance(QString memberId) {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    // A single balance is asked for by name, so a missing group is an error here, whereas
    // fetchAllUserPointBalances answers with an empty list.
    if (!groupId) throw Exception(u"Group ID not found"_s);
    SupabaseClient *client = self.client();
    const QStringList wanted = oneMember(memberId);
    const QJsonArray sums = co_await pointBalanceRows(client, *groupId, wanted);
    // A deleted member's row is still found.
    const auto member = co_await kChoreMemberRows.read(client).eq(u"id"_s, memberId).maybeSingle();
    UserPointBalance::Fields f;
    f.userId = memberId;
    f.userJson = member;
    // A member without a row of sums keeps the default figures of the fields, so a balance is
    // returned in that case as well.
    if (!sums.isEmpty() && sums.first().isObject()) {
        const QJsonObject row = sums.first().toObject();
        f.totalEarned = int64At(row, u"total_earned"_s);
        f.reservedPoints = int64At(row, u"reserved_points"_s);
        f.usedPoints = int64At(row, u"used_points"_s);
    }
    co_return UserPointBalance(std::move(f));
}

QCoro::Task<QList<UserPointBalance>> ChoreDataSource::fetchAllUserPointBalances() {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<UserPointBalance>{};
    SupabaseClient *client = self.client();
    PostgrestQuery memberQuery = kChoreMemberRows.groupRead(client, *groupId);
    liveMembersByJoining(memberQuery);
    const QJsonArray members = co_await memberQuery.rows();
    // One id is added for each member row, in the same order, so position i in this list and in
    // members refers to the same person. The loop that builds the result depends on that.
    QStringList ids;
    for (const auto &m : members) {
        ids.append(JsonReader(m.toObject()).string(u"id"_s));
    }
    // Every member's three sums in one request.
    const QJsonArray sums = co_await pointBalanceRows(client, *groupId, ids);
    // Sums are matched to members by user_id and not by position, so the result doesn't depend on
    // the order or completeness of the answer. Should an id appear twice, the later row replaces
    // the earlier one.
    QHash<QString, QJsonObject> byMember;
    for (const auto &s : sums) {
        const QJsonObject row = s.toObject();
        byMember.insert(JsonReader(row).string(u"user_id"_s), row);
    }
    QList<UserPointBalance> out;
    out.reserve(members.size());
    for (qsizetype i = 0; i < members.size(); ++i) {
        UserPointBalance::Fields f;
        f.userId = ids.at(i);
        f.userJson = members.at(i).toObject();
        // A member missing from the sums yields an empty object here. That member still gets an
        // entry, with default figures, so the result has as many entries as there are live
        // members.
        const QJsonObject row = byMember.value(f.userId);
        if (!row.isEmpty()) {
            f.totalEarned = int64At(row, u"total_earned"_s);
            f.reservedPoints = int64At(row, u"reserved_points"_s);
            f.usedPoints = int64At(row, u"used_points"_s);
        }
        out.append(UserPointBalance(std::move(f)));
    }
    co_return out;
}

QCoro::Task<QList<User>> ChoreDataSource::fetchGroupMembers() {
    co_return User::fromList(co_await householdRows(_preferences, _client, kChoreMemberRows, liveMembersByJoining));
}

// --- categories -----------------------------------------------------------------------------------

QCoro::Task<QList<ChoreCategory>> ChoreDataSource::fetchChoreCategories() {
    const NarrowQuery narrow = orderedBy(u"sort_order"_s);
    const QJsonArray rows = co_await householdRows(_preferences, _client, kChoreCategoryRows, narrow);
    co_return JsonReader::rows(rows, &ChoreCategory::fromJson);
}

QCoro::Task<void> ChoreDataSource::createPresetChoreCategories() {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    // Without a group there is no household to give the presets to, so nothing is written and no
    // error is raised.
    if (!groupId) co_return;
    // The nine rows travel as one array in a single insert, not as nine separate requests.
    co_await kChoreCategoryRows.insert(self.client(), presetCategoryRows(*groupId));
}

QCoro::Task<ChoreCategory> ChoreDataSource::createChoreCategory(QString color, int defaultPoints, QString name,
                                                                QString id) {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) throw Exception(u"Group ID not found"_s);
    // With an id from the form, a repeated save refers to the same category; with an empty id a
    // new one is drawn and each call describes another category.
    const QJsonObject row = newCategoryRow(id.isEmpty() ? Uuid::v4() : id, *groupId, color, defaultPoints, name);
    co_return ChoreCategory::fromJson(co_await insertOnceReturning(self.client(), kChoreCategoryRows.name(), row));
}

QCoro::Task<ChoreCategory> ChoreDataSource::updateChoreCategory(QString id, QString color, int defaultPoints,
                                                                QString name) {
    const QJsonObject patch = categoryPatch(color, defaultPoints, name);
    co_return ChoreCategory::fromJson(co_await kChoreCategoryRows.updateReturning(client(), id, patch));
}

QCoro::Task<void> ChoreDataSource::deleteChoreCategory(QString id) {
    co_await kChoreCategoryRows.deleteById(client(), id);
}

// --- schedules ------------------------------------------------------------------------------------

QCoro::Task<QList<ChoreSchedule>> ChoreDataSource::fetchChoreSchedules() {
    // Lists paused schedules together with active ones, newest first, for places where a schedule
    // can be switched back on; fetchActiveChoreSchedules leaves the paused ones out.
    const NarrowQuery narrow = orderedBy(u"created_at"_s, SortOrder::descending);
    const QJsonArray rows = co_await householdRows(_preferences, _client, kChoreScheduleRows, narrow);
    co_return JsonReader::rows(rows, &ChoreSchedule::fromJson);
}

QCoro::Task<QList<ChoreSchedule>> ChoreDataSource::fetchActiveChoreSchedules() {
    const NarrowQuery narrow = [](PostgrestQuery &query) {
        query.eq(u"is_active"_s, true).order(u"created_at"_s, SortOrder::descending, NullsOrder::last);
    };
    const QJsonArray rows = co_await householdRows(_preferences, _client, kChoreScheduleRows, narrow);
    co_return JsonReader::rows(rows, &ChoreSchedule::fromJson);
}

QCoro::Task<ChoreSchedule> ChoreDataSource::createChoreSchedule(ChoreScheduleInput input) {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto memberId = co_await self._preferences.loadUserId();
    if (!groupId) throw Exception(u"Group ID not found"_s);
    const QString id = input.id.isEmpty() ? Uuid::v4() : input.id;
    SupabaseClient *client = self.client();
    // The form's id for every attempt: a schedule an earlier attempt stored is kept (with its
    // chores), and gets the fields changed in between.
    const QJsonObject args = scheduleArguments(id, groupId, memberId, input, true);
    // Determined before saving, as in createChore, from the schedule row inside the arguments. The
    // id is named as the key that ties the attempts together.
    const QJsonObject changed = create_once_detail::changedSinceEarlierAttempts(
        kChoreScheduleRows.name(), {u"id"_s}, args.value(u"_schedule"_s).toObject());
    co_await saveSchedule(client, args);
    // Comes after the save because the row must exist first. For a schedule stored by an earlier
    // attempt, this is the step that brings it up to what the form now holds.
    if (!changed.isEmpty()) co_await kChoreScheduleRows.update(client, id, changed);
    const auto schedule = co_await kChoreScheduleRows.readBackAs<ChoreSchedule>(client, id);
    if (!schedule) throw Exception(u"Failed to fetch created schedule"_s);
    co_return *schedule;
}

QCoro::Task<ChoreSchedule> ChoreDataSource::updateChoreSchedule(QString id, ChoreScheduleInput input) {
    SupabaseClient *client = this->client();
    // The two empty values stand for group and creator. With the create flag off neither gets into
    // the row, so they can't overwrite what is stored.
    const QJsonObject args = scheduleArguments(id, std::nullopt, std::nullopt, input, false);
    co_await saveSchedule(client, args);
    const auto schedule = co_await kChoreScheduleRows.readBackAs<ChoreSchedule>(client, id);
    if (!schedule) throw Exception(u"Failed to fetch updated schedule"_s);
    co_return *schedule;
}

QCoro::Task<void> ChoreDataSource::deleteChoreSchedule(QString id) {
    co_await kChoreScheduleRows.deleteById(client(), id);
}

// --- templates ------------------------------------------------------------------------------------

QCoro::Task<QList<ChorePreset>> ChoreDataSource::fetchChorePresets() {
    const NarrowQuery narrow = orderedBy(u"title"_s);
    const QJsonArray rows = co_await householdRows(_preferences, _client, kChorePresetRows, narrow);
    co_return JsonReader::rows(rows, &ChorePreset::fromJson);
}

QCoro::Task<ChorePreset> ChoreDataSource::createChorePreset(ChorePresetInput input) {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) throw Exception(u"Group ID not found"_s);
    const QString id = input.id.isEmpty() ? Uuid::v4() : input.id;
    SupabaseClient *client = self.client();
    co_await insertOnce(client, kChorePresetRows.name(), presetRow(id, *groupId, input));
    // The insert sends plain columns only; reading the row back adds the embedded category that
    // the template is shown with.
    const auto preset = co_await kChorePresetRows.readBackAs<ChorePreset>(client, id);
    if (!preset) throw Exception(u"Failed to fetch created preset"_s);
    co_return *preset;
}

QCoro::Task<ChorePreset> ChoreDataSource::updateChorePreset(QString id, ChorePresetInput input) {
    SupabaseClient *client = this->client();
    // The patch covers all editable fields and is followed by a fresh read, because a changed
    // category_id also changes the embedded category.
    co_await kChorePresetRows.update(client, id, presetPatch(input));
    const auto preset = co_await kChorePresetRows.readBackAs<ChorePreset>(client, id);
    if (!preset) throw Exception(u"Failed to fetch updated preset"_s);
    co_return *preset;
}

QCoro::Task<void> ChoreDataSource::deleteChorePreset(QString id) { co_await kChorePresetRows.deleteById(client(), id); }

// --- rewards and redemptions --------------------------------------------------------------------

QCoro::Task<QList<ChoreReward>> ChoreDataSource::fetchChoreRewards() {
    const NarrowQuery narrow = [](PostgrestQuery &query) {
        query.eq(u"is_active"_s, true).order(u"sort_order"_s, SortOrder::ascending, NullsOrder::last);
    };
    const QJsonArray rows = co_await householdRows(_preferences, _client, kChoreRewardRows, narrow);
    // List rows carry the embedded creator asked for in the list select and go through a reader of
    // their own; the rows returned by creating and updating a reward are read with fromJson.
    co_return JsonReader::rows(rows, &ChoreReward::fromListRow);
}

QCoro::Task<ChoreReward> ChoreDataSource::createChoreReward(QString title, int points,
                                                            std::optional<QString> description, QString id) {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto memberId = co_await self._preferences.loadUserId();
    if (!groupId) throw Exception(u"Group ID not found"_s);
    // The user id is optional and may end up as a null creator, while the group was checked just
    // above and may be dereferenced.
    const QJsonObject row = rewardRow(id.isEmpty() ? Uuid::v4() : id, *groupId, memberId, title, points, description);
    co_return ChoreReward::fromJson(co_await insertOnceReturning(self.client(), kChoreRewardRows.name(), row));
}

QCoro::Task<ChoreReward> ChoreDataSource::updateChoreReward(QString id, QString title, int points,
                                                            std::optional<QString> description) {
    const QJsonObject patch = rewardPatch(title, points, description);
    co_return ChoreReward::fromJson(co_await kChoreRewardRows.updateReturning(client(), id, patch));
}

QCoro::Task<void> ChoreDataSource::deleteChoreReward(QString id) {
    // Removing a reward only switches it off. The row stays, so past redemptions can still embed
    // it, and the active filter of fetchChoreRewards hides it from the list.
    co_await kChoreRewardRows.update(client(), id, inactivePatch());
}

QCoro::Task<ChoreRewardRedemption> ChoreDataSource::createRewardRedemption(QString rewardId, QString memberId,
                                                                           QString id) {
    const ChoreDataSource self = *this;
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto ownMemberId = co_await self._preferences.loadUserId();
    if (!groupId) throw Exception(u"Group ID not found"_s);
    // The id is fixed before the arguments are built, so the write, its repetition and the check
    // of what is stored all refer to one redemption.
    if (id.isEmpty()) id = Uuid::v4();
    SupabaseClient *client = self.client();
    // Balance check, copy of title and price and the insert happen together on the server.
    const QJsonObject args = redeemArguments(id, rewardId, memberId);
    const QString requestedAt = args.value(u"_requested_at"_s).toString();
    // Keyed by the redemption's id, the same for every attempt of one exchange: a redemption
    // already stored under it (an earlier attempt's answer was lost) is this exchange, done once;
    // sending it again is refused (the id is taken, or its points are spent) and read as done.
    co_return co_await countedWrite<ChoreRewardRedemption>(
        [&] { return redeemThenRead(client, args, id, rewardId, memberId, ownMemberId, requestedAt); },
        [&] { return standingRedemption(client, id); });
}

QCoro::Task<QList<ChoreRewardRedemption>> ChoreDataSource::fetchRewardRedemptions(
    std::optional<RedemptionStatus> status) {
    const NarrowQuery narrow = [status](PostgrestQuery &query) {
        // Without a status the filter is not added and redemptions in all states are listed, the
        // latest request first.
        if (status) query.eq(u"status"_s, toWire(*status));
        query.order(u"requested_at"_s, SortOrder::descending, NullsOrder::last);
    };
    const QJsonArray rows = co_await householdRows(_preferences, _client, kChoreRedemptionRows, narrow);
    co_return JsonReader::rows(rows, &ChoreRewardRedemption::fromJson);
}

namespace {

// Moves a redemption on from reserved only ("Redemption is no longer reserved" otherwise).
QCoro::Task<void> settleRedemption(SupabaseClient *own, QString id, QString status, QString timeColumn) {
    // The condition on the status is part of the update itself, so check and change can't be
    // separated. If one member cancels while another completes, the first update moves the row out
    // of reserved and the second matches nothing. Selecting the id makes the answer show whether a
    // row was changed.
    const QJsonArray changed = co_await dataSourceClient(own)
                                   ->from(kChoreRedemptionRows.name())
                                   .update(redemptionPatch(status, timeColumn))
                                   .eq(u"id"_s, id)
                                   .eq(u"status"_s, u"reserved"_s)
                                   .select(u"id"_s)
                                   .rows();
    if (changed.isEmpty()) throw Exception(u"Redemption is no longer reserved"_s);
}

} // namespace

QCoro::Task<void> ChoreDataSource::cancelRewardRedemption(QString id) {
    // Returns the task of settleRedemption without being a coroutine itself. That function takes
    // its arguments by value, so the moved id and the temporary strings live in its frame after
    // this call has returned.
    return settleRedemption(_client, std::move(id), u"cancelled"_s, u"cancelled_at"_s);
}

QCoro::Task<void> ChoreDataSource::completeRewardRedemption(QString id) {
    // Differs from cancelling only in the status and the column that gets the time; a redemption
    // already cancelled is refused by the same condition.
    return settleRedemption(_client, std::move(id), u"completed"_s, u"completed_at"_s);
}

} // namespace kivelo
