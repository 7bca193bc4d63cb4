#pragma once

#include "data/chore_data_source.h"
#include "data/preferences_service.h"
#include "reactive/provider.h"

#include <memory>

namespace kivelo {

// A thin layer over ChoreDataSource through which the chore values and notifiers reach the
// backend: every call is forwarded unchanged; it adds only today's date of getTodayChores and the
// saved member id of getCurrentUserId.
//
// Today's and the pending chores come from one combined read: calls of either made in the same
// turn of the event loop (the task list asks for both at once, and invalidates both together)
// share one request, sent once that turn is over; a call made after it was sent starts the next,
// so an answer never predates the call that receives it.
class ChoreRepository {
public:
    ChoreRepository(std::shared_ptr<ChoreDataSource> dataSource, PreferencesService preferences = {});

    QCoro::Task<QList<Chore>> getTodayChores();
    QCoro::Task<QList<Chore>> getPendingChores();
    QCoro::Task<QList<Chore>> getChoresByDateRange(Timestamp start, Timestamp end);
    QCoro::Task<Chore> createChore(NewChore input);
    QCoro::Task<void> deleteChore(QString id);
    QCoro::Task<Chore> skipChore(QString id);
    QCoro::Task<Chore> undoChoreCompletion(QString id);
    QCoro::Task<Chore> completeChoreWithUsers(QString choreId, QStringList memberIds, bool collaborative);
    QCoro::Task<QList<ChoreCompletionLog>> getCompletionLogs();
    QCoro::Task<ChoreStats> getStats(Timestamp start, Timestamp end);
    QCoro::Task<UserPointBalance> getUserPointBalance(QString memberId);
    QCoro::Task<QList<UserPointBalance>> getAllUserPointBalances();
    QCoro::Task<std::optional<QString>> getCurrentUserId();
    QCoro::Task<QList<User>> getGroupMembers();
    QCoro::Task<QList<ChoreCategory>> getCategories();
    QCoro::Task<void> createPresetCategories();
    QCoro::Task<ChoreCategory> createCategory(QString color, int defaultPoints, QString name);
    QCoro::Task<ChoreCategory> updateCategory(QString id, QString color, int defaultPoints, QString name);
    QCoro::Task<void> deleteCategory(QString id);

    QCoro::Task<QList<ChoreSchedule>> getSchedules();
    QCoro::Task<QList<ChoreSchedule>> getActiveSchedules();
    QCoro::Task<ChoreSchedule> createSchedule(ChoreScheduleInput input);
    QCoro::Task<ChoreSchedule> updateSchedule(QString id, ChoreScheduleInput input);
    QCoro::Task<void> deleteSchedule(QString id);
    QCoro::Task<QList<ChorePreset>> getPresets();
    QCoro::Task<ChorePreset> createPreset(ChorePresetInput input);
    QCoro::Task<ChorePreset> updatePreset(QString id, ChorePresetInput input);
    QCoro::Task<void> deletePreset(QString id);
    QCoro::Task<QList<ChoreReward>> getRewards();
    QCoro::Task<ChoreReward> createReward(QString title, int points, std::optional<QString> description);
    QCoro::Task<ChoreReward> updateReward(QString id, QString title, int points, std::optional<QString> description);
    QCoro::Task<void> deleteReward(QString id);
    QCoro::Task<ChoreRewardRedemption> redeemReward(QString rewardId, QString memberId);
    QCoro::Task<QList<ChoreRewardRedemption>> getRedemptions(std::optional<RedemptionStatus> status = std::nullopt);
    QCoro::Task<void> cancelRedemption(QString id);
    QCoro::Task<void> completeRedemption(QString id);

    const std::shared_ptr<ChoreDataSource> &dataSource() const { return _dataSource; }

    struct SharedRead;
    struct Batching;

private:
    std::shared_ptr<SharedRead> joinTaskListsRead();

    std::shared_ptr<ChoreDataSource> _dataSource;
    PreferencesService _preferences;
    std::shared_ptr<Batching> _batching;
};

inline const Provider<std::shared_ptr<ChoreRepository>> choreRepositoryProvider{
    [](Ref &ref) { return std::make_shared<ChoreRepository>(ref.watch(choreDataSourceProvider)); },
    {.keepAlive = true, .name = QStringLiteral("choreRepositoryProvider")}};

} // namespace kivelo
