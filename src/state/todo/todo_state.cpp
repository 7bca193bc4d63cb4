#include "state/todo/todo_state.h"

#include "repository/todo_repository.h"
#include "state/todo/todo_ordering.h"
#include "foundation/core/app_clock.h"
#include "reactive/elsewhere.h"

namespace kivelo {

namespace {

QCoro::Task<QList<Todo>> loadTodos(Ref ref) {
    auto repository = ref.watch(todoRepositoryProvider);
    const bool includeCompleted = ref.watch(includeCompletedProvider);
    co_return co_await repository->getTodos(includeCompleted);
}

QCoro::Task<QList<Todo>> loadFilteredTodos(Ref ref) {
    // Watched before the await, so the dependency on the category is in place before the coroutine
    // first suspends.
    const std::optional<QString> categoryId = ref.watch(selectedCategoryIdProvider);
    QList<Todo> todos = co_await ref.future(todosProvider);
    // Ordered on a worker: a busy household's tens of thousands of todos would hold the window on
    // every reload. The list is shared with the todos' value, which only reads it meanwhile.
    co_return co_await computeElsewhere(
        [todos = std::move(todos), categoryId] { return TodoOrdering::forPage(todos, categoryId); });
}

QCoro::Task<QList<Todo>> loadDashboardTodos(Ref ref) {
    auto repository = ref.watch(todoRepositoryProvider);
    const QList<Todo> todos = co_await repository->getTodos(false);
    // The day is taken after the fetch, so it is the day on which the answer arrived; a list held
    // past midnight keeps the old day until it is loaded again.
    co_return TodoOrdering::forDashboard(todos, AppClock::today());
}

QCoro::Task<QList<TodoCategory>> loadCategories(Ref ref) {
    auto repository = ref.watch(todoRepositoryProvider);
    co_return co_await repository->getCategories();
}

QCoro::Task<QList<User>> loadMembers(Ref ref) {
    auto dataSource = ref.watch(todoDataSourceProvider);
    co_return co_await dataSource->fetchGroupMembers();
}

} // namespace

const StateProvider<std::optional<QString>> selectedCategoryIdProvider{
    std::optional<QString>(), {.keepAlive = true, .name = QStringLiteral("selectedCategoryIdProvider")}};
const StateProvider<bool> includeCompletedProvider{false,
                                                   {.keepAlive = true, .name = QStringLiteral("includeCompletedProvider")}};

// The loaded lists, unlike the two page settings above, do not ask for keepAlive.
const FutureProvider<QList<Todo>> todosProvider{&loadTodos, {.name = QStringLiteral("todosProvider")}};
const FutureProvider<QList<Todo>> filteredTodosProvider{&loadFilteredTodos,
                                                        {.name = QStringLiteral("filteredTodosProvider")}};
const FutureProvider<QList<Todo>> dashboardTodosProvider{&loadDashboardTodos,
                                                         {.name = QStringLiteral("dashboardTodosProvider")}};
const FutureProvider<QList<TodoCategory>> todoCategoriesProvider{&loadCategories,
                                                                 {.name = QStringLiteral("todoCategoriesProvider")}};
const FutureProvider<QList<User>> groupMembersForTodoProvider{
    &loadMembers, {.name = QStringLiteral("groupMembersForTodoProvider")}};

} // namespace kivelo
