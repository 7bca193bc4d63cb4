#include "state/todo/todo_notifier.h"

#include "foundation/core/exception.h"
#include "repository/todo_repository.h"

#include <QLoggingCategory>


namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcTodoNotifier, "kivelo.state.todo")

} // namespace

// The work runs in a static coroutine that takes its arguments by value: the compiler destroys a
// coroutine argument made inside a co_await expression twice.
QCoro::Task<bool> TodoNotifier::toggleCompletion(QString id, bool completed) { return runToggleCompletion(this, std::move(id), completed); }

QCoro::Task<bool> TodoNotifier::runToggleCompletion(TodoNotifier *self, QString id, bool completed) {
    // Checked after the await, because self may have been destroyed by then.
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    // Held by the coroutine itself, so the repository outlives the pending call whatever happens
    // to the notifier.
    const std::shared_ptr<TodoRepository> repository = self->ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->toggleCompletion(id, completed);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // finish() needs a living notifier; without one the answer comes straight from the captured
    // pointer, where null means success.
    co_return guard ? self->finish(failure) : !failure;
}

QCoro::Task<bool> TodoNotifier::deleteCompletedTodos() { return runDeleteCompletedTodos(this); }

QCoro::Task<bool> TodoNotifier::runDeleteCompletedTodos(TodoNotifier *self) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const std::shared_ptr<TodoRepository> repository = self->ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->deleteCompletedTodos();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    co_return guard ? self->finish(failure) : !failure;
}

QCoro::Task<bool> TodoNotifier::deleteTodo(QString id) { return runDeleteTodo(this, std::move(id)); }

QCoro::Task<bool> TodoNotifier::runDeleteTodo(TodoNotifier *self, QString id) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const std::shared_ptr<TodoRepository> repository = self->ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->deleteTodo(id);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    co_return guard ? self->finish(failure) : !failure;
}

// A null pointer stands for success. On failure the exception goes into the state as well as the
// log, so listeners can show it.
bool TodoNotifier::finish(std::exception_ptr failure) {
    if (failure) {
        qCWarning(lcTodoNotifier).noquote() << "[TodoNotifier] write failed:" << Exception::textOf(failure);
        setState(AsyncStatus::error(failure));
        return false;
    }
    setState(AsyncStatus::done());
    return true;
}

} // namespace kivelo
