#pragma once

#include "data/chore_data_source.h"
#include "state/chore/chore_write_notifier.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

// Chore writes. Each answers whether it went through; the callers invalidate the values they
// show afterwards.
class ChoreNotifier : public ChoreWriteNotifier {
public:
    QCoro::Task<bool> createChore(NewChore input);
    QCoro::Task<bool> deleteChore(QString id);
    QCoro::Task<bool> skipChore(QString id);
    // `completedAt`: the completion the member saw (ChoreDataSource::undoChoreCompletion).
    QCoro::Task<bool> undoChoreCompletion(QString id, std::optional<Timestamp> completedAt = std::nullopt);
    // Also throws the failure on, so the completion dialog can show it and stay open.
    // `completedAt` keys the completion (ChoreDataSource::completeChoreWithUsers).
    QCoro::Task<bool> completeChoreWithUsers(QString choreId, QStringList memberIds, bool collaborative,
                                             QString completedAt = {});
};

class ChoreCategoryNotifier : public ChoreWriteNotifier {
public:
    // `id`: the editor's, the same for every save of one new category (empty: a new one).
    QCoro::Task<bool> createCategory(QString color, int defaultPoints, QString name, QString id = {});
    QCoro::Task<bool> updateCategory(QString id, QString color, int defaultPoints, QString name);
    QCoro::Task<bool> deleteCategory(QString id);
};

class ChoreScheduleNotifier : public ChoreWriteNotifier {
public:
    QCoro::Task<bool> createSchedule(ChoreScheduleInput input);
    QCoro::Task<bool> updateSchedule(QString id, ChoreScheduleInput input);
    QCoro::Task<bool> deleteSchedule(QString id);
};

class ChorePresetNotifier : public ChoreWriteNotifier {
public:
    QCoro::Task<bool> createPreset(ChorePresetInput input);
    QCoro::Task<bool> updatePreset(QString id, ChorePresetInput input);
    QCoro::Task<bool> deletePreset(QString id);
};

class ChoreRewardNotifier : public ChoreWriteNotifier {
public:
    QCoro::Task<bool> createReward(QString title, int points, std::optional<QString> description, QString id = {});
    QCoro::Task<bool> updateReward(QString id, QString title, int points, std::optional<QString> description);
    QCoro::Task<bool> deleteReward(QString id);
    // `id` keys the exchange (ChoreDataSource::createRewardRedemption).
    QCoro::Task<bool> redeemReward(QString rewardId, QString memberId, QString id = {});
    QCoro::Task<bool> cancelRedemption(QString id);
    QCoro::Task<bool> completeRedemption(QString id);
};

inline const NotifierProvider<ChoreNotifier> choreNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("choreNotifierProvider")}};
inline const NotifierProvider<ChoreCategoryNotifier> choreCategoryNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("choreCategoryNotifierProvider")}};
inline const NotifierProvider<ChoreScheduleNotifier> choreScheduleNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("choreScheduleNotifierProvider")}};
inline const NotifierProvider<ChorePresetNotifier> chorePresetNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("chorePresetNotifierProvider")}};
inline const NotifierProvider<ChoreRewardNotifier> choreRewardNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("choreRewardNotifierProvider")}};

} // namespace kivelo
