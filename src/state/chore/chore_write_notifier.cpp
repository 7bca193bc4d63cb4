#include "state/chore/chore_write_notifier.h"

#include "foundation/core/exception.h"
#include "repository/chore_repository.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcChoreWrites, "kivelo.state.chore")
} // namespace

QCoro::Task<bool> ChoreWriteNotifier::write(Work work, bool rethrow) { return runWrite(this, std::move(work), rethrow); }

// A static coroutine with its arguments by value: `work` (and what it captured) lives in this
// frame until the write has finished.
QCoro::Task<bool> ChoreWriteNotifier::runWrite(ChoreWriteNotifier *self, Work work, bool rethrow) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const std::shared_ptr<ChoreRepository> repository = self->ref().read(choreRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await work(*repository);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (guard) {
        self->setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    }
    if (failure && rethrow) {
        // The one write whose failure goes on to its caller (the completion dialog) is traced.
        qCDebug(lcChoreWrites).noquote() << "ChoreNotifier.completeChoreWithUsers ERROR: " + Exception::textOf(failure);
        qCDebug(lcChoreWrites).noquote() << "Stack trace: (not recorded)";
        std::rethrow_exception(failure);
    }
    co_return !failure;
}

} // namespace kivelo
