#include "reactive/launch.h"

#include "foundation/core/exception.h"

#include <QDebug>

namespace kivelo {

namespace detail {

void reportLaunchFailure(const QString &what, const QString &text) {
    qWarning().noquote() << QStringLiteral("[%1] %2").arg(what.isEmpty() ? QStringLiteral("launch") : what, text);
}

QCoro::Task<void> superviseTask(QCoro::Task<void> task, QString what) {
    try {
        co_await task;
    } catch (const ObjectGone &) {
        // The object the coroutine worked for is gone: nothing left to do or report.
    } catch (const std::exception &e) {
        reportLaunchFailure(what, Exception::textOf(e));
    } catch (...) {
        reportLaunchFailure(what, QStringLiteral("Unknown error"));
    }
}

} // namespace detail

} // namespace kivelo
