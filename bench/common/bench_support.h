#pragma once

// What the page benchmarks share: the data size they seed, the figures they hand to the scale run,
// the process's memory, a probe that notes when a widget paints, a wait that does not nap, and the
// median.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace kivelo::bench {

// How many times its usual rows a list benchmark seeds: KIVELO_BENCH_SCALE, a whole number from 1
// to 64 (1 when unset). Anything else stops the benchmark rather than measure a size nobody asked
// for.
inline int benchScale() {
    static const int scale = [] {
        const QByteArray text = qgetenv("KIVELO_BENCH_SCALE").trimmed();
        if (text.isEmpty()) return 1;
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > 64) {
            std::fprintf(stderr, "KIVELO_BENCH_SCALE must be a whole number from 1 to 64, not \"%s\"\n",
                         text.constData());
            std::exit(2);
        }
        return value;
    }();
    return scale;
}

// `rows` at the benchmark's scale.
inline int scaled(int rows) { return rows * benchScale(); }

// One figure of a measured step for bench/scale_run.sh, which compares them across scales: a line
// "benchmark<TAB>step<TAB>value<TAB>unit" appended to the file KIVELO_BENCH_FIGURES names (nothing
// when it is unset). The benchmark's own tables are printed as before.
inline void reportFigure(const char *benchmark, const char *step, double value, const char *unit) {
    const QString path = qEnvironmentVariable("KIVELO_BENCH_FIGURES");
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    file.write(QStringLiteral("%1\t%2\t%3\t%4\n")
                   .arg(QLatin1String(benchmark), QLatin1String(step), QString::number(value, 'f', 2),
                        QLatin1String(unit))
                   .toUtf8());
}

// The middle value (the upper one of an even count); 0 for none.
template <typename T>
T median(QList<T> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? T{} : values.at(values.size() / 2);
}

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
