/*
 * Gives the chore state one object to call for chores, categories, schedules, presets, rewards and
 * points. Calls go to the shared data source and return its task directly, except for the current
 * member's id, which comes from the preferences. Nothing is cached here, so after a write the
 * caller has to fetch again to see new lists. The provider at the end builds the repository with
 * default preferences.
 */
#pragma once

#include "data/chore_data_source.h"
#include "data/preferences_service.h"
#include "reactive/provider.h"

#include <memory>
#include <utility>

namespace kivelo {

// A thin layer over ChoreDataSource through which the chore values and notifiers reach the
// backend: every call is forwarded unchanged (each forward is written once, here); it adds only
// today's date of getTodayChores and the saved member id of getCurrentUserId.
class ChoreRepository {
public:
    // The data source must not be null, as the calls dereference it unchecked. The preferences can
    // be left out, which is what the provider below does.
    ChoreRepository(std::shared_ptr<ChoreDataSource> dataSource, PreferencesService preferences = {});

    QCoro::Task<QList<Chore>> getTodayChores();
    QCoro::Task<QList<Chore>> getPendingChores();
    // Both ends are passed on as given; their order is not checked here.
    QCoro::Task<QList<Chore>> getChoresByDateRange(Timestamp start, Timestamp end) {
        return _dataSource->fetchChoresByDateRange(start, end);
    }
    QCoro::Task<Chore> createChore(NewChore input) { return _dataSource->createChore(std::move(input)); }
    QCoro::Task<void> deleteChore(QString id) { return _dataSource->deleteChore(std::move(id)); }
    QCoro::Task<Chore> skipChore(QString id) { return _dataSource->skipChore(std::move(id)); }
    // Without `completedAt` the data source gets an empty optional, not the current time.
    QCoro::Task<Chore> undoChoreCompletion(QString id, std::optional<Timestamp> completedAt = std::nullopt) {
        return _dataSource->undoChoreCompletion(std::move(id), completedAt);
    }
    // Here `completedAt` is a string, while undoChoreCompletion takes an optional Timestamp, so a
    // value from one call cannot be passed to the other without converting it.
    QCoro::Task<Chore> completeChoreWithUsers(QString choreId, QStringList memberIds, bool collaborative,
                                              QString completedAt = {}) {
        return _dataSource->completeChoreWithUsers(std::move(choreId), std::move(memberIds), collaborative,
                                                   std::move(completedAt));
    }
    QCoro::Task<QList<ChoreCompletionLog>> getCompletionLogs() { return _dataSource->fetchCompletionLogs(); }
    QCoro::Task<ChoreStats> getStats(Timestamp start, Timestamp end) {
        return _dataSource->fetchChoreStats(start, end);
    }
    QCoro::Task<UserPointBalance> getUserPointBalance(QString memberId) {
        return _dataSource->fetchUserPointBalance(std::move(memberId));
    }
    QCoro::Task<QList<UserPointBalance>> getAllUserPointBalances() { return _dataSource->fetchAllUserPointBalances(); }
    // The answer is optional, so callers must handle having no saved member id before passing it
    // to calls such as getUserPointBalance, which need a plain string.
    QCoro::Task<std::optional<QString>> getCurrentUserId();
    QCoro::Task<QList<User>> getGroupMembers() { return _dataSource->fetchGroupMembers(); }
    QCoro::Task<QList<ChoreCategory>> getCategories() { return _dataSource->fetchChoreCategories(); }
    QCoro::Task<void> createPresetCategories() { return _dataSource->createPresetChoreCategories(); }
    // The color comes first and the name third. Both are strings, so swapping them still compiles.
    QCoro::Task<ChoreCategory> createCategory(QString color, int defaultPoints, QString name, QString id = {}) {
        return _dataSource->createChoreCategory(std::move(color), defaultPoints, std::move(name), std::move(id));
    }
    // The id leads here but comes last in createCategory; the compiler cannot catch a mix-up among
    // these strings.
    QCoro::Task<ChoreCategory> updateCategory(QString id, QString color, int defaultPoints, QString name) {
        return _dataSource->updateChoreCategory(std::move(id), std::move(color), defaultPoints, std::move(name));
    }
    QCoro::Task<void> deleteCategory(QString id) { return _dataSource->deleteChoreCategory(std::move(id)); }

