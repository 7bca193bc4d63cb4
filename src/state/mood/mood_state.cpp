/*
 * Loads the moods, comments and bookmarks for the views and holds the rules by which moods are
 * filtered, ordered and picked. The loaders watch the providers they depend on, so a new month or
 * member leads to a new load. Fetched moods pass through filterFor before a view gets them from
 * the filtered or the recent list. The functions in mood_rules work on their arguments alone, and
 * isNewer decides for all of them which of two moods is the newer.
 */
#include "state/mood/mood_state.h"

#include <algorithm>

namespace kivelo {

using namespace Qt::StringLiterals;

QString toString(MoodViewMode mode) {
    return mode == MoodViewMode::list ? u"MoodViewMode.list"_s : u"MoodViewMode.personalCalendar"_s;
}

QCoro::Task<std::optional<QString>> loadMyMemberId(Ref ref) {
    Q_UNUSED(ref);
    co_return co_await PreferencesService().loadUserId();
}

QCoro::Task<QList<DailyMood>> loadMonthlyMoods(Ref ref) {
    const auto source = ref.watch(moodDataSourceProvider);
    const QDateTime month = ref.watch(selectedMoodMonthProvider);
    co_return co_await source->fetchMonthlyMoods(month);
}

QCoro::Task<QList<DailyMood>> loadFilteredMoods(Ref ref) {
    const std::optional<QString> selected = ref.watch(selectedMoodUserIdProvider);
    // Waits for the month's shared load instead of fetching again, so choosing another member only
    // filters anew.
    const QList<DailyMood> moods = co_await ref.future(monthlyMoodsProvider);
    const std::optional<QString> me = co_await PreferencesService().loadUserId();
    co_return mood_rules::filterFor(moods, selected, me);
}

QCoro::Task<QList<DailyMood>> loadRecentMemberMoods(Ref ref) {
    const auto source = ref.watch(moodDataSourceProvider);
    const QList<DailyMood> moods = co_await source->fetchRecentMoods();
    const std::optional<QString> me = co_await PreferencesService().loadUserId();
    // No member is selected here, so the filter drops just the private moods of others.
    co_return mood_rules::newestFirst(mood_rules::filterFor(moods, std::nullopt, me));
}

QCoro::Task<QList<MoodComment>> loadMoodComments(Ref ref, QString dailyMoodId) {
    const auto source = ref.watch(moodDataSourceProvider);
    co_return co_await source->fetchMoodComments(dailyMoodId);
}

QCoro::Task<QSet<QString>> loadBookmarkedMoodIds(Ref ref) {
    const auto source = ref.watch(moodDataSourceProvider);
    co_return co_await source->fetchBookmarkedMoodIds();
}

namespace mood_rules {

bool isVisibleTo(const DailyMood &mood, const std::optional<QString> &myMemberId) {
    // With no saved member id, private moods are hidden from view; the test of `myMemberId` also
    // protects the dereference.
    return !mood.isPrivate() || (myMemberId && mood.userId() == *myMemberId);
}

QList<DailyMood> filterFor(const QList<DailyMood> &moods, const std::optional<QString> &selectedMemberId,
                           const std::optional<QString> &myMemberId) {
    QList<DailyMood> out;
    for (const DailyMood &mood : moods) {
        if (selectedMemberId && mood.userId() != *selectedMemberId) {
            continue;
        }
        if (isVisibleTo(mood, myMemberId)) {
            out.append(mood);
        }
    }
    return out;
}

bool isNewer(const Timestamp &at, const QString &id, const Timestamp &otherAt, const QString &otherId) {
    // By instant, whatever the form (UTC or local) each time was read in.
    const std::weak_ordering order = at <=> otherAt;
    if (order != 0) return order > 0;
    // At one instant, id "b" is newer than "a" and not the reverse. A mood is never newer than
    // itself, which the sort below requires of its comparison.
    return otherId < id;
}

bool isNewer(const DailyMood &mood, const DailyMood &other) {
    return isNewer(mood.recordedAt(), mood.id(), other.recordedAt(), other.id());
}

QHash<QString, DailyMood> latestPerMember(const QList<DailyMood> &moods) {
    QHash<QString, DailyMood> latest;
    // One mood per member is left by now, so no insert replaces another.
    for (const DailyMood &mood : newestPerMember(moods, &DailyMood::userId, &DailyMood::recordedAt, &DailyMood::id)) {
        latest.insert(mood.userId(), mood);
    }
    return latest;
}

bool showsDayBefore(const DailyMood &mood, const DailyMood &other) { return isNewer(mood, other); }

QMap<QDate, DailyMood> facePerDay(const QList<DailyMood> &moods) {
    QMap<QDate, DailyMood> days;
    for (const DailyMood &mood : moods) {
        // The local date decides: at UTC+1, a mood recorded at 23:30 UTC belongs to the next day.
        const QDate day = mood.recordedAtLocal().date();
        const auto it = days.constFind(day);
        if (it == days.cend() || showsDayBefore(mood, *it)) {
            days.insert(day, mood);
        }
    }
    return days;
}

// Sorts its own copy, so the caller's list keeps its order.
QList<DailyMood> newestFirst(QList<DailyMood> moods) {
    std::stable_sort(moods.begin(), moods.end(), [](const DailyMood &a, const DailyMood &b) { return isNewer(a, b); });
    return moods;
}

} // namespace mood_rules

} // namespace kivelo
