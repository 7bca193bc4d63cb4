#include "data/mood_data_source.h"

#include "data/json_values.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/uuid.h"
#include "supabase/postgrest_filter.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

const QString kMoods = u"daily_moods"_s;
const QString kComments = u"mood_comments"_s;
const QString kBookmarks = u"mood_bookmarks"_s;
const QString kUserSelect =
    u"user:user_id(id,name,created_at,avatar_type,custom_avatar_image_id,avatar:avatars(id,name,type,url,created_at,updated_at))"_s;

// The saved member id is spliced into a filter expression: only a real UUID goes there.
std::optional<QString> validMemberId(const std::optional<QString> &id) {
    if (!id || QUuid::fromString(*id).isNull()) {
        return std::nullopt;
    }
    return id;
}

QList<PostgrestFilter> privacyFilter(const std::optional<QString> &memberId) {
    QList<PostgrestFilter> filters{PostgrestFilter::eq(u"is_private"_s, false)};
    if (memberId) {
        filters.append(PostgrestFilter::eq(u"user_id"_s, *memberId));
    }
    return filters;
}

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

QJsonObject idArgument(const QString &id) {
    QJsonObject o;
    o.insert(u"_id"_s, id);
    return o;
}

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
    o.insert(u"id"_s, Uuid::v4());
    o.insert(u"daily_mood_id"_s, moodId);
    o.insert(u"user_id"_s, userId);
    o.insert(u"group_id"_s, groupId);
    return o;
}

} // namespace

const QString MoodDataSource::kMoodSelect =
    u"*,"_s + kUserSelect +
    u",mood_images:daily_mood_images(*,image:image_id(id,group_id,file_path,size,type,uploaded_at,uploaded_by_user_id,created_at,updated_at))"_s;
const QString MoodDataSource::kCommentSelect = u"*,"_s + kUserSelect;

MoodDataSource::MoodDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

SupabaseClient *MoodDataSource::client() const {
    SupabaseClient *client = _client != nullptr ? _client : SupabaseClient::instance();
    if (client == nullptr) {
        throw Exception(u"Backend is not initialised"_s);
    }
    return client;
}

QDateTime MoodDataSource::monthStart(const QDateTime &month) {
    const QDate d = month.toLocalTime().date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::LocalTime);
}

QDateTime MoodDataSource::monthEnd(const QDateTime &month) {
    const QDate d = month.toLocalTime().date();
    const QDate last(d.year(), d.month(), d.daysInMonth());
    return QDateTime(last, QTime(23, 59, 59, 999), Qt::LocalTime);
}

QString MoodDataSource::wireTime(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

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

QCoro::Task<QList<DailyMood>> MoodDataSource::runRange(MoodDataSource self, QString groupId, QDateTime start,
                                                       QDateTime end) {
    const auto memberId = validMemberId(co_await self._preferences.loadUserId());
    const QJsonArray rows = co_await self.client()
                                ->from(kMoods)
                                .select(kMoodSelect)
                                .eq(u"group_id"_s, groupId)
                                .gte(u"recorded_at"_s, wireTime(start))
                                .lte(u"recorded_at"_s, wireTime(end))
                                .or_(privacyFilter(memberId))
                                .order(u"recorded_at"_s, SortOrder::descending, NullsOrder::last)
                                .rows();
    co_return JsonReader::rows(rows, &DailyMood::fromJson);
}

QCoro::Task<QList<DailyMood>> MoodDataSource::fetchRecentMoods() { return runRecent(*this); }

QCoro::Task<QList<DailyMood>> MoodDataSource::runRecent(MoodDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<DailyMood>{};
    }
    const QDate today = QDate::currentDate();
    const QDateTime start(today.addDays(-7), QTime(0, 0), Qt::LocalTime);
    const QDateTime end(today, QTime(23, 59, 59), Qt::LocalTime);
    co_return co_await runRange(self, *groupId, start, end);
}

QCoro::Task<QList<MoodComment>> MoodDataSource::fetchMoodComments(QString dailyMoodId) {
    return runComments(*this, std::move(dailyMoodId));
}

QCoro::Task<QList<MoodComment>> MoodDataSource::runComments(MoodDataSource self, QString dailyMoodId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kComments)
                                .select(kCommentSelect)
                                .eq(u"daily_mood_id"_s, dailyMoodId)
                                .order(u"created_at"_s, SortOrder::descending, NullsOrder::last)
                                .rows();
    co_return JsonReader::rows(rows, &MoodComment::fromJson);
}

QCoro::Task<QSet<QString>> MoodDataSource::fetchBookmarkedMoodIds() { return runBookmarks(*this); }

QCoro::Task<QSet<QString>> MoodDataSource::runBookmarks(MoodDataSource self) {
    const auto memberId = co_await self._preferences.loadUserId();
    const auto groupId = co_await self._preferences.loadGroupId();
    QSet<QString> ids;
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
    const PostgrestResponse answer =
        co_await self.client()->rpc(u"save_daily_mood"_s, saveArguments(write, groupId, userId)).execute();
    QStringList released;
    for (const QJsonValue &id : answer.data.toObject().value(u"released_image_ids"_s).toArray()) {
        released.append(id.toString());
    }
    co_return released;
}

QCoro::Task<QList<ReleasedPicture>> MoodDataSource::deleteDailyMood(QString id) {
    return runDelete(*this, std::move(id));
}

QCoro::Task<QList<ReleasedPicture>> MoodDataSource::runDelete(MoodDataSource self, QString id) {
    const PostgrestResponse answer = co_await self.client()->rpc(u"delete_daily_mood"_s, idArgument(id)).execute();
    QList<ReleasedPicture> pictures;
    for (const QJsonValue &row : answer.data.toArray()) {
        const JsonReader r(row.toObject());
        pictures.append(ReleasedPicture{r.string(u"id"_s), r.string(u"file_path"_s)});
    }
    co_return pictures;
}

QCoro::Task<void> MoodDataSource::createMoodComment(QString dailyMoodId, QString content) {
    return runCreateComment(*this, std::move(dailyMoodId), std::move(content));
}

QCoro::Task<void> MoodDataSource::runCreateComment(MoodDataSource self, QString dailyMoodId, QString content) {
    const auto memberId = co_await self._preferences.loadUserId();
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!memberId || !groupId) {
        co_return;
    }
    co_await self.client()
        ->from(kComments)
        .insert(commentRow(Uuid::v4(), dailyMoodId, *groupId, *memberId, content))
        .execute();
}

QCoro::Task<void> MoodDataSource::deleteComment(QString id) { return runDeleteComment(*this, std::move(id)); }

QCoro::Task<void> MoodDataSource::runDeleteComment(MoodDataSource self, QString id) {
    co_await self.client()->from(kComments).delete_().eq(u"id"_s, id).execute();
}

QCoro::Task<void> MoodDataSource::createMoodBookmark(QString dailyMoodId) {
    return runCreateBookmark(*this, std::move(dailyMoodId));
}

QCoro::Task<void> MoodDataSource::runCreateBookmark(MoodDataSource self, QString dailyMoodId) {
    const auto memberId = co_await self._preferences.loadUserId();
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!memberId || !groupId) {
        co_return;
    }
    co_await self.client()
        ->from(kBookmarks)
        .upsert(bookmarkRow(dailyMoodId, *memberId, *groupId), u"daily_mood_id,user_id"_s, true)
        .execute();
}

QCoro::Task<void> MoodDataSource::deleteMoodBookmark(QString dailyMoodId) {
    return runDeleteBookmark(*this, std::move(dailyMoodId));
}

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
