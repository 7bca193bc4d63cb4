#include "repository/chore_repository.h"

#include "reactive/launch.h"

#include <QCoreApplication>

#include <coroutine>
#include <exception>
#include <vector>

namespace kivelo {

// One combined read and the calls waiting for it.
struct ChoreRepository::SharedRead {
    bool finished = false;
    ChoreTaskLists value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

// The read that calls may still join (not sent yet), if any.
struct ChoreRepository::Batching {
    std::shared_ptr<SharedRead> open;
};

namespace {

// Held as a named local: the coroutine's own argument keeps the read alive.
struct SharedReadAwaiter {
    ChoreRepository::SharedRead *read;
    bool await_ready() const noexcept { return read->finished; }
    void await_suspend(std::coroutine_handle<> waiting) { read->waiters.push_back(waiting); }
    void await_resume() const noexcept {}
};

// The day is taken when the read is sent.
QCoro::Task<void> sendTaskListsRead(std::shared_ptr<ChoreDataSource> source,
                                    std::shared_ptr<ChoreRepository::Batching> batching,
                                    std::shared_ptr<ChoreRepository::SharedRead> read) {
    if (batching->open == read) batching->open.reset();
    const Timestamp day = Timestamp::now();
    try {
        read->value = co_await source->fetchTaskLists(day);
    } catch (...) {
        read->error = std::current_exception();
    }
    read->finished = true;
    const std::vector<std::coroutine_handle<>> waiters = std::move(read->waiters);
    read->waiters.clear();
    for (const std::coroutine_handle<> waiting : waiters) waiting.resume();
}

QCoro::Task<QList<Chore>> awaitToday(std::shared_ptr<ChoreRepository::SharedRead> read) {
    SharedReadAwaiter done{read.get()};
    co_await done;
    if (read->error) std::rethrow_exception(read->error);
    co_return read->value.today;
}

QCoro::Task<QList<Chore>> awaitPending(std::shared_ptr<ChoreRepository::SharedRead> read) {
    SharedReadAwaiter done{read.get()};
    co_await done;
    if (read->error) std::rethrow_exception(read->error);
    co_return read->value.pending;
}

} // namespace

ChoreRepository::ChoreRepository(std::shared_ptr<ChoreDataSource> dataSource, PreferencesService preferences)
    : _dataSource(std::move(dataSource)), _preferences(preferences), _batching(std::make_shared<Batching>()) {}

std::shared_ptr<ChoreRepository::SharedRead> ChoreRepository::joinTaskListsRead() {
    if (_batching->open) return _batching->open;
    auto read = std::make_shared<SharedRead>();
    _batching->open = read;
    // Sent once the current turn is over, so the calls of this turn share it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [source = _dataSource, batching = _batching, read] {
            launch(sendTaskListsRead(source, batching, read), QStringLiteral("ChoreRepository"));
        },
        Qt::QueuedConnection);
    return read;
}

QCoro::Task<QList<Chore>> ChoreRepository::getTodayChores() { return awaitToday(joinTaskListsRead()); }

QCoro::Task<std::optional<QString>> ChoreRepository::getCurrentUserId() { return _preferences.loadUserId(); }

QCoro::Task<QList<Chore>> ChoreRepository::getPendingChores() { return awaitPending(joinTaskListsRead()); }

QCoro::Task<QList<Chore>> ChoreRepository::getChoresByDateRange(Timestamp start, Timestamp end) {
    return _dataSource->fetchChoresByDateRange(start, end);
}

QCoro::Task<Chore> ChoreRepository::createChore(NewChore input) {
    return _dataSource->createChore(std::move(input));
}

QCoro::Task<void> ChoreRepository::deleteChore(QString id) {
    return _dataSource->deleteChore(std::move(id));
}

QCoro::Task<Chore> ChoreRepository::skipChore(QString id) {
    return _dataSource->skipChore(std::move(id));
}

QCoro::Task<Chore> ChoreRepository::undoChoreCompletion(QString id) {
    return _dataSource->undoChoreCompletion(std::move(id));
}

QCoro::Task<Chore> ChoreRepository::completeChoreWithUsers(QString choreId, QStringList memberIds, bool collaborative) {
    return _dataSource->completeChoreWithUsers(std::move(choreId), std::move(memberIds), collaborative);
}

QCoro::Task<QList<ChoreCompletionLog>> ChoreRepository::getCompletionLogs() {
    return _dataSource->fetchCompletionLogs();
}

