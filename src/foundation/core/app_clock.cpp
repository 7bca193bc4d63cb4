/*
 * Derives every form of "now" from one millisecond count, so that instant, wall time and day
 * follow the same setting. Two atomics describe that setting: a flag for a standing clock, and a
 * number whose meaning depends on the flag. The test entry points end in setFixed or setShift, and
 * the household forms go through HouseholdZone.
 */
#include "foundation/core/app_clock.h"

#include "foundation/core/household_zone.h"

#include <QTime>

#include <atomic>

namespace kivelo {

namespace {

std::atomic<bool> g_clockFixed{false};
std::atomic<qint64> g_clockMillis{0}; // the fixed instant, or the shift from the real clock

} // namespace

qint64 AppClock::nowMSecsSinceEpoch() {
    if (g_clockFixed.load(std::memory_order_relaxed)) {
        return g_clockMillis.load(std::memory_order_relaxed);
    }
    return QDateTime::currentMSecsSinceEpoch() + g_clockMillis.load(std::memory_order_relaxed);
}

QDateTime AppClock::nowUtc() { return QDateTime::fromMSecsSinceEpoch(nowMSecsSinceEpoch(), QTimeZone::utc()); }

QDateTime AppClock::now() { return QDateTime::fromMSecsSinceEpoch(nowMSecsSinceEpoch(), HouseholdZone::zone()); }

QDate AppClock::today() { return now().date(); }

void AppClock::setFixed(const QDateTime &instant) {
    g_clockMillis.store(instant.toMSecsSinceEpoch(), std::memory_order_relaxed);
    g_clockFixed.store(true, std::memory_order_relaxed);
}

void AppClock::setShift(qint64 shiftMillis) {
    g_clockFixed.store(false, std::memory_order_relaxed);
    g_clockMillis.store(shiftMillis, std::memory_order_relaxed);
}

// A shift of zero is the real clock, and setShift also ends a fixed one.
void AppClock::reset() { setShift(0); }

bool AppClock::runFromWallTime(QByteArrayView text) {
    const QString value = QString::fromLatin1(text.trimmed());
    // Read once, so that the day and the shift below start from the same instant.
    const qint64 real = QDateTime::currentMSecsSinceEpoch();
    QDate day;
    QTime wall;
    if (value.size() == 5) {
        wall = QTime::fromString(value, QStringLiteral("HH:mm"));
        // The day comes from the real clock, not the shifted one, so repeated calls do not add up.
        day = QDateTime::fromMSecsSinceEpoch(real, HouseholdZone::zone()).date();
    } else if (value.size() == 16 && value.at(10) == u'T') {
        day = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
        wall = QTime::fromString(value.mid(11), QStringLiteral("HH:mm"));
    }
    // A text of another length leaves both values invalid and ends here too, before the clock is
    // touched.
    if (!day.isValid() || !wall.isValid()) {
        return false;
    }
    // At 10:00 household time, "23:55" gives a shift of 13 h 55 min, or 50,100,000 ms.
    setShift(HouseholdZone::at(day, wall).toMSecsSinceEpoch() - real);
    return true;
}

void AppClock::applyTestSetting() {
    const QByteArray value = qgetenv("KIVELO_TEST_CLOCK");
    if (!value.isEmpty() && !runFromWallTime(value)) {
        qWarning("KIVELO_TEST_CLOCK=%s is neither HH:MM nor YYYY-MM-DDTHH:MM; the real clock runs", value.constData());
    }
}

} // namespace kivelo
