// The warm-up the client runs after its first frame: its steps run one per event-loop turn and
// stop when the object they run for goes (the window closed while they were pending), and what
// they leave behind formats dates as before; the paint engine's helper threads it starts are kept
// (a large fill after a quiet half minute no longer starts them again on the window's thread).
#include "foundation/core/timestamp.h"
#include "foundation/core/worker_threads.h"
#include "supabase/answer_reader.h"
#include "ui/components/first_use_warm_up.h"
#include "ui/components/ui_kit.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

using namespace kivelo;

class FirstUseWarmUpTest : public QObject {
    Q_OBJECT

private slots:
    void stopsWithItsContext();
    void runsEveryStepInTurns();
    void readsOnEveryReaderAndWorkerThread();
};

void FirstUseWarmUpTest::stopsWithItsContext() {
    auto *context = new QObject;
    FirstUseWarmUp::runInTurns(context);
    QCoreApplication::processEvents(); // the first step
    delete context;
    for (int turn = 0; turn < 30; ++turn) QCoreApplication::processEvents();
    QCOMPARE(UiKit::formatDate(Timestamp::local(2026, 12, 16), QStringLiteral("yMMMd"), QStringLiteral("ja")),
             QStringLiteral("2026年12月16日"));
    // The later steps never ran: the pool keeps Qt's own expiry.
    QCOMPARE(QThreadPool::globalInstance()->expiryTimeout(), 30000);
}

void FirstUseWarmUpTest::runsEveryStepInTurns() {
    QObject context;
    FirstUseWarmUp::runInTurns(&context);
    // Not all at once: after one turn the last steps are still to come.
    QCoreApplication::processEvents();
    QCOMPARE(QThreadPool::globalInstance()->expiryTimeout(), 30000);
    for (int turn = 0; turn < 30; ++turn) QCoreApplication::processEvents();
    // The paint engine's helper threads are kept once started.
    QCOMPARE(QThreadPool::globalInstance()->expiryTimeout(), -1);
    // The kept pattern generator answers for a skeleton and a language asked for after it.
    QCOMPARE(UiKit::formatDate(Timestamp::local(2026, 12, 16, 9, 5), QStringLiteral("Hm"), QStringLiteral("en")),
             QStringLiteral("09:05"));
    QCOMPARE(UiKit::formatDate(Timestamp::local(2026, 12, 16), QStringLiteral("yMMMd"), QStringLiteral("de")),
             QStringLiteral("16. Dez. 2026"));
}

// The made-up answer is read once on each answer reader thread and on each worker thread (the ones
// that build a page's rows), never on the window's thread.
void FirstUseWarmUpTest::readsOnEveryReaderAndWorkerThread()
{
    QMutex lock;
    QSet<QThread*> readers;
    AnswerReader::setLargeReadHook([&](qsizetype) {
        const QMutexLocker locked(&lock);
        readers.insert(QThread::currentThread());
    });
    FirstUseWarmUp::runAll();
    AnswerReader::setLargeReadHook(nullptr);
    QVERIFY(!readers.contains(QThread::currentThread()));
    const auto onWorkers = std::count_if(readers.cbegin(), readers.cend(),
                                         [](QThread* thread) { return workerThreads()->contains(thread); });
    QCOMPARE(onWorkers, workerThreads()->maxThreadCount());
    QCOMPARE(readers.size() - onWorkers, 2);
}

QTEST_MAIN(FirstUseWarmUpTest)
#include "first_use_warm_up_test.moc"
