/*
 * Reads and writes the group's mood journal through the Supabase client: moods with their
 * pictures, comments and the current member's bookmarks. The public methods hand a copy of the
 * data source and their arguments to a static coroutine, which loads the saved member or group id
 * where needed and then sends the request. The monthly and recent lists work out their time window
 * and meet in one range read, which also applies the privacy filter. A save first goes to a single
 * server function and falls back to ordered table calls on a backend without it. Both ways answer
 * the pictures that were unlinked and are no longer in use, so the caller can tell which ones to
 * remove.
 */
#include "data/mood_data_source.h"
#include "data/create_once.h"
#include "data/listed_rows.h"

#include "data/table_access.h"
#include "data/json_values.h"
#include "data/optional_rpc.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/uuid.h"
#include "supabase/postgrest_filter.h"
#include "supabase/supabase_client.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>

#include <exception>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcMoodData, "kivelo.data.mood")

const QString kMoods = u"daily_moods"_s;
const QString kComments = u"mood_comments"_s;
const QString kBookmarks = u"mood_bookmarks"_s;
const QString kMoodImages = u"daily_mood_images"_s;
const QString kSaveMood = u"save_daily_mood"_s;
// Embeds the author under the key "user", with the avatar nested inside it. The aliases before the
// colons decide the keys of the answer, so changing one changes the JSON that the model parsers
// receive.
const QString kUserSelect =
    u"user:user_id(id,name,created_at,avatar_type,custom_avatar_image_id,avatar:avatars(id,name,type,url,created_at,updated_at))"_s;

// The saved member id is spliced into a filter expression: only a real UUID goes there.
std::optional<QString> validMemberId(const std::optional<QString> &id) {
    // QUuid::fromString gives a null UUID for text it cannot parse, so a damaged saved id is
    // treated like a missing one and the read goes on with shared moods only.
    if (!id || QUuid::fromString(*id).isNull()) {
        return std::nullopt;
    }
    return id;
}

// The conditions that the range read joins with OR. "Not (is_private is true)" also lets through a
// row whose flag is null, which a plain comparison with false would drop. With a member id the
// second condition adds that member's own moods, private ones included; without one, only moods
// not marked private remain.
QList<PostgrestFilter> privacyFilter(const std::optional<QString> &memberId) {
    QList<PostgrestFilter> filters{PostgrestFilter::not_(PostgrestFilter::is(u"is_private"_s, true))};
    if (memberId) {
        filters.append(PostgrestFilter::eq(u"user_id"_s, *memberId));
    }
    return filters;
}

// Builds the named arguments of the save function, with all keys present and null for a missing
// value. There is no flag for create or update: runSave fills the group and member only for a
// create, so on an update both go as null.
QJsonObject saveArguments(const MoodWrite &w, const QString &groupId, const QString &userId) {
    QJsonObject o;
    o.insert(u"_id"_s, w.id);
    o.insert(u"_group_id"_s, groupId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(groupId));
    o.insert(u"_user_id"_s, userId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(userId));
    o.insert(u"_mood_type"_s, w.moodType);
    o.insert(u"_diary_text"_s, w.diaryText ? QJsonValue(*w.diaryText) : QJsonValue(QJsonValue::Null));
    o.insert(u"_is_private"_s, w.isPrivate);
    o.insert(u"_recorded_at"_s, MoodDataSource::wireTime(w.recordedAt));
    o.insert(u"_added_image_ids"_s, textArray(w.addedImageIds));
    o.insert(u"_removed_image_ids"_s, textArray(w.removedImageIds));
    return o;
}

// The mood's own columns, as a new row (with its author and group) or as an update.
QJsonObject moodRow(const MoodWrite &w, const QString &groupId, const QString &userId, bool isNew) {
    QJsonObject o;
    if (isNew) {
        o.insert(u"id"_s, w.id);
        o.insert(u"user_id"_s, userId);
        o.insert(u"group_id"_s, groupId);
    }
    o.insert(u"mood_type"_s, w.moodType);
    // A missing text is sent as an explicit null, so an update clears the diary text stored before
    // instead of leaving it in place.
    o.insert(u"diary_text"_s, w.diaryText ? QJsonValue(*w.diaryText) : QJsonValue(QJsonValue::Null));
    o.insert(u"is_private"_s, w.isPrivate);
    o.insert(u"recorded_at"_s, MoodDataSource::wireTime(w.recordedAt));
    // An update carries the change time but not the id, author or group, so saving again cannot
    // move a mood to another member or group.
    if (!isNew) {
        o.insert(u"updated_at"_s, MoodDataSource::wireTime(AppClock::nowUtc()));
    }
    return o;
}

