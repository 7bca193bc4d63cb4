#pragma once

#include "model/core/todo/todo.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// The orderings of the todo lists, kept apart from the reactive values so they can be checked
// with plain data.
class TodoOrdering {
public:
    // The todo page's list: only the selected category's todos (all when none is selected), open
    // ones first, each part newest first.
    static QList<Todo> forPage(const QList<Todo> &todos, const std::optional<QString> &categoryId);

    // The dashboard's open todos: undated ones and those due before today + 7 days; overdue first,
    // then by due day, undated last. Completed todos are dropped.
    static QList<Todo> forDashboard(const QList<Todo> &todos, const QDate &today);

    // The calendar day a due date carries, as written (a UTC value is not moved to local time).
    static QDate dueDay(const Timestamp &dueDate) { return dueDate.date(); }
};

} // namespace kivelo
