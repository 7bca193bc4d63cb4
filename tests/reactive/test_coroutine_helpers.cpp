/*
 * Runs small coroutines through `launch()` and checks how waits end, when a deleted object stops
 * its coroutine, what gets logged when an exception escapes, and on which threads outside work
 * runs. The coroutines report through pointers into the test's own locals, so those locals must
 * outlive every resumption. Most tests move a fake clock by hand: a coroutine runs up to its first
 * wait inside `launch()`, and the rest runs inside `advance()` or `cancel()`. The system clock and
 * worker thread cases poll with the event loop running instead.
 */
#include "reactive/cancel_token.h"
#include "reactive/delay.h"
#include "reactive/elsewhere.h"
#include "reactive/fake_clock.h"
#include "reactive/launch.h"
#include "reactive/object_guard.h"

#include "foundation/core/exception.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <chrono>
#include <stdexcept>

using namespace kivelo;
using namespace std::chrono_literals;

namespace {

// An empty `result` means the wait is still going on; afterwards it holds true if the time ran out
// and false if the token was cancelled.
QCoro::Task<void> waitAndRecord(std::chrono::milliseconds duration, CancelToken token, Clock *clock,
                                std::optional<bool> *result) {
    *result = co_await delay(duration, std::move(token), *clock);
}

// A stand-in for a page: its handler awaits a load and then writes into itself.
class Page : public QObject {
public:
    explicit Page(FakeClock &clock) : _clock(clock) {}

    // The guard wraps the awaited load itself, so no check is needed after it: with the page gone,
    // the line that writes `_rows` is not reached.
    QCoro::Task<void> loadWithGuardCall() {
        ObjectGuard guard(this);
        const int rows = co_await guard(fetch(_clock));
        _rows = rows; // reached only while the page exists
    }

    // Tests the guard by hand after a plain wait. The counter lives outside the page, so the test
    // can still read it once the page is deleted.
    QCoro::Task<void> loadWithCheck(int *stepsAfterWait) {
        ObjectGuard guard(this);
        co_await delay(10ms, CancelToken(), _clock);
        if (!guard) {
            co_return;
        }
        ++*stepsAfterWait;
        _rows = 1;
    }

    int rows() const { return _rows; }

private:
    // Static, so its frame holds no page pointer: it may finish after the page is deleted and
    // needs only the clock to be alive.
    static QCoro::Task<int> fetch(FakeClock &clock) {
        co_await delay(10ms, CancelToken(), clock);
        co_return 3;
    }

    FakeClock &_clock;
    int _rows = 0;
};

// Throws only after the wait, so the exception escapes during `advance()`, long after `launch()`
// has returned.
QCoro::Task<void> failAfter(FakeClock *clock, int kind) {
    co_await delay(5ms, CancelToken(), *clock);
    if (kind == 0) {
        throw Exception(QStringLiteral("Failed to save"));
    }
    if (kind == 1) {
        throw std::runtime_error("disk full");
    }
    // An int has no message to read, which leaves only the fallback text.
    throw 42;
}

QCoro::Task<int> answer() { co_return 42; }

// Records where the work ran, what came back and where the caller resumed.
struct ElsewhereOutcome {
    QThread *workedOn = nullptr;
    QThread *resumedOn = nullptr;
    std::optional<int> value;
    QString failure;
};

QCoro::Task<void> computeAndRecord(bool fail, ElsewhereOutcome *outcome) {
    try {
        outcome->value = co_await computeElsewhere([fail, outcome] {
            // Noted before the throw, so the failing case also tells where it ran.
            outcome->workedOn = QThread::currentThread();
            if (fail) throw Exception(QStringLiteral("Chore rows unreadable"));
            return 7;
        });
    } catch (const Exception &e) {
        outcome->failure = e.message();
    }
    // Written last on both paths: once it is set, the value or the failure is already in place,
    // which is why the test polls this field.
    outcome->resumedOn = QThread::currentThread();
}

} // namespace

class TestCoroutineHelpers : public QObject {
    Q_OBJECT

private slots:
    void delayEndsOnTimeOrOnCancel();
    void delayOnTheSystemClock();
    void guardEndsTheCoroutineQuietlyWhenTheObjectIsGone();
    void launchLogsWhatEscapes_data();
    void launchLogsWhatEscapes();
    void computeElsewhereRunsOnAWorkerAndHandsBack_data();
    void computeElsewhereRunsOnAWorkerAndHandsBack();
};

