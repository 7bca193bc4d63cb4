/*
 * Runs the category writes against the repository and publishes their progress as an AsyncStatus.
 * Each public method hands its arguments to a static coroutine, which sets loading, awaits the
 * repository and captures a std::exception instead of letting it out. finish() then turns the
 * captured failure, or its absence, into the final state and the bool answer.
 */
#include "state/todo/category_notifier.h"

#include "foundation/core/exception.h"
#include "repository/todo_repository.h"

#include <QLoggingCategory>


namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcCategoryNotifier, "kivelo.state.todo.category")

} // namespace

// The work runs in a static coroutine that takes its arguments by value: the compiler destroys a
// coroutine argument made inside a co_await expression twice.
QCoro::Task<bool> CategoryNotifier::createCategory(QString name) { return runCreateCategory(this, std::move(name)); }

QCoro::Task<bool> CategoryNotifier::runCreateCategory(CategoryNotifier *self, QString name) {
    // The notifier may be destroyed while the write is pending; the guard tells afterwards whether
    // self can still be used.
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    // The coroutine's own shared_ptr keeps the repository alive across the await, even if the
    // notifier goes away.
    const std::shared_ptr<TodoRepository> repository = self->ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->createCategory(name);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // With the notifier gone, no state is set, but the caller still learns the result: a null
    // exception_ptr means the write succeeded.
    co_return guard ? self->finish(failure) : !failure;
}

QCoro::Task<bool> CategoryNotifier::updateCategory(QString id, QString name) { return runUpdateCategory(this, std::move(id), std::move(name)); }

QCoro::Task<bool> CategoryNotifier::runUpdateCategory(CategoryNotifier *self, QString id, QString name) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const std::shared_ptr<TodoRepository> repository = self->ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->updateCategory(id, name);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    co_return guard ? self->finish(failure) : !failure;
}

QCoro::Task<bool> CategoryNotifier::deleteCategory(QString id) { return runDeleteCategory(this, std::move(id)); }

QCoro::Task<bool> CategoryNotifier::runDeleteCategory(CategoryNotifier *self, QString id) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const std::shared_ptr<TodoRepository> repository = self->ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->deleteCategory(id);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    co_return guard ? self->finish(failure) : !failure;
}

// Touches the notifier's state, so the coroutines call it only while their guard holds.
bool CategoryNotifier::finish(std::exception_ptr failure) {
    if (failure) {
        qCWarning(lcCategoryNotifier).noquote() << "[CategoryNotifier] write failed:" << Exception::textOf(failure);
        setState(AsyncStatus::error(failure));
        return false;
    }
    setState(AsyncStatus::done());
    return true;
}

} // namespace kivelo