// Turns the list order into display_order, counted from 0 within this list: the ids A, B, C become
// rows with 0, 1 and 2.
QJsonArray moodImageRows(const QString &moodId, const QStringList &imageIds) {
    QJsonArray rows;
    for (qsizetype i = 0; i < imageIds.size(); ++i) {
        QJsonObject o;
        o.insert(u"daily_mood_id"_s, moodId);
        o.insert(u"image_id"_s, imageIds.at(i));
        o.insert(u"display_order"_s, static_cast<int>(i));
        rows.append(o);
    }
    return rows;
}

QStringList imageIdsOf(const QJsonArray &links) {
    QStringList ids;
    for (const QJsonValue &link : links) {
        ids.append(link.toObject().value(u"image_id"_s).toString());
    }
    return ids;
}

// Reads the released ids from the function's answer. A missing or differently shaped field
// converts to an empty array, so the result is then an empty list and no error.
QCoro::Task<QStringList> saveMoodByFunction(SupabaseClient *client, QJsonObject arguments) {
    const PostgrestResponse answer = co_await client->rpc(kSaveMood, arguments).execute();
    QStringList released;
    for (const QJsonValue &id : answer.data.toObject().value(u"released_image_ids"_s).toArray()) {
        released.append(id.toString());
    }
    co_return released;
}

// The steps of a save made as table calls, one request each.
QCoro::Task<void> createDailyMood(SupabaseClient *client, QJsonObject row) {
    co_await insertOnce(client, kMoods, row);
}

// False when no row was changed (the caller is not the mood's author, or it is gone).
QCoro::Task<bool> updateDailyMood(SupabaseClient *client, QString id, QJsonObject row) {
    // Selecting the id makes the backend return the rows it changed. Without that, an update that
    // matched nothing would look the same as a successful one.
    const QJsonArray updated = co_await client->from(kMoods).update(row).eq(u"id"_s, id).select(u"id"_s).rows();
    co_return !updated.isEmpty();
}

// Links the pictures to the mood in their order; a link that exists already stays.
QCoro::Task<void> insertMoodImages(SupabaseClient *client, QJsonArray links) {
    if (links.isEmpty()) co_return;
    // The pair of mood and picture is the conflict key, so a repeated save adds no second link. A
    // link that is already stored also keeps its earlier display_order.
    co_await client->from(kMoodImages).upsert(links, u"daily_mood_id,image_id"_s, true).execute();
}

// Unlinks the pictures from this mood (never from another one).
QCoro::Task<void> deleteMoodImages(SupabaseClient *client, QString moodId, QStringList imageIds) {
    if (imageIds.isEmpty()) co_return;
    // Both conditions are needed: the picture ids alone would also match links of other moods to
    // the same pictures.
    co_await client->from(kMoodImages).delete_().eq(u"daily_mood_id"_s, moodId).inList(u"image_id"_s, imageIds).execute();
}

