#pragma once

#include "reactive/object_guard.h"

#include <QCoroTask>
#include <QString>

namespace kivelo {

namespace detail {
QCoro::Task<void> superviseTask(QCoro::Task<void> task, QString what);
void reportLaunchFailure(const QString &what, const QString &text);

template<typename T>
QCoro::Task<void> discardResult(QCoro::Task<T> task) {
    co_await task;
}
} // namespace detail

// Starts a coroutine from a place that cannot wait for it (a signal handler, a button's click)
// without losing its failure: an exception that escapes it is logged with qWarning as
// "[what] <text form>"; ObjectGone (its object went away) ends it quietly.
//
//     connect(button, &QPushButton::clicked, this, [this] { launch(save(), u"TodoPage"_s); });
template<typename T>
void launch(QCoro::Task<T> task, const QString &what = QString()) {
    if constexpr (std::is_void_v<T>) {
        detail::superviseTask(std::move(task), what);
    } else {
        detail::superviseTask(detail::discardResult(std::move(task)), what);
    }
}

} // namespace kivelo
