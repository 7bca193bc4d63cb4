#include "state/todo/todo_ordering.h"

#include <algorithm>

namespace kivelo {

QList<Todo> TodoOrdering::forPage(QList<Todo> todos, const std::optional<QString> &categoryId) {
    if (categoryId) {
        todos.removeIf([&](const Todo &todo) { return todo.categoryId() != categoryId; });
    }
    std::stable_sort(todos.begin(), todos.end(), [](const Todo &a, const Todo &b) {
        if (a.isCompleted() != b.isCompleted()) {
            return !a.isCompleted();
        }
        return a.createdAt() > b.createdAt();
    });
    return todos;
}

QList<Todo> TodoOrdering::forDashboard(const QList<Todo> &todos, const QDate &today) {
    const QDate limit = today.addDays(7);
    QList<Todo> kept;
    for (const Todo &todo : todos) {
        if (todo.isCompleted()) {
            continue;
        }
        if (!todo.dueDate() || dueDay(*todo.dueDate()) < limit) {
            kept.append(todo);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const Todo &a, const Todo &b) {
        if (!a.dueDate() || !b.dueDate()) {
            return a.dueDate().has_value() && !b.dueDate().has_value();
        }
        const QDate da = dueDay(*a.dueDate());
        const QDate db = dueDay(*b.dueDate());
        const bool aOverdue = da < today;
        const bool bOverdue = db < today;
        if (aOverdue != bOverdue) {
            return aOverdue;
        }
        return da < db;
    });
    return kept;
}

} // namespace kivelo
