/*
 * Runs work on a pool thread while the caller awaits a future that the worker finishes.
 */
#include "reactive/elsewhere.h"

#include "foundation/core/worker_threads.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

namespace kivelo {

QCoro::Task<void> runElsewhere(std::function<void()> work) {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> finished = done->future();
    workerThreads()->start([done, work = std::move(work)]() mutable {
        work();
        // Frees what the work captured here on the worker, before the caller can resume.
        work = nullptr;
        done->finish();
    });
    co_await finished;
}

} // namespace kivelo
