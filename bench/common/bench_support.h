#pragma once

// What the page benchmarks share: the data size they seed, the figures they hand to the scale run,
// the process's memory, a probe that notes when a widget paints, a wait that does not nap, and the
// median, and the table of what the member waited for in each step (input to settled, longest
// block; see tests/common/user_wait.h); and how a benchmark meets an error answer (below,
// "Error answers").

#include "common/backend_test_client.h"
#include "common/user_wait.h"
#include "design_system/app_look.h"
#include "design_system/material_icon.h"
#include "ui/components/first_use_warm_up.h"
#include "foundation/core/allocator.h"
#include "foundation/core/exception.h"
#include "ui/components/error_view.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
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

// The client's look and the process's first use of fonts, paid before the first measured step as
// the client pays them at start-up and in its first frame (the sign-in page), long before any page
// opens: the application style and type family installed by the client's own start-up function
// (AppLook::install; without it the pages would draw in the platform's face, with fontconfig looking
// up a fallback face for every Japanese text, which the client never does), the font database
// filled (with fontconfig, a scan of every font file whose cache is missing or out of date: 0.7-1 s
// on a machine whose fonts changed since the last fc-cache, a few ms otherwise) and the icon font
// added; then the warm-up the client runs after its first frame (FirstUseWarmUp). Printed, so the
// cost is seen rather than hidden in the first page's opening. Call once the application exists.
// The allocator's thresholds are fixed first, as the client's main() has them.
inline void payFirstFont() {
    Allocator::fixReturnThresholds();
    QElapsedTimer timer;
    timer.start();
    AppLook::install();
    MaterialIcon::registerFont();
    QImage scratch(32, 32, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setFont(QGuiApplication::font());
    painter.drawText(QRectF(0, 0, 32, 32), QStringLiteral("Ag"));
    MaterialIcon::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("event"), Qt::black);
    painter.end();
    std::printf("first font (the client's style and type family, font database, icon font and a first text drawn; "
                "the client pays it at start-up and in its first frame): %.1f ms\n",
                timer.nsecsElapsed() / 1e6);
    // What the client warms up after its first frame, while the member reads the first screen, by
    // the same function (all steps at once here; the client runs one per event-loop turn).
    timer.restart();
    FirstUseWarmUp::runAll();
    std::printf("first-use warm-up (the type family's weights and the icon font at the pages' sizes, the image formats, the "
                "paint engine's threads and the date patterns; the client runs it after its first frame): %.1f ms\n",
                timer.nsecsElapsed() / 1e6);
    std::fflush(stdout);
}

// `rows` at the benchmark's scale.
inline int scaled(int rows) { return rows * benchScale(); }

// A household's rows accumulate over years and the autovacuum has long marked their pages visible
// to all: reads skip checking each row's transaction and sums can answer from their indexes alone.
// Rows a benchmark has just inserted in bulk get there only after the next autovacuum round, which
// would fall inside the timed reads or not, so `tables` are vacuumed before the clock. A vacuum
// leaves pages unmarked while another session's snapshot (an autovacuum of another table, started
// before the insert) may still not see the new rows: vacuum until all are marked.
template <typename Fixture>
void vacuumUntilAllVisible(Fixture &fx, const QStringList &tables) {
    QStringList names;
    for (const QString &table : tables) names << QStringLiteral("'%1'::regclass").arg(table);
    for (int round = 0; round < 20; ++round) {
        fx.sql(QStringLiteral("vacuum analyze %1;").arg(tables.join(QStringLiteral(", "))));
        if (fx.sql(QStringLiteral("select bool_and(relallvisible >= relpages) from pg_class where oid in (%1);")
                       .arg(names.join(QStringLiteral(", "))))
                .trimmed() == QStringLiteral("t")) {
            return;
        }
        QThread::msleep(250);
    }
}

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
// "<step>: longest block" (unit "ms"), and every run's figure under the same names (unit "ms each").
class UserWaits {
public:
    explicit UserWaits(const char *benchmark) : _benchmark(benchmark) {}
    // A benchmark stopped early (an error answer, a step that never settled) still shows the
    // steps it measured.
    ~UserWaits() {
        if (!_printed && !_order.isEmpty()) print();
    }
    UserWaits(const UserWaits &) = delete;
    UserWaits &operator=(const UserWaits &) = delete;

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
        _printed = true;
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
            // Every run as well, so that a table over several processes takes its median and its
            // slowest from all of them (bench/page_table.sh); bench/scale_run.sh reads the medians.
            for (qsizetype run = 0; run < s.settled.size(); ++run) {
                reportFigure(_benchmark, qPrintable(step + QStringLiteral(": input to settled")), s.settled.at(run),
                             "ms each");
                reportFigure(_benchmark, qPrintable(step + QStringLiteral(": longest block")), s.blocks.at(run),
                             "ms each");
            }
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
    mutable bool _printed = false;
};

