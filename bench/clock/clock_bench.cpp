// What a read of "now" or "today" and a conversion to household wall time cost through AppClock and
// HouseholdZone, set beside the way the client did it before: the C library's local time with the
// process's TZ set to the household's zone. Both sides run in turns in one process, so they see
// the same machine load; the figures are nanoseconds per call (median of the rounds).

#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace kivelo;

namespace {

constexpr int kCalls = 20000;
constexpr int kRounds = 9;

volatile qint64 g_sink = 0;

double nsPerCall(const std::function<qint64()> &call) {
    QElapsedTimer timer;
    timer.start();
    qint64 sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += call();
    g_sink = g_sink + sum;
    return double(timer.nsecsElapsed()) / kCalls;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Instants spread over two years, as the rows of a page carry them.
    std::vector<QDateTime> instants;
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (int i = 0; i < kCalls; ++i) {
        instants.push_back(QDateTime::fromMSecsSinceEpoch(start + qint64(i) * 3'600'000LL * 17, Qt::UTC));
    }
    int next = 0;
    auto instant = [&]() -> const QDateTime & { return instants[size_t(next++ % kCalls)]; };

    struct Pair {
        const char *what;
        std::function<qint64()> before;
        std::function<qint64()> after;
    };
    const std::vector<Pair> pairs = {
        {"now as wall time", [] { return QDateTime::currentDateTime().toMSecsSinceEpoch(); },
         [] { return AppClock::now().toMSecsSinceEpoch(); }},
        {"today", [] { return QDate::currentDate().toJulianDay(); }, [] { return AppClock::today().toJulianDay(); }},
        {"an instant to wall time", [&] { return instant().toLocalTime().time().msecsSinceStartOfDay(); },
         [&] { return HouseholdZone::toLocal(instant()).time().msecsSinceStartOfDay(); }},
        {"an instant's day", [&] { return instant().toLocalTime().date().toJulianDay(); },
         [&] { return HouseholdZone::dateOf(instant()).toJulianDay(); }},
    };

    // The previous way needs the process zone to be the household's.
    qputenv("TZ", HouseholdZone::kId);
    tzset();
    std::printf("| read or conversion (%d calls, median of %d rounds) | TZ and local time: ns per call | "
                "AppClock / HouseholdZone: ns per call | ratio |\n|---|---|---|---|\n",
                kCalls, kRounds);
    for (const Pair &pair : pairs) {
        std::vector<double> before;
        std::vector<double> after;
        for (int round = 0; round < kRounds; ++round) {
            before.push_back(nsPerCall(pair.before));
            after.push_back(nsPerCall(pair.after));
        }
        const double b = median(before);
        const double a = median(after);
        std::printf("| %s | %.0f | %.0f | %.2f |\n", pair.what, b, a, a / b);
    }
    return 0;
}
