#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>

namespace kivelo {

// The one clock of the client: every screen, state and data source asks it for "now" and
// "today", so a test can move it (to the hours around a day boundary) and the whole client
// follows. Local values are the household's (HouseholdZone). Nothing reads it before main.
class AppClock {
public:
    static qint64 nowMSecsSinceEpoch();
    static QDateTime nowUtc();
    // Now as household wall time (a QDateTime in the household zone).
    static QDateTime now();
    // The household's day.
    static QDate today();

    // Tests: the clock stands still at `instant` / runs `shiftMillis` ahead of the real one;
    // reset() returns to the real clock.
    static void setFixed(const QDateTime &instant);
    static void setShift(qint64 shiftMillis);
    static void reset();
    // Tests: "HH:MM" moves the clock to that household wall time of the real household day,
    // "YYYY-MM-DDTHH:MM" to that household day and wall time (a Saturday, a day whose date differs
    // from UTC's at every real hour), and lets it run on from there. scripts/backend reads the same
    // two forms, so client and stand-in keep one household day. False for any other text (the
    // clock is left alone).
    static bool runFromWallTime(QByteArrayView text);
    // Tests: applies the environment variable KIVELO_TEST_CLOCK (either form above), if set.
    static void applyTestSetting();
};

} // namespace kivelo
