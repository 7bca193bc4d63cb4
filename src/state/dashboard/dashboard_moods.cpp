#include "state/dashboard/dashboard_moods.h"

#include "state/navigation_state.h"

namespace kivelo {

QCoro::Task<QList<DashboardMoodEntry>> loadDashboardMoodsFromJournal(Ref) {
    co_return QList<DashboardMoodEntry>{};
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
