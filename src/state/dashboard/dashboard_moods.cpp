#include "state/dashboard/dashboard_moods.h"

#include "state/mood/mood_state.h"
#include "state/navigation_state.h"

namespace kivelo {

QCoro::Task<QList<DashboardMoodEntry>> loadDashboardMoodsFromJournal(Ref ref) {
    // Watching the journal's value redraws the card when the mood form saves.
    const QList<DailyMood> moods = co_await ref.future(recentMemberMoodsProvider);
    QList<DashboardMoodEntry> entries;
    entries.reserve(moods.size());
    for (const DailyMood &mood : moods) {
        entries.append({mood.userId(), mood.user(), mood.moodType(), mood.recordedAt(),
                        mood.diaryText().value_or(QString()), mood.id()});
    }
    co_return entries;
}

QCoro::Task<QList<DashboardMoodEntry>> loadDashboardMoods(Ref ref) {
    const DashboardMoodLoader loader = ref.watch(dashboardMoodLoaderProvider);
    // The task is made before it is awaited (an argument built inside the await can be destroyed twice).
    QCoro::Task<QList<DashboardMoodEntry>> task = loader(ref);
    co_return co_await std::move(task);
}

void openMoodPageToRecord(ProviderContainer &container, QWidget *) {
    container.set(navigationRequestProvider, std::optional<DesktopPage>(DesktopPage::mood));
}

} // namespace kivelo
