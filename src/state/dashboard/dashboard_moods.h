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

    bool operator==(const DashboardMoodEntry &other) const = default;
};

// Where the mood card's entries come from: the group's moods of the last seven days that the
// member may see, newest first. The loader is a plain function so that the mood journal (or a
// test) can plug its own in; the default one has no journal to read and answers no moods.
using DashboardMoodLoader = QCoro::Task<QList<DashboardMoodEntry>> (*)(Ref);
QCoro::Task<QList<DashboardMoodEntry>> loadDashboardMoodsFromJournal(Ref ref);
inline const StateProvider<DashboardMoodLoader> dashboardMoodLoaderProvider{
    &loadDashboardMoodsFromJournal, {.keepAlive = true, .name = QStringLiteral("dashboardMoodLoaderProvider")}};

QCoro::Task<QList<DashboardMoodEntry>> loadDashboardMoods(Ref ref);
inline const FutureProvider<QList<DashboardMoodEntry>> dashboardMoodsProvider{
    &loadDashboardMoods, {.name = QStringLiteral("dashboardMoodsProvider")}};

// What the mood card's record button does: opens the mood journal's form for a new mood over
// `over`. Until the journal offers its form, the button leads to the mood page.
using DashboardMoodRecorder = void (*)(ProviderContainer &container, QWidget *over);
void openMoodPageToRecord(ProviderContainer &container, QWidget *over);
inline const StateProvider<DashboardMoodRecorder> dashboardMoodRecorderProvider{
    &openMoodPageToRecord, {.keepAlive = true, .name = QStringLiteral("dashboardMoodRecorderProvider")}};

} // namespace kivelo