void TestCoroutineHelpers::delayEndsOnTimeOrOnCancel() {
    FakeClock clock;
    std::optional<bool> elapsed;
    launch(waitAndRecord(300ms, CancelToken(), &clock, &elapsed));
    // One millisecond short of 300 must not end the wait; the next one reaches it exactly.
    clock.advance(299ms);
    QVERIFY(!elapsed.has_value());
    clock.advance(1ms);
    QCOMPARE(elapsed, true);

    CancelToken token;
    std::optional<bool> cancelled;
    launch(waitAndRecord(300ms, token, &clock, &cancelled));
    // The coroutine holds its own copy of the token, yet cancelling this one ends its wait.
    token.cancel();
    QCOMPARE(cancelled, false);        // resumed at once
    QCOMPARE(clock.pendingCount(), 0); // and its timer is gone

    std::optional<bool> early;
    launch(waitAndRecord(300ms, token, &clock, &early)); // already cancelled: no wait at all
    QCOMPARE(early, false);
}

void TestCoroutineHelpers::delayOnTheSystemClock() {
    std::optional<bool> elapsed;
    launch(waitAndRecord(20ms, CancelToken(), &Clock::system(), &elapsed));
    QVERIFY(!elapsed.has_value());
    // Returns as soon as the value arrives; the 10 seconds are only a ceiling for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(elapsed, std::optional<bool>(true), 10000);

    CancelToken token;
    std::optional<bool> cancelled;
    launch(waitAndRecord(10s, token, &Clock::system(), &cancelled));
    token.cancel();
    QCOMPARE(cancelled, false);
}

void TestCoroutineHelpers::guardEndsTheCoroutineQuietlyWhenTheObjectIsGone() {
    // Makes any warning a failure, so a coroutine that ends by logging an escaped exception would
    // not pass as quiet.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    FakeClock clock;

    // The counterpart with a living page: the guard lets the result, 3, through.
    auto *kept = new Page(clock);
    launch(kept->loadWithGuardCall(), QStringLiteral("Page"));
    clock.advance(10ms);
    QCOMPARE(kept->rows(), 3);
    delete kept;

    auto *closed = new Page(clock);
    launch(closed->loadWithGuardCall(), QStringLiteral("Page"));
    delete closed;
    clock.advance(10ms); // would write into the deleted page without the guard (ASan catches it)

    int steps = 0;
    auto *checked = new Page(clock);
    launch(checked->loadWithCheck(&steps));
    delete checked;
    clock.advance(10ms);
    QCOMPARE(steps, 0);
}

void TestCoroutineHelpers::launchLogsWhatEscapes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("our exception, text form") << 0 << "[SaveButton] Exception: Failed to save";
    QTest::newRow("standard exception") << 1 << "[SaveButton] disk full";
    QTest::newRow("anything else") << 2 << "[SaveButton] Unknown error";
}

void TestCoroutineHelpers::launchLogsWhatEscapes() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    FakeClock clock;
    launch(answer()); // a result nobody needs is fine and logs nothing
    launch(failAfter(&clock, kind), QStringLiteral("SaveButton"));
    // Must come before `advance()`, which triggers the message. Qt Test also fails the test if the
    // expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    clock.advance(5ms);
}

void TestCoroutineHelpers::computeElsewhereRunsOnAWorkerAndHandsBack_data() {
    QTest::addColumn<bool>("fail");
    QTest::newRow("value") << false;
    QTest::newRow("failure") << true;
}

// The work runs off the caller's thread, and off Qt's global pool (the paint engine waits for that
// pool's threads on the window's thread); its value or its failure comes back to the caller, which
// resumes on its own thread.
void TestCoroutineHelpers::computeElsewhereRunsOnAWorkerAndHandsBack() {
    QFETCH(bool, fail);
    ElsewhereOutcome outcome;
    launch(computeAndRecord(fail, &outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.resumedOn != nullptr, 5000);
    QVERIFY(outcome.workedOn != nullptr);
    QVERIFY(outcome.workedOn != QThread::currentThread());
    QVERIFY(workerThreads()->contains(outcome.workedOn));
    QVERIFY(!QThreadPool::globalInstance()->contains(outcome.workedOn));
    QCOMPARE(outcome.resumedOn, QThread::currentThread());
    // Exactly one of the two is filled: 7 with an empty failure, or the message with no value.
    QCOMPARE(outcome.value, fail ? std::optional<int>() : std::optional<int>(7));
    QCOMPARE(outcome.failure, fail ? QStringLiteral("Chore rows unreadable") : QString());
}

QTEST_MAIN(TestCoroutineHelpers)
#include "test_coroutine_helpers.moc"
