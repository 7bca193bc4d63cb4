#pragma once

#include "foundation/core/timestamp.h"
#include "model/core/account/user.h"
#include "reactive/reactive.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace kivelo {

// What the dashboard's mood card shows of one recorded mood: whose it is, the mood on the journal's
// scale (-2 worst .. 2 best), when it was recorded and its diary text.
struct DashboardMoodEntry {
    QString memberId;
    std::optional<User> member; // the embedded member; may be absent
    int moodType = 0;
    Timestamp recordedAt;
    QString text;
    QString id; // the mood's; orders moods of one instant the way the mood journal does

    bool operator==(const DashboardMoodEntry &other) const = default;
};

// Where the mood card's entries come from: the group's moods of the last seven days that the
// member may see, newest first: the journal's recent moods by default; a test can plug its own in.
// (Both choices here outlive a household: they say where values come from, not what they are.)
using DashboardMoodLoader = QCoro::Task<QList<DashboardMoodEntry>> (*)(Ref);
QCoro::Task<QList<DashboardMoodEntry>> loadDashboardMoodsFromJournal(Ref ref);
inline const StateProvider<DashboardMoodLoader> dashboardMoodLoaderProvider{
    &loadDashboardMoodsFromJournal, {.keepAlive = true, .appWide = true, .name = QStringLiteral("dashboardMoodLoaderProvider")}};

QCoro::Task<QList<DashboardMoodEntry>> loadDashboardMoods(Ref ref);
inline const FutureProvider<QList<DashboardMoodEntry>> dashboardMoodsProvider{
    &loadDashboardMoods, {.name = QStringLiteral("dashboardMoodsProvider")}};

// What the mood card's record button does: the client sets it to open the mood journal's form for
// a new mood over `over` (the screens live above this layer); unset, it leads to the mood page.
using DashboardMoodRecorder = void (*)(ProviderContainer &container, QWidget *over);
void openMoodPageToRecord(ProviderContainer &container, QWidget *over);
inline const StateProvider<DashboardMoodRecorder> dashboardMoodRecorderProvider{
    &openMoodPageToRecord, {.keepAlive = true, .appWide = true, .name = QStringLiteral("dashboardMoodRecorderProvider")}};

} // namespace kivelo
