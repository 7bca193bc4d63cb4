#include "foundation/core/worker_threads.h"

#include <QPromise>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace kivelo {

namespace {

class WorkerThreadPool : public QThreadPool {
public:
    WorkerThreadPool() {
        setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        setObjectName(QStringLiteral("kivelo workers"));
        // Kept once started: a pool starts a thread when a task finds none idle and lets it go after
        // 30 s without work, so a page opened after a quiet half minute paid for starting the
        // threads that build its rows (a stack and a memory arena each, slow on a virtual machine).
        setExpiryTimeout(-1);
    }
    ~WorkerThreadPool() override { waitForDone(); }
};

Q_GLOBAL_STATIC(WorkerThreadPool, workerThreadPool)

} // namespace

QThreadPool *workerThreads() { return workerThreadPool(); }

QFuture<void> onEachThreadOf(QThreadPool *pool, std::function<void()> work) {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    // Handed in from outside `pool`: a coordinator on one of its threads would hold a thread it then
    // waits to see start.
    QThreadPool *coordinator = pool == workerThreads() ? QThreadPool::globalInstance() : workerThreads();
    coordinator->start([pool, done, work = std::move(work)] {
        const int count = pool->maxThreadCount();
        const auto arrived = std::make_shared<QSemaphore>();
        const auto gate = std::make_shared<QSemaphore>();
        const auto ran = std::make_shared<QSemaphore>();
        for (int i = 0; i < count; ++i) {
            pool->start([arrived, gate, ran, work] {
                arrived->release();
                (void)gate->tryAcquire(1, 1000);
                work();
                ran->release();
            });
        }
        (void)arrived->tryAcquire(count, 1000);
        gate->release(count);
        ran->acquire(count);
        done->finish();
    });
    return finished;
}

} // namespace kivelo
