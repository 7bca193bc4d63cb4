#include "state/todo/category_notifier.h"

#include "foundation/core/exception.h"
#include "repository/todo_repository.h"

#include <QLoggingCategory>

#include <functional>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcCategoryNotifier, "kivelo.state.todo.category")

} // namespace

QCoro::Task<bool> CategoryNotifier::createCategory(QString name) {
    return run([name](const std::shared_ptr<TodoRepository> &r) { return r->createCategory(name); });
}

QCoro::Task<bool> CategoryNotifier::updateCategory(QString id, QString name) {
    return run([id, name](const std::shared_ptr<TodoRepository> &r) { return r->updateCategory(id, name); });
}

QCoro::Task<bool> CategoryNotifier::deleteCategory(QString id) {
    return run([id](const std::shared_ptr<TodoRepository> &r) { return r->deleteCategory(id); });
}

QCoro::Task<bool> CategoryNotifier::run(std::function<QCoro::Task<void>(const std::shared_ptr<TodoRepository> &)> call) {
    ObjectGuard guard(this);
    setState(AsyncStatus::loading());
    const auto repository = ref().read(todoRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await call(repository);
    } catch (const std::exception &e) {
        qCWarning(lcCategoryNotifier).noquote() << "[CategoryNotifier] write failed:" << Exception::textOf(e);
        failure = std::current_exception();
    }
    if (guard) {
        setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    }
    co_return !failure;
}

} // namespace kivelo
