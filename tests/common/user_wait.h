#pragma once

// What a member waits for in one step, shared by the benchmarks and the journeys: from the input
// (a click, a key, a page opened) until the new state has been painted, and the longest time the
// window could not paint or take input meanwhile (the longest gap between the ticks of a 1 ms
// timer; anything that holds the window's thread shows as such a gap).
//
//   UserWait wait(page);                      // paints of `page` and its children count
//   QTest::mouseClick(button, Qt::LeftButton); // the input, after the clock started
//   const UserWait::Figures f = wait.until([&] { return list->indexOf(id) != before; });
//   // f.settledMs: the input to the first paint of the new state; f.longestBlockMs.
//
// The wait spins the event loop without naps (a nap would count as a block and as waiting).

#include "ui/components/loading_view.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <deque>
#include <functional>

namespace kivelo::test {

// Whether the widget shows a loading view (its state has not arrived yet).
inline bool showsLoading(const QWidget *widget) {
    if (widget == nullptr) return false;
    const QList<LoadingView *> views = widget->findChildren<LoadingView *>();
    return std::any_of(views.cbegin(), views.cend(), [](const LoadingView *view) { return view->isVisible(); });
}

// The longest time the event loop did not run between start() and longestMs().
//
// Measured on the wall clock by default: what a member waits, for the benchmarks. A test that
// bounds it measures the processor time of the window's own thread instead: a loaded machine that
// leaves the thread waiting for a processor stretches the wall time but not that, while work done
// on the thread in one piece counts in full either way.
class BlockMeter {
public:
    enum class Clock { wall, threadProcessor };

    explicit BlockMeter(Clock clock = Clock::wall) : _kind(clock) {
        _ticks.setTimerType(Qt::PreciseTimer);
        _ticks.setInterval(1);
        QObject::connect(&_ticks, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        _clock.start();
        _start = now();
        _last = 0;
        _longest = 0;
        _ticks.start();
    }
    // The longest gap so far in ms (the timer's own 1 ms included); stops the meter.
    double stop() {
        if (_ticks.isActive()) {
            tick();
            _ticks.stop();
        }
        return _longest / 1e6;
    }

private:
    qint64 now() const {
#if defined(Q_OS_UNIX)
        if (_kind == Clock::threadProcessor) {
            timespec spent{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
            return qint64(spent.tv_sec) * 1'000'000'000 + spent.tv_nsec;
        }
#endif
        // Elsewhere the thread's processor time is not read: the wall clock stands in.
        return _clock.nsecsElapsed();
    }
    void tick() {
        const qint64 at = now() - _start;
        _longest = std::max(_longest, at - _last);
        _last = at;
    }

    Clock _kind;
    QTimer _ticks;
    QElapsedTimer _clock;
    qint64 _start = 0;
    qint64 _last = 0;
    qint64 _longest = 0;
};

// One step: the clock and the block meter start when it is made (just before the input).
class UserWait : public QObject {
public:
    struct Figures {
        double settledMs = -1; // -1: the new state was not painted in time
        double longestBlockMs = -1;
        bool ok() const { return settledMs >= 0; }
    };

    // Paints of `painted` or a widget inside it count; any widget's when null.
    explicit UserWait(QWidget *painted = nullptr) : _painted(painted), _any(painted == nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        _clock.start();
        _blocks.start();
    }
    ~UserWait() override { QCoreApplication::instance()->removeEventFilter(this); }
    UserWait(const UserWait &) = delete;
    UserWait &operator=(const UserWait &) = delete;

    // Spins the event loop until `settled` holds (the new state is applied), then until the paint
    // that shows it: the last paint of the event pass in which `settled` came true (a pass applies
    // a state before it paints), or else the next one; when none comes within a quarter of a
    // second, the state needed no paint and settled when it was applied. Figures in ms from the
    // input.
    Figures until(const std::function<bool()> &settled, int timeoutMs = 60000) {
        QDeadlineTimer deadline(timeoutMs);
        QTimer wake; // wakes the wait so the deadline is seen even when nothing else happens
        wake.start(20);
        qint64 passStart = 0;
        qint64 settledFrom = -1; // the pass in which the state came true: from its start
        qint64 settledSeen = -1; // to its end
        Figures out;
        while (true) {
            if (settledFrom < 0 && settled()) {
                settledFrom = passStart;
                settledSeen = _clock.nsecsElapsed();
            }
            if (settledFrom >= 0) {
                const qint64 paint = paintShowing(settledFrom, settledSeen);
                if (paint >= 0) {
                    out.settledMs = paint / 1e6;
                    break;
                }
                // Nothing painted after it: the state needed no new paint (an earlier one shows
                // it), so it settled when it was applied.
                if (_clock.nsecsElapsed() - settledSeen > kNoPaintGraceNs) {
                    out.settledMs = settledSeen / 1e6;
                    break;
                }
            }
            if (deadline.hasExpired()) break;
            passStart = _clock.nsecsElapsed();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        out.longestBlockMs = _blocks.stop();
        return out;
    }

    // Ms since the input.
    double elapsedMs() const { return _clock.nsecsElapsed() / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (_any || (_painted && (widget == _painted || _painted->isAncestorOf(widget)))) {
                _paints.push_back(_clock.nsecsElapsed());
            }
        }
        return false;
    }

private:
    // The last paint of the pass (from, seen], or else the first one after it; -1 for none.
    qint64 paintShowing(qint64 from, qint64 seen) const {
        qint64 inPass = -1;
        for (qint64 at : _paints) {
            if (at >= from && at <= seen) inPass = at;
            if (at > seen) return inPass >= 0 ? inPass : at;
        }
        return inPass;
    }

    static constexpr qint64 kNoPaintGraceNs = 250'000'000;

    QPointer<QWidget> _painted;
    bool _any = false;
    QElapsedTimer _clock;
    BlockMeter _blocks;
    // A deque: a wait kept across a long run (thousands of steps) records every paint, and a list
    // growing by copying itself would stall the very window it measures (16 MB copied at once).
    std::deque<qint64> _paints;
};

} // namespace kivelo::test
