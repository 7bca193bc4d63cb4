#pragma once

#include "model/core/account/user.h"
#include "model/core/todo/todo.h"
#include "model/core/todo/todo_category.h"
#include "reactive/reactive.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// The reactive values of the todo list. Writes invalidate filteredTodosProvider and todosProvider
// (and todoCategoriesProvider for category changes); the values reload from the backend.

// The category chosen in the page's panel; none means all. Kept across visits of the page.
extern const StateProvider<std::optional<QString>> selectedCategoryIdProvider;
// The page's show-completed switch.
extern const StateProvider<bool> includeCompletedProvider;

// The group's todos, completed ones only with the switch on.
extern const FutureProvider<QList<Todo>> todosProvider;
// The page's list: the selected category's todos, open first, newest first.
extern const FutureProvider<QList<Todo>> filteredTodosProvider;
// The dashboard's open todos due within the week (or undated), overdue first.
extern const FutureProvider<QList<Todo>> dashboardTodosProvider;
// The group's categories by ascending position.
extern const FutureProvider<QList<TodoCategory>> todoCategoriesProvider;
// The group's members, oldest first, for the assignee picker.
extern const FutureProvider<QList<User>> groupMembersForTodoProvider;

} // namespace kivelo
