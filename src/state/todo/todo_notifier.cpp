#include "state/todo/todo_notifier.h"

#include "foundation/core/exception.h"
#include "repository/todo_repository.h"

#include <QLoggingCategory>

#include <functional>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcTodoNotifier, "kivelo.state.todo")

} // namespace

QCoro::Task<bool> TodoNotifier::toggleCompletion(QString id, bool completed) {
    return run([id, completed](const std::shared_ptr<TodoRepository> &r) { return r->toggleCompletion(id, completed); });
}

QCoro::Task<bool> TodoNotifier::deleteCompletedTodos() {
    return run([](const std::shared_ptr<TodoRepository> &r) { return r->deleteCompletedTodos(); });
}

QCoro::Task<bool> TodoNotifier::deleteTodo(QString id) {
    return run([id](const std::shared_ptr<TodoRepository> &r) { return r->deleteTodo(id); });
}

QCoro::Task<bool> TodoNotifier::run(std::function<QCoro::Task<void>(const std::shared_ptr<TodoRepository> &)> call) {
    ObjectGuard guard(this);
    setState(AsyncStatus::loading());
    const auto repository = ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await call(repository);
    } catch (const std::exception &e) {
        qCWarning(lcTodoNotifier).noquote() << "[TodoNotifier] write failed:" << Exception::textOf(e);
        failure = std::current_exception();
    }
    if (guard) {
        setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    }
    co_return !failure;
}

} // namespace kivelo