// --- Error answers ---------------------------------------------------------------------------
//
// An error answer (the backend's error object, an HTTP error status, a time-out, a body no record
// can be read from) is reported with its message on stderr ("error: ..."), and the benchmark goes
// on with what it can still measure or stops; either way it prints what it measured and exits
// non-zero, never with an uncaught exception. Every benchmark's main runs through runBenchmark().
//
// KIVELO_BENCH_ERROR_ANSWERS=<path prefix> (e.g. "/rest/v1/") makes the stand-in answer every request
// under that path with its error object (HTTP 500) from the first measured step on, to see that a
// benchmark does so (answerErrorsIfAsked()).

inline QStringList &failureList() {
    static QStringList failures;
    return failures;
}

// Notes a failure with its message; the benchmark exits non-zero at its end.
inline void fail(const QString &what) {
    std::fprintf(stderr, "error: %s\n", qPrintable(what));
    std::fflush(stderr);
    failureList().append(what);
}

inline bool failed() { return !failureList().isEmpty(); }

// The error an answer carries: an HTTP status outside 2xx (or none at all: no answer in time), or a
// body that is the backend's error object ({"code", "message"}) instead of data. Empty for data.
inline QString answerError(int status, const QByteArray &body, const QString &networkError = {}) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QString message = object.value(QStringLiteral("message")).toString();
    const bool errorObject = object.value(QStringLiteral("code")).isString() && !message.isEmpty();
    if (status == 0) return networkError.isEmpty() ? QStringLiteral("no answer") : networkError;
    if (status >= 200 && status < 300 && !errorObject) return {};
    if (errorObject) {
        return QStringLiteral("HTTP %1, %2: %3").arg(status).arg(object.value(QStringLiteral("code")).toString(), message);
    }
    return QStringLiteral("HTTP %1: %2").arg(status).arg(QString::fromUtf8(body.left(300)));
}

// Runs one step (a read, a call); an exception out of it (the client's error for an error answer, a
// time-out, an unreadable answer) is noted as a failure of `what` with its message. True when the
// step ran through.
template <typename Step>
bool attempt(const QString &what, Step &&step) {
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        fail(what + QStringLiteral(": ") + Exception::textOf(e));
    }
    return false;
}

// The message of the error a page shows in place of its content (its error view); empty while it
// shows none. Benchmarks ask after every event pass inside the measured step: the page's widgets
// are searched at most every 50 ms (an error stays shown far longer), so the search is not what
// the step's figures measure.
inline QString shownError(const QWidget *page) {
    struct Look {
        QPointer<const QWidget> page;
        QElapsedTimer since;
        QString shown;
    };
    static Look last;
    if (page == nullptr) return {};
    if (last.page == page && last.since.isValid() && last.since.elapsed() < 50) return last.shown;
    last.page = page;
    last.since.start();
    last.shown.clear();
    for (const ErrorView *view : page->findChildren<ErrorView *>()) {
        if (view->isVisible()) {
            last.shown = view->message();
            break;
        }
    }
    return last.shown;
}

// UserWait::until that also ends when `page` shows an error in place of the new state: the error
// is noted with its message and the figures say the state was not painted.
inline UserWait::Figures settleOrFail(UserWait &wait, const QWidget *page, const std::function<bool()> &settled,
                                      int timeoutMs) {
    QString shown;
    UserWait::Figures figures = wait.until(
        [&] {
            if (settled()) return true;
            shown = shownError(page);
            return !shown.isEmpty();
        },
        timeoutMs);
    if (!shown.isEmpty()) {
        fail(QStringLiteral("the page shows an error: ") + shown);
        figures.settledMs = -1;
    }
    return figures;
}

// From here on the stand-in answers the requests under KIVELO_BENCH_ERROR_ANSWERS's path with its
// error object; nothing when it is unset. Called once the benchmark's data is in place.
inline void answerErrorsIfAsked() {
    const QString path = qEnvironmentVariable("KIVELO_BENCH_ERROR_ANSWERS");
    if (path.isEmpty()) return;
    QString error;
    BackendTestClient backend(BackendTestEnv::fromEnvironment(&error));
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    QJsonObject fault;
    fault.insert(QStringLiteral("path"), path);
    fault.insert(QStringLiteral("status"), 500);
    fault.insert(QStringLiteral("count"), 1000000);
    const auto reply = backend.send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                                    QJsonDocument(fault).toJson(QJsonDocument::Compact));
    if (reply.status != 204) fail(QStringLiteral("the stand-in did not take the error answers: ") + answerError(reply.status, reply.body));
    std::fprintf(stderr, "every request under %s now answers the stand-in's error\n", qPrintable(path));
}

// A benchmark's main: `body` measures and prints; an exception that escapes it is reported with its
// message instead of ending the process, and any failure makes the exit status non-zero after
// "FAILED: ..." on stdout.
inline int runBenchmark(const std::function<int()> &body) {
    int code = 1;
    try {
        code = body();
    } catch (const std::exception &e) {
        fail(QStringLiteral("stopped: ") + Exception::textOf(e));
    } catch (...) {
        fail(QStringLiteral("stopped by an exception of unknown kind"));
    }
    std::fflush(stdout);
    if (failed()) {
        std::printf("\nFAILED: %s\n", qPrintable(failureList().join(QStringLiteral("; "))));
        std::fflush(stdout);
        return code != 0 ? code : 1;
    }
    return code;
}

} // namespace kivelo::bench
