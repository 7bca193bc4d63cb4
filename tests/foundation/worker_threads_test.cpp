// Running a task once on each thread of a pool: on the workers' own pool too (its coordinator is
// then outside it, or it would hold a thread it waits to see start), each run on a thread of its
// own, never the caller's; the workers' threads are kept once started.
#include "foundation/core/worker_threads.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

using namespace kivelo;

class WorkerThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void runsOnceOnEachThread_data() {
        QTest::addColumn<bool>("workers");
        QTest::newRow("the workers' pool") << true;
        QTest::newRow("another pool") << false;
    }

    void runsOnceOnEachThread() {
        QFETCH(bool, workers);
        QThreadPool other;
        other.setMaxThreadCount(3);
        QThreadPool *pool = workers ? workerThreads() : &other;
        QMutex lock;
        QSet<QThread *> ran;
        int runs = 0;
        QFuture<void> done = onEachThreadOf(pool, [&] {
            const QMutexLocker locked(&lock);
            ran.insert(QThread::currentThread());
            ++runs;
        });
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 30000));
        QCOMPARE(runs, pool->maxThreadCount());
        // A coordinator holding one of the pool's threads would leave one thread short: after the
        // tasks gave up waiting for each other, one thread would run two of them.
        QCOMPARE(ran.size(), pool->maxThreadCount());
        QVERIFY(!ran.contains(QThread::currentThread()));
        for (QThread *thread : std::as_const(ran)) QVERIFY(pool->contains(thread));
    }

    void workersAreKept() { QCOMPARE(workerThreads()->expiryTimeout(), -1); }
};

QTEST_GUILESS_MAIN(WorkerThreadsTest)
#include "worker_threads_test.moc"
