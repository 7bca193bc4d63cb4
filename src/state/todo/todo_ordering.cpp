#include "state/todo/todo_ordering.h"

#include <algorithm>
#include <vector>

namespace kivelo {

QList<Todo> TodoOrdering::forPage(const QList<Todo> &todos, const std::optional<QString> &categoryId) {
    // The records are ordered by reference and copied once into the answer: a stable sort that
    // moves whole records costs more than the comparisons at a busy household's thousands of todos.
    std::vector<const Todo *> kept;
    kept.reserve(static_cast<std::size_t>(todos.size()));
    for (const Todo &todo : todos) {
        if (!categoryId || todo.categoryId() == categoryId) kept.push_back(&todo);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Todo *a, const Todo *b) {
        if (a->isCompleted() != b->isCompleted()) {
            return !a->isCompleted();
        }
        return a->createdAt() > b->createdAt();
    });
    QList<Todo> ordered;
    ordered.reserve(static_cast<qsizetype>(kept.size()));
    for (const Todo *todo : kept) ordered.append(*todo);
    return ordered;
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
