#pragma once

// What the page benchmarks share: the data size they seed, the figures they hand to the scale run,
// the process's memory, a probe that notes when a widget paints, a wait that does not nap, and the
// median, and the table of what the member waited for in each step (input to settled, longest
// block; see tests/common/user_wait.h).

#include "common/user_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QMap>
#include <QString>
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

using test::BlockMeter;
using test::UserWait;

// What the member waited for in each step of a benchmark, over its runs: input to settled (the
// new state painted) and the longest event-loop block during the step. print() gives the table
// and hands each figure's median to the scale run as "<step>: input to settled" and
// "<step>: longest block".
class UserWaits {
public:
    explicit UserWaits(const char *benchmark) : _benchmark(benchmark) {}

    // False (with a line on stderr) when the new state was not painted.
    bool add(const QString &step, const UserWait::Figures &figures) {
        if (!figures.ok()) {
            std::fprintf(stderr, "%s: %s: the new state was not painted\n", _benchmark, qPrintable(step));
            return false;
        }
        if (!_steps.contains(step)) _order.append(step);
        _steps[step].settled.append(figures.settledMs);
        _steps[step].blocks.append(figures.longestBlockMs);
        return true;
    }

    void print() const {
        std::printf("\nWhat the member waits for (x%d): input to the new state painted, and the longest time the window "
                    "could not paint or take input during the step.\n\n",
                    benchScale());
        std::printf("| step | runs | input to settled: median / slowest | longest block: median / slowest |\n");
        std::printf("|---|---|---|---|\n");
        for (const QString &step : _order) {
            const Step &s = _steps[step];
            const double settled = median(s.settled);
            const double block = median(s.blocks);
            std::printf("| %s | %lld | %.1f / %.1f ms | %.1f / %.1f ms |\n", qPrintable(step),
                        static_cast<long long>(s.settled.size()), settled,
                        *std::max_element(s.settled.begin(), s.settled.end()), block,
                        *std::max_element(s.blocks.begin(), s.blocks.end()));
            reportFigure(_benchmark, qPrintable(step + QStringLiteral(": input to settled")), settled, "ms");
            reportFigure(_benchmark, qPrintable(step + QStringLiteral(": longest block")), block, "ms");
        }
        std::printf("\n");
        std::fflush(stdout);
    }

private:
    struct Step {
        QList<double> settled;
        QList<double> blocks;
    };
    const char *_benchmark;
    QList<QString> _order;
    QMap<QString, Step> _steps;
};

} // namespace kivelo::bench
