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

} // namespace kivelo