    QCoro::Task<QList<ChoreSchedule>> getSchedules() { return _dataSource->fetchChoreSchedules(); }
    QCoro::Task<QList<ChoreSchedule>> getActiveSchedules() { return _dataSource->fetchActiveChoreSchedules(); }
    // Create and update share one input type; only the separate id tells which schedule an update
    // is for.
    QCoro::Task<ChoreSchedule> createSchedule(ChoreScheduleInput input) {
        return _dataSource->createChoreSchedule(std::move(input));
    }
    QCoro::Task<ChoreSchedule> updateSchedule(QString id, ChoreScheduleInput input) {
        return _dataSource->updateChoreSchedule(std::move(id), std::move(input));
    }
    QCoro::Task<void> deleteSchedule(QString id) { return _dataSource->deleteChoreSchedule(std::move(id)); }
    QCoro::Task<QList<ChorePreset>> getPresets() { return _dataSource->fetchChorePresets(); }
    QCoro::Task<ChorePreset> createPreset(ChorePresetInput input) {
        return _dataSource->createChorePreset(std::move(input));
    }
    // As with schedules, the id is a separate argument next to the input type that createPreset
    // also takes.
    QCoro::Task<ChorePreset> updatePreset(QString id, ChorePresetInput input) {
        return _dataSource->updateChorePreset(std::move(id), std::move(input));
    }
    QCoro::Task<void> deletePreset(QString id) { return _dataSource->deleteChorePreset(std::move(id)); }
    QCoro::Task<QList<ChoreReward>> getRewards() { return _dataSource->fetchChoreRewards(); }
    // The description is optional, so a reward without one is distinct from a reward with an empty
    // text, and that difference is passed on.
    QCoro::Task<ChoreReward> createReward(QString title, int points, std::optional<QString> description,
                                          QString id = {}) {
        return _dataSource->createChoreReward(std::move(title), points, std::move(description), std::move(id));
    }
    // Takes the full set of fields rather than a partial change, so a caller editing only the
    // points must still supply the current title and description.
    QCoro::Task<ChoreReward> updateReward(QString id, QString title, int points, std::optional<QString> description) {
        return _dataSource->updateChoreReward(std::move(id), std::move(title), points, std::move(description));
    }
    QCoro::Task<void> deleteReward(QString id) { return _dataSource->deleteChoreReward(std::move(id)); }
    // Three strings in a row: the reward, then the member, then the id for the redemption itself.
    // The point balance is not checked here before the call.
    QCoro::Task<ChoreRewardRedemption> redeemReward(QString rewardId, QString memberId, QString id = {}) {
        return _dataSource->createRewardRedemption(std::move(rewardId), std::move(memberId), std::move(id));
    }
    // With no status given, an empty optional is passed on, so the choice of what to return is
    // left to the data source.
    QCoro::Task<QList<ChoreRewardRedemption>> getRedemptions(std::optional<RedemptionStatus> status = std::nullopt) {
        return _dataSource->fetchRewardRedemptions(std::move(status));
    }
    // Expects the id of a redemption, not of the reward it was made for; both are plain strings.
    QCoro::Task<void> cancelRedemption(QString id) { return _dataSource->cancelRewardRedemption(std::move(id)); }
    QCoro::Task<void> completeRedemption(QString id) { return _dataSource->completeRewardRedemption(std::move(id)); }

    // For code that needs the data source itself. The reference is to the member, so copy the
    // pointer to keep it beyond the repository's life.
    const std::shared_ptr<ChoreDataSource> &dataSource() const { return _dataSource; }

private:
    // Shared ownership: the source stays alive at least as long as this repository.
    std::shared_ptr<ChoreDataSource> _dataSource;
    // Held by value and used only by getCurrentUserId.
    PreferencesService _preferences;
};

// Each build makes a new object, and shared_ptr compares by address, so listeners see a rebuild as
// a change.
inline const Provider<std::shared_ptr<ChoreRepository>> choreRepositoryProvider{
    [](Ref &ref) { return std::make_shared<ChoreRepository>(ref.watch(choreDataSourceProvider)); },
    {.keepAlive = true, .name = QStringLiteral("choreRepositoryProvider")}};

} // namespace kivelo
