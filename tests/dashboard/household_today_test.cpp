// "Today" of every feature is the household's day from the one clock: with the clock set around
// the household's midnight (15:00 UTC) and the UTC midnight (09:00 household time), the meal
// week, the chore week, the household book's month, the calendar's day and the dashboard's
// labels all follow the household's day, whatever the machine's zone.
#include <QtTest>

#include "foundation/core/app_clock.h"
#include "reactive/provider_container.h"
#include "state/chore/chore_periods.h"
#include "state/household/household_state.h"
#include "state/meal/meal_state.h"
#include "ui/widget/dashboard/dashboard_rules.h"
#include "widgets/calendar/calendar_controller.h"

namespace kivelo {

class HouseholdTodayTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AppClock::reset(); }

    void todayRulesFollowTheHouseholdDay_data() {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDate>("day");
        const auto utc = [](int d, int h, int m) { return QDateTime(QDate(2026, 12, d), QTime(h, m), QTimeZone::utc()); };
        // Sunday 13 December ends at 15:00 UTC in the household.
        QTest::newRow("Sunday 23:30") << utc(13, 14, 30) << QDate(2026, 12, 13);
        QTest::newRow("Monday 00:30") << utc(13, 15, 30) << QDate(2026, 12, 14);
        QTest::newRow("Monday 09:00, UTC midnight") << utc(14, 0, 0) << QDate(2026, 12, 14);
        QTest::newRow("Monday 08:59") << utc(13, 23, 59) << QDate(2026, 12, 14);
        QTest::newRow("new year 00:30") << utc(31, 15, 30) << QDate(2027, 1, 1);
    }

    void todayRulesFollowTheHouseholdDay() {
        QFETCH(QDateTime, instant);
        QFETCH(QDate, day);
        AppClock::setFixed(instant);
        const QDate monday = day.addDays(1 - day.dayOfWeek());

        ProviderContainer container;
        QCOMPARE(container.read(mealPlanWeekStartProvider), monday);
        QCOMPARE(container.read(householdShowingMonthProvider), day);
        QCOMPARE(ChorePeriods::week(AppClock::now(), 0).start, Timestamp::local(monday.year(), monday.month(), monday.day()));
        const ChorePeriods::Range month = ChorePeriods::stats(AppClock::now(), StatsPeriod::month, 0);
        QCOMPARE(month.start, Timestamp::local(day.year(), day.month(), 1));

        CalendarController calendar;
        QCOMPARE(calendar.displayDate(), day);
        QVERIFY(dashboard::dayLabel(day, AppClock::today()).isToday);
        QVERIFY(!dashboard::dayLabel(day.addDays(-1), AppClock::today()).isToday);
    }
};

} // namespace kivelo

QTEST_MAIN(kivelo::HouseholdTodayTest)
#include "household_today_test.moc"