// A mood saved without the server function. Nothing the user sees is lost on a failure part-way:
// an existing mood gets its new picture links first, then its own columns, and loses the removed
// links last; a new mood's row must come before its links, and is deleted again when they fail, so
// the failed save leaves nothing (the caller then removes the uploaded pictures). A failure once
// the new links are stored and the row changed is a MoodPicturesKeptError: the pictures just
// added stay. The first failure is the one reported. Answers the removed pictures that no visible
// mood shows any more.
QCoro::Task<QStringList> saveMoodByRows(SupabaseClient *client, MoodWrite write, QString groupId, QString userId,
                                        bool isNew) {
    const QJsonArray links = moodImageRows(write.id, write.addedImageIds);
    if (isNew) {
        // A new mood saved again after a failure part-way may be stored already (its links and
        // their clean-up both failed): it is then changed as stored, never inserted a second time.
        const QJsonArray stored = co_await client->from(kMoods).select(u"id"_s).eq(u"id"_s, write.id).rows();
        // From here on isNew means "not stored yet". A repeated create whose row is found takes
        // the update branch below, which sends neither author nor group again.
        isNew = stored.isEmpty();
    }
    if (isNew) {
        co_await createDailyMood(client, moodRow(write, groupId, userId, true));
        std::exception_ptr failure;
        try {
            co_await insertMoodImages(client, links);
        } catch (const std::exception &) {
            // Passed on below, after the half-saved mood is gone (a coroutine cannot await in here).
            failure = std::current_exception();
        }
        if (failure) {
            // The clean-up has its own try block, so that its failure is only logged and the error
            // that stopped the links is still the one thrown afterwards.
            try {
                co_await client->from(kMoods).delete_().eq(u"id"_s, write.id).execute();
            } catch (const std::exception &e) {
                qCWarning(lcMoodData).noquote() << "a mood without its pictures stays:" << write.id << Exception::textOf(e);
            }
            std::rethrow_exception(failure);
        }
    } else {
        co_await insertMoodImages(client, links);
        if (!co_await updateDailyMood(client, write.id, moodRow(write, groupId, userId, false))) {
            throw Exception(u"Only its author can change this mood"_s);
        }
    }
    // Without dropped pictures the save is complete here: no further request is sent and nothing
    // is released.
    if (write.removedImageIds.isEmpty()) {
        co_return QStringList();
    }
    QJsonArray stillLinked;
    // Errors from the two requests below are kept as text, because they leave under another type:
    // the caller must be able to tell that the mood and its new pictures are already stored.
    std::optional<QString> failure;
    try {
        co_await deleteMoodImages(client, write.id, write.removedImageIds);
        // This must run after the deletion, otherwise this mood's own links would still count as
        // use. It looks at links from any mood the caller can see, not just this one.
        stillLinked =
            co_await client->from(kMoodImages).select(u"image_id"_s).inList(u"image_id"_s, write.removedImageIds).rows();
    } catch (const Exception &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Nothing is handed back for removal: a picture whose link may still stand stays stored.
    if (failure) throw MoodPicturesKeptError(*failure);
    // A removed picture is released only when no link to it came back. For example, with A and B
    // removed and another mood still showing A, the links read are [A] and the answer is [B].
    const QStringList linked = imageIdsOf(stillLinked);
    QStringList released;
    for (const QString &id : std::as_const(write.removedImageIds)) {
        if (!linked.contains(id)) released.append(id);
    }
    co_return released;
}

// The id comes from outside, unlike in bookmarkRow, because a comment sent again is recognised by
// carrying the same id.
QJsonObject commentRow(const QString &id, const QString &moodId, const QString &groupId, const QString &userId,
                       const QString &content) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"daily_mood_id"_s, moodId);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"user_id"_s, userId);
    o.insert(u"content"_s, content);
    return o;
}

QJsonObject bookmarkRow(const QString &moodId, const QString &userId, const QString &groupId) {
    QJsonObject o;
    // A fresh id on each call does no harm when a bookmark is added twice: the upsert compares
    // mood and member, not this id.
    o.insert(u"id"_s, Uuid::v4());
    o.insert(u"daily_mood_id"_s, moodId);
    o.insert(u"user_id"_s, userId);
    o.insert(u"group_id"_s, groupId);
    return o;
}

} // namespace

// Built from kUserSelect while static objects are initialised, so that constant has to stay
// defined above this one in the same source file. The picture links arrive as "mood_images", each
// with its picture's row under "image".
const QString MoodDataSource::kMoodSelect =
    u"*,"_s + kUserSelect +
    u",mood_images:daily_mood_images(*,image:image_id(id,group_id,file_path,size,type,uploaded_at,uploaded_by_user_id,created_at,updated_at))"_s;
const QString MoodDataSource::kCommentSelect = u"*,"_s + kUserSelect;

MoodDataSource::MoodDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

// The provider passes a null client, so the one in use is settled by dataSourceClient at each call
// and not when the data source is built.
SupabaseClient *MoodDataSource::client() const { return dataSourceClient(_client); }

// The month is taken from the household's calendar day, not from the UTC date. An instant that is
// already 1 March in the household zone but still 29 February in UTC therefore gives 1 March.
QDateTime MoodDataSource::monthStart(const QDateTime &month) {
    const QDate d = HouseholdZone::dateOf(month);
    return HouseholdZone::at(QDate(d.year(), d.month(), 1));
}

// The last day comes from the calendar, so February 2024 ends on the 29th and February 2025 on the
// 28th. The time stops at the last millisecond, the finest step wireTime sends, because the range
// read includes its upper bound.
QDateTime MoodDataSource::monthEnd(const QDateTime &month) {
    const QDate d = HouseholdZone::dateOf(month);
    const QDate last(d.year(), d.month(), d.daysInMonth());
    return HouseholdZone::at(last, QTime(23, 59, 59, 999));
}

