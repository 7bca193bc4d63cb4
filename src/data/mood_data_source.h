#pragma once

#include "foundation/core/exception.h"

#include "data/preferences_service.h"
#include "model/core/mood/daily_mood.h"
#include "model/core/mood/mood_comment.h"
#include "reactive/provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class SupabaseClient;

// A mood as the form saves it: a new one (id made by the caller) or changes to an existing one,
// with the pictures to link (already uploaded) and the links to drop.
struct MoodWrite {
    QString id;
    int moodType = 0;
    std::optional<QString> diaryText;
    bool isPrivate = false;
    QDateTime recordedAt;
    QStringList addedImageIds;
    QStringList removedImageIds;
};

// A save that stored the mood with its new pictures and then failed (removing the links the user
// dropped, on a backend without the save function): the error is the failed step's, and the new
// pictures are in use, so the caller keeps them (it removes uploads after any other failure).
class MoodPicturesKeptError : public Exception {
public:
    using Exception::Exception;
};

// The mood journal's only access to the backend: the group's moods with their authors and
// pictures, a mood's comments and the current member's bookmarks. Reads ask only for moods that are
// not private or are the current member's own; the backend enforces the same rule, so another
// member's private mood never arrives whatever is asked. A mood and its picture links are written
// in one server transaction (on a backend without that function: in separate requests, ordered so
// that a failure part-way loses nothing); only the author may change or delete a mood or a comment.
class MoodDataSource {
public:
    // The embedded selects, as sent.
    static const QString kMoodSelect;
    static const QString kCommentSelect;

    explicit MoodDataSource(PreferencesService preferences = {}, SupabaseClient *client = nullptr);

    // The group's moods of the month that contains `month` (local days), newest first. Without a
    // saved group: none, and nothing is sent.
    QCoro::Task<QList<DailyMood>> fetchMonthlyMoods(QDateTime month);
    // The group's moods recorded in [start, end] (both inclusive), newest first.
    QCoro::Task<QList<DailyMood>> fetchMoodsByDateRange(QString groupId, QDateTime start, QDateTime end);
    // The group's moods of the last eight local days (today and the seven before), newest first;
    // what the dashboard shows. Without a saved group: none.
    QCoro::Task<QList<DailyMood>> fetchRecentMoods();
    // A mood's comments, newest first.
    QCoro::Task<QList<MoodComment>> fetchMoodComments(QString dailyMoodId);
    // The ids of the moods the current member bookmarked in the current group.
    QCoro::Task<QSet<QString>> fetchBookmarkedMoodIds();

    // Creates (for the current member and group) or updates the mood and changes its links in one
    // transaction: createDailyMood or updateDailyMood, then insertMoodImages and deleteMoodImages,
    // by one server function, or by those table calls where the backend lacks it. Fails with "Group or User not found" before anything is sent when either is
    // missing on a create. Answers the ids of unlinked pictures that no mood shows any more.
    QCoro::Task<QStringList> saveDailyMood(MoodWrite write, bool isNew);
    // Deletes the mood (one request; its links, comments and bookmarks go with it on the backend).
    // Its stored pictures stay: another row may still name them. Fails when no mood was deleted
    // (not the caller's, or gone).
    QCoro::Task<void> deleteDailyMood(QString id);

    // Stores the comment under `id`; sent again with the same id, it stores nothing more.
    QCoro::Task<void> createMoodComment(QString id, QString dailyMoodId, QString groupId, QString userId,
                                        QString content);
    QCoro::Task<void> deleteComment(QString id);
    // A member's bookmark of a mood is one row however often it is added.
    QCoro::Task<void> createMoodBookmark(QString dailyMoodId);
    QCoro::Task<void> deleteMoodBookmark(QString dailyMoodId);

    // First and last instant (local) of the month that contains `month`.
    static QDateTime monthStart(const QDateTime &month);
    static QDateTime monthEnd(const QDateTime &month);
    // A local instant as sent: UTC ISO-8601 with milliseconds and "Z".
    static QString wireTime(const QDateTime &time);

private:
    static QCoro::Task<QList<DailyMood>> runMonthly(MoodDataSource self, QDateTime month);
    static QCoro::Task<QList<DailyMood>> runRange(MoodDataSource self, QString groupId, QDateTime start,
                                                  QDateTime end);
    static QCoro::Task<QList<DailyMood>> runRecent(MoodDataSource self);
    static QCoro::Task<QList<MoodComment>> runComments(MoodDataSource self, QString dailyMoodId);
    static QCoro::Task<QSet<QString>> runBookmarks(MoodDataSource self);
    static QCoro::Task<QStringList> runSave(MoodDataSource self, MoodWrite write, bool isNew);
    static QCoro::Task<void> runDelete(MoodDataSource self, QString id);
    static QCoro::Task<void> runCreateComment(MoodDataSource self, QJsonObject row);
    static QCoro::Task<void> runDeleteComment(MoodDataSource self, QString id);
    static QCoro::Task<void> runCreateBookmark(MoodDataSource self, QString dailyMoodId);
    static QCoro::Task<void> runDeleteBookmark(MoodDataSource self, QString dailyMoodId);
    SupabaseClient *client() const;

    PreferencesService _preferences;
    SupabaseClient *_client;
};

inline const Provider<std::shared_ptr<MoodDataSource>> moodDataSourceProvider{
    [](Ref &ref) { return std::make_shared<MoodDataSource>(ref.watch(preferencesServiceProvider), nullptr); },
    {.keepAlive = true, .name = QStringLiteral("moodDataSourceProvider")}};

} // namespace kivelo
