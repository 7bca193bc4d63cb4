#pragma once

// What the page benchmarks share: the process's memory, a probe that notes when a widget paints,
// and a wait that does not nap.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace kivelo::bench {

// The resident size now and at its peak, in KiB.
inline std::pair<long, long> memoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    long rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) rss = line.mid(6).trimmed().split(' ').first().toLong();
            if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return {rss, peak};
}

// Notes the paints of the widgets it filters (and when they came, given a clock). Installed on the
// application, `accepts` picks the widgets that count.
class PaintProbe : public QObject {
public:
    bool painted = false;
    QElapsedTimer *clock = nullptr;
    QList<qint64> paints;
    std::function<bool(QObject *)> accepts;

    // The first paint after the time (in the clock's nanoseconds), or -1.
    qint64 paintAfter(qint64 time) const {
        for (qint64 at : paints) {
            if (at > time) return at;
        }
        return -1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && (!accepts || accepts(watched))) {
            painted = true;
            if (clock) paints.append(clock->nsecsElapsed());
        }
        return false;
    }
};

// Waits for `done` without QTest::qWaitFor's 10 ms naps between event passes, which would be
// counted as part of a step that takes about as long.
template <typename Predicate>
bool waitWithoutNaps(Predicate done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // wakes the wait so the deadline is seen even when nothing else happens
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace kivelo::bench