// Converting to UTC first is what makes Qt end the text with "Z". For example, 00:30 on 7 March
// 2025 at UTC+1 is sent as 2025-03-06T23:30:00.000Z.
QString MoodDataSource::wireTime(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

// Not a coroutine itself: it passes a copy of this object to runMonthly, whose frame then owns it.
// The read can go on after the original data source is gone; a coroutine member using `this` could
// not. The other public calls work the same way.
QCoro::Task<QList<DailyMood>> MoodDataSource::fetchMonthlyMoods(QDateTime month) {
    return runMonthly(*this, std::move(month));
}

QCoro::Task<QList<DailyMood>> MoodDataSource::runMonthly(MoodDataSource self, QDateTime month) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<DailyMood>{};
    }
    co_return co_await runRange(self, *groupId, monthStart(month), monthEnd(month));
}

QCoro::Task<QList<DailyMood>> MoodDataSource::fetchMoodsByDateRange(QString groupId, QDateTime start, QDateTime end) {
    return runRange(*this, std::move(groupId), std::move(start), std::move(end));
}

// The shared read behind the monthly, recent and free ranges. The member id is loaded here, so all
// three apply the same privacy filter. The parsing lambda captures nothing, which lets it run on
// another thread without touching this coroutine's data.
QCoro::Task<QList<DailyMood>> MoodDataSource::runRange(MoodDataSource self, QString groupId, QDateTime start,
                                                       QDateTime end) {
    const auto memberId = validMemberId(co_await self._preferences.loadUserId());
    // Read into moods where the answer is parsed: a busy month (thousands of moods) on a worker
    // thread, so the window keeps painting meanwhile.
    co_return co_await self.client()
        ->from(kMoods)
        .select(kMoodSelect)
        .eq(u"group_id"_s, groupId)
        .gte(u"recorded_at"_s, wireTime(start))
        .lte(u"recorded_at"_s, wireTime(end))
        .or_(privacyFilter(memberId))
        .order(u"recorded_at"_s, SortOrder::descending, NullsOrder::last)
        .rowsAs([](const QJsonArray &rows) { return listedRows(rows, &DailyMood::fromJson, "DailyMood"); });
}

QCoro::Task<QList<DailyMood>> MoodDataSource::fetchRecentMoods() { return runRecent(*this); }

QCoro::Task<QList<DailyMood>> MoodDataSource::runRecent(MoodDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<DailyMood>{};
    }
    const QDate today = AppClock::today();
    // Seven days back plus today makes eight calendar days: on 10 March the window opens on 3
    // March.
    const QDateTime start = HouseholdZone::at(today.addDays(-7));
    const QDateTime end = HouseholdZone::at(today, QTime(23, 59, 59));
    co_return co_await runRange(self, *groupId, start, end);
}

QCoro::Task<QList<MoodComment>> MoodDataSource::fetchMoodComments(QString dailyMoodId) {
    return runComments(*this, std::move(dailyMoodId));
}

// PostgreSQL puts nulls first in a descending order, so "nulls last" is asked for to keep a
// comment without a creation time from appearing above the newest ones.
QCoro::Task<QList<MoodComment>> MoodDataSource::runComments(MoodDataSource self, QString dailyMoodId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kComments)
                                .select(kCommentSelect)
                                .eq(u"daily_mood_id"_s, dailyMoodId)
                                .order(u"created_at"_s, SortOrder::descending, NullsOrder::last)
                                .rows();
    co_return listedRows(rows, &MoodComment::fromJson, "MoodComment");
}

QCoro::Task<QSet<QString>> MoodDataSource::fetchBookmarkedMoodIds() { return runBookmarks(*this); }

QCoro::Task<QSet<QString>> MoodDataSource::runBookmarks(MoodDataSource self) {
    const auto memberId = co_await self._preferences.loadUserId();
    const auto groupId = co_await self._preferences.loadGroupId();
    QSet<QString> ids;
    // Bookmarks belong to one member in one group, so with either id missing the answer is an
    // empty set and no request is sent.
    if (!memberId || !groupId) {
        co_return ids;
    }
    const QJsonArray rows = co_await self.client()
                                ->from(kBookmarks)
                                .select(u"daily_mood_id"_s)
                                .eq(u"group_id"_s, *groupId)
                                .eq(u"user_id"_s, *memberId)
                                .rows();
    for (const QJsonValue &row : rows) {
        const QJsonValue id = row.toObject().value(u"daily_mood_id"_s);
        if (id.isString()) {
            ids.insert(id.toString());
        }
    }
    co_return ids;
}

QCoro::Task<QStringList> MoodDataSource::saveDailyMood(MoodWrite write, bool isNew) {
    return runSave(*this, std::move(write), isNew);
}

