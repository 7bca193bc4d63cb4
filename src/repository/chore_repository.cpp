/*
 * Holds the chore calls that need more than the inline forwards, or simply live outside the
 * header.
 */
#include "repository/chore_repository.h"

namespace kivelo {

ChoreRepository::ChoreRepository(std::shared_ptr<ChoreDataSource> dataSource, PreferencesService preferences)
    : _dataSource(std::move(dataSource)), _preferences(preferences) {}

// The clock is read at the call, so a list kept past midnight still shows the earlier day.
QCoro::Task<QList<Chore>> ChoreRepository::getTodayChores() { return _dataSource->fetchChoresByDate(Timestamp::now()); }

QCoro::Task<std::optional<QString>> ChoreRepository::getCurrentUserId() { return _preferences.loadUserId(); }

QCoro::Task<QList<Chore>> ChoreRepository::getPendingChores() { return _dataSource->fetchPendingChores(); }

} // namespace kivelo