QCoro::Task<ChoreStats> ChoreRepository::getStats(Timestamp start, Timestamp end) {
    return _dataSource->fetchChoreStats(start, end);
}

QCoro::Task<UserPointBalance> ChoreRepository::getUserPointBalance(QString memberId) {
    return _dataSource->fetchUserPointBalance(std::move(memberId));
}

QCoro::Task<QList<UserPointBalance>> ChoreRepository::getAllUserPointBalances() {
    return _dataSource->fetchAllUserPointBalances();
}

QCoro::Task<QList<User>> ChoreRepository::getGroupMembers() {
    return _dataSource->fetchGroupMembers();
}

QCoro::Task<QList<ChoreCategory>> ChoreRepository::getCategories() {
    return _dataSource->fetchChoreCategories();
}

QCoro::Task<void> ChoreRepository::createPresetCategories() {
    return _dataSource->createPresetChoreCategories();
}

QCoro::Task<ChoreCategory> ChoreRepository::createCategory(QString color, int defaultPoints, QString name) {
    return _dataSource->createChoreCategory(std::move(color), defaultPoints, std::move(name));
}

QCoro::Task<ChoreCategory> ChoreRepository::updateCategory(QString id, QString color, int defaultPoints, QString name) {
    return _dataSource->updateChoreCategory(std::move(id), std::move(color), defaultPoints, std::move(name));
}

QCoro::Task<void> ChoreRepository::deleteCategory(QString id) {
    return _dataSource->deleteChoreCategory(std::move(id));
}

QCoro::Task<QList<ChoreSchedule>> ChoreRepository::getSchedules() {
    return _dataSource->fetchChoreSchedules();
}

QCoro::Task<QList<ChoreSchedule>> ChoreRepository::getActiveSchedules() {
    return _dataSource->fetchActiveChoreSchedules();
}

QCoro::Task<ChoreSchedule> ChoreRepository::createSchedule(ChoreScheduleInput input) {
    return _dataSource->createChoreSchedule(std::move(input));
}

QCoro::Task<ChoreSchedule> ChoreRepository::updateSchedule(QString id, ChoreScheduleInput input) {
    return _dataSource->updateChoreSchedule(std::move(id), std::move(input));
}

QCoro::Task<void> ChoreRepository::deleteSchedule(QString id) {
    return _dataSource->deleteChoreSchedule(std::move(id));
}

QCoro::Task<QList<ChorePreset>> ChoreRepository::getPresets() {
    return _dataSource->fetchChorePresets();
}

QCoro::Task<ChorePreset> ChoreRepository::createPreset(ChorePresetInput input) {
    return _dataSource->createChorePreset(std::move(input));
}

QCoro::Task<ChorePreset> ChoreRepository::updatePreset(QString id, ChorePresetInput input) {
    return _dataSource->updateChorePreset(std::move(id), std::move(input));
}

QCoro::Task<void> ChoreRepository::deletePreset(QString id) {
    return _dataSource->deleteChorePreset(std::move(id));
}

QCoro::Task<QList<ChoreReward>> ChoreRepository::getRewards() {
    return _dataSource->fetchChoreRewards();
}

QCoro::Task<ChoreReward> ChoreRepository::createReward(QString title, int points, std::optional<QString> description) {
    return _dataSource->createChoreReward(std::move(title), points, std::move(description));
}

QCoro::Task<ChoreReward> ChoreRepository::updateReward(QString id, QString title, int points, std::optional<QString> description) {
    return _dataSource->updateChoreReward(std::move(id), std::move(title), points, std::move(description));
}

QCoro::Task<void> ChoreRepository::deleteReward(QString id) {
    return _dataSource->deleteChoreReward(std::move(id));
}

QCoro::Task<ChoreRewardRedemption> ChoreRepository::redeemReward(QString rewardId, QString memberId) {
    return _dataSource->createRewardRedemption(std::move(rewardId), std::move(memberId));
}

QCoro::Task<QList<ChoreRewardRedemption>> ChoreRepository::getRedemptions(std::optional<RedemptionStatus> status) {
    return _dataSource->fetchRewardRedemptions(std::move(status));
}

QCoro::Task<void> ChoreRepository::cancelRedemption(QString id) {
    return _dataSource->cancelRewardRedemption(std::move(id));
}

QCoro::Task<void> ChoreRepository::completeRedemption(QString id) {
    return _dataSource->completeRewardRedemption(std::move(id));
}

} // namespace kivelo