// Only a create needs the saved member and group, and it fails before any request when one is
// missing. An update goes on with both empty and identifies the mood by its id alone.
QCoro::Task<QStringList> MoodDataSource::runSave(MoodDataSource self, MoodWrite write, bool isNew) {
    QString groupId;
    QString userId;
    if (isNew) {
        const auto member = co_await self._preferences.loadUserId();
        const auto group = co_await self._preferences.loadGroupId();
        if (!member || !group) {
            throw Exception(u"Group or User not found"_s);
        }
        userId = *member;
        groupId = *group;
    }
    SupabaseClient *client = self.client();
    const QJsonObject arguments = saveArguments(write, groupId, userId);
    // The lambdas capture this coroutine's locals by reference. That holds because the call is
    // awaited right here, so the frame outlives whichever way of saving runs; starting it without
    // awaiting would leave the references dangling.
    co_return co_await OptionalRpc::call<QStringList>(
        client, kSaveMood,
        [&] { return saveMoodByFunction(client, arguments); },
        [&] { return saveMoodByRows(client, write, groupId, userId, isNew); });
}

QCoro::Task<void> MoodDataSource::deleteDailyMood(QString id) { return runDelete(*this, std::move(id)); }

// A delete that matches no row is not an error to the backend, so the deleted ids are asked back
// and an empty answer is turned into a failure the user can see.
QCoro::Task<void> MoodDataSource::runDelete(MoodDataSource self, QString id) {
    const QJsonArray deleted =
        co_await self.client()->from(kMoods).delete_().eq(u"id"_s, id).select(u"id"_s).rows();
    if (deleted.isEmpty()) {
        throw Exception(u"Only its author can delete this mood"_s);
    }
}

QCoro::Task<void> MoodDataSource::createMoodComment(QString dailyMoodId, QString content, QString id) {
    return runCreateComment(*this, std::move(dailyMoodId), std::move(content), std::move(id));
}

QCoro::Task<void> MoodDataSource::runCreateComment(MoodDataSource self, QString dailyMoodId, QString content,
                                                   QString id) {
    const auto memberId = co_await self._preferences.loadUserId();
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!memberId || !groupId) {
        co_return;
    }
    // A comment sent again after its answer was lost is already stored under this id.
    co_await insertOnce(self.client(), kComments,
                        commentRow(id.isEmpty() ? Uuid::v4() : id, dailyMoodId, *groupId, *memberId, content));
}

QCoro::Task<void> MoodDataSource::deleteComment(QString id) { return runDeleteComment(*this, std::move(id)); }

// Unlike the deletion of a mood, this asks for no rows back, so an id that matches no comment
// passes without an error.
QCoro::Task<void> MoodDataSource::runDeleteComment(MoodDataSource self, QString id) {
    co_await self.client()->from(kComments).delete_().eq(u"id"_s, id).execute();
}

QCoro::Task<void> MoodDataSource::createMoodBookmark(QString dailyMoodId) {
    return runCreateBookmark(*this, std::move(dailyMoodId));
}

// Without a saved member or group this ends quietly and stores nothing, so finishing without an
// error does not prove that a bookmark exists.
QCoro::Task<void> MoodDataSource::runCreateBookmark(MoodDataSource self, QString dailyMoodId) {
    const auto memberId = co_await self._preferences.loadUserId();
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!memberId || !groupId) {
        co_return;
    }
    // The conflict key is mood and member, so adding the same bookmark again keeps the first row,
    // with its first id and group.
    co_await self.client()
        ->from(kBookmarks)
        .upsert(bookmarkRow(dailyMoodId, *memberId, *groupId), u"daily_mood_id,user_id"_s, true)
        .execute();
}

QCoro::Task<void> MoodDataSource::deleteMoodBookmark(QString dailyMoodId) {
    return runDeleteBookmark(*this, std::move(dailyMoodId));
}

// Needs only the member, not the group. The member condition keeps the request from matching other
// members' bookmarks of the same mood, and removing a bookmark that does not exist changes
// nothing.
QCoro::Task<void> MoodDataSource::runDeleteBookmark(MoodDataSource self, QString dailyMoodId) {
    const auto memberId = co_await self._preferences.loadUserId();
    if (!memberId) {
        co_return;
    }
    co_await self.client()
        ->from(kBookmarks)
        .delete_()
        .eq(u"daily_mood_id"_s, dailyMoodId)
        .eq(u"user_id"_s, *memberId)
        .execute();
}

} // namespace kivelo
