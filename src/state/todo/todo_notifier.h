#pragma once

#include "reactive/reactive.h"

#include <QString>

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

namespace kivelo {

class TodoRepository;

// Completes and deletes todos. Each write sets loading, then done or the error; it never throws.
// It also answers whether the write went through, so a caller never reports a failed write as done.
class TodoNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<bool> toggleCompletion(QString id, bool completed);
    QCoro::Task<bool> deleteCompletedTodos();
    QCoro::Task<bool> deleteTodo(QString id);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    // Stores the outcome of a write; answers whether it went through.
    bool finish(std::exception_ptr failure);
    static QCoro::Task<bool> runToggleCompletion(TodoNotifier *self, QString id, bool completed);
    static QCoro::Task<bool> runDeleteCompletedTodos(TodoNotifier *self);
    static QCoro::Task<bool> runDeleteTodo(TodoNotifier *self, QString id);
};

inline const NotifierProvider<TodoNotifier> todoNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("todoNotifierProvider")}};

} // namespace kivelo
