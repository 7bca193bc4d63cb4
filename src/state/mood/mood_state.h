#pragma once

#include "data/mood_data_source.h"
#include "model/core/mood/daily_mood.h"
#include "model/core/mood/mood_comment.h"
#include "reactive/reactive.h"
#include "state/calendar/calendar_state.h"
#include "foundation/core/app_clock.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kivelo {

// How the mood page shows one member's moods.
enum class MoodViewMode { list, personalCalendar };
QString toString(MoodViewMode mode);

// The page's selections; they live as long as the container.
inline const StateProvider<QDateTime> selectedMoodMonthProvider{
    [](Ref &) { return AppClock::now(); },
    {.keepAlive = true, .name = QStringLiteral("selectedMoodMonthProvider")}};
// The member whose moods the page shows; none means all members.
inline const StateProvider<std::optional<QString>> selectedMoodUserIdProvider{
    std::optional<QString>(), {.keepAlive = true, .name = QStringLiteral("selectedMoodUserIdProvider")}};
inline const StateProvider<MoodViewMode> moodViewModeProvider{
    MoodViewMode::personalCalendar, {.keepAlive = true, .name = QStringLiteral("moodViewModeProvider")}};

// The saved member id (the current member of the current group).
QCoro::Task<std::optional<QString>> loadMyMemberId(Ref ref);
inline const FutureProvider<std::optional<QString>> myMemberIdProvider{
    &loadMyMemberId, {.name = QStringLiteral("myMemberIdProvider")}};

// The group's moods of the selected month, newest first. Kept while the client runs, so switching
// back to the mood page paints the month at once; the page refreshes it each time it is built
// (the previous moods stay on show meanwhile).
QCoro::Task<QList<DailyMood>> loadMonthlyMoods(Ref ref);
inline const FutureProvider<QList<DailyMood>> monthlyMoodsProvider{
    &loadMonthlyMoods, {.keepAlive = true, .name = QStringLiteral("monthlyMoodsProvider")}};

// The group's members as the mood page shows them (the same read as the calendar's), kept and
// refreshed like the month's moods.
inline const FutureProvider<QList<User>> moodMembersProvider{
    &loadGroupMembers, {.keepAlive = true, .name = QStringLiteral("moodMembersProvider")}};

// The monthly moods the page may show for the selected member (all members: everything visible).
QCoro::Task<QList<DailyMood>> loadFilteredMoods(Ref ref);
inline const FutureProvider<QList<DailyMood>> filteredMoodsProvider{
    &loadFilteredMoods, {.name = QStringLiteral("filteredMoodsProvider")}};

// The group's moods of today and the seven days before, newest first (the dashboard's card).
QCoro::Task<QList<DailyMood>> loadRecentMemberMoods(Ref ref);
inline const FutureProvider<QList<DailyMood>> recentMemberMoodsProvider{
    &loadRecentMemberMoods, {.name = QStringLiteral("recentMemberMoodsProvider")}};

QCoro::Task<QList<MoodComment>> loadMoodComments(Ref ref, QString dailyMoodId);
inline const FutureProviderFamily<QList<MoodComment>, QString> moodCommentsProvider{
    &loadMoodComments, {.name = QStringLiteral("moodCommentsProvider")}};

QCoro::Task<QSet<QString>> loadBookmarkedMoodIds(Ref ref);
inline const FutureProvider<QSet<QString>> bookmarkedMoodIdsProvider{
    &loadBookmarkedMoodIds, {.name = QStringLiteral("bookmarkedMoodIdsProvider")}};

namespace mood_rules {

// Whether the current member may see the mood: not private, or their own.
bool isVisibleTo(const DailyMood &mood, const std::optional<QString> &myMemberId);
// The moods a view shows: with no member selected, every visible mood; with one selected, that
// member's visible moods. Keeps the order.
QList<DailyMood> filterFor(const QList<DailyMood> &moods, const std::optional<QString> &selectedMemberId,
                           const std::optional<QString> &myMemberId);
// Whether a mood recorded at `at` with the id `id` is newer than one at `otherAt` with `otherId`:
// the later recorded; at the same instant, the greater id. The one order of moods wherever a view
// picks "the newest" (a day's face, the ring of both calendars, the list's framed card, the
// dashboard's card), so two moods of one instant never make two views pick differently,
// whatever order each view's list holds them in.
bool isNewer(const Timestamp &at, const QString &id, const Timestamp &otherAt, const QString &otherId);
bool isNewer(const DailyMood &mood, const DailyMood &other);
// Each member's newest mood (isNewer), in the order in which the members first appear. The one
// rule for "a member's mood" wherever moods are shown: the ring of both calendars and the
// dashboard's card, whatever record each of them holds.
template <typename Mood, typename MemberOf, typename TimeOf, typename IdOf>
QList<Mood> newestPerMember(const QList<Mood> &moods, MemberOf memberOf, TimeOf timeOf, IdOf idOf) {
    QList<Mood> kept;
    QHash<QString, qsizetype> position;
    for (const Mood &mood : moods) {
        const QString member = std::invoke(memberOf, mood);
        const auto it = position.constFind(member);
        if (it == position.cend()) {
            position.insert(member, kept.size());
            kept.append(mood);
        } else if (isNewer(std::invoke(timeOf, mood), std::invoke(idOf, mood), std::invoke(timeOf, kept.at(*it)),
                           std::invoke(idOf, kept.at(*it)))) {
            kept[*it] = mood;
        }
    }
    return kept;
}
QHash<QString, DailyMood> latestPerMember(const QList<DailyMood> &moods);
// Whether `mood` rather than `other` shows their shared day: a day with several moods shows its
// newest one (isNewer), so the member's newest mood, the one the calendars ring and the dashboard
// shows, is always the face of its day.
bool showsDayBefore(const DailyMood &mood, const DailyMood &other);
// The mood that shows each local day (showsDayBefore), for one member's moods.
QMap<QDate, DailyMood> facePerDay(const QList<DailyMood> &moods);
// The moods sorted newest first (isNewer).
QList<DailyMood> newestFirst(QList<DailyMood> moods);

} // namespace mood_rules

} // namespace kivelo
