#pragma once

// The calendar page's tests against the stand-in: the demo calendar put back before each test, and
// the ids of the seeded rows they look at.

#include "calendar/calendar_backend_fixture.h"
#include "foundation/core/app_clock.h"

namespace kivelo::test::calendar_page {

using calendar::kAliceMember;
using calendar::kSatoGroup;

inline const QString kDentist = QStringLiteral("71000000-0000-4000-8000-000000000001");
inline const QString kTeamOffsite = QStringLiteral("71000000-0000-4000-8000-000000000009");
// Holidays the tests add in the current month (removed again by restoreSeed).
inline const QString kTestHolidayPrefix = QStringLiteral("test-holiday-");

class CalendarPageFixture : public calendar::CalendarBackendFixture {
public:
    using CalendarBackendFixture::CalendarBackendFixture;

    // A holiday of `country` on day `day` of the current month.
    void addHoliday(const QString &country, int day, const QString &title) {
        const QDate today = AppClock::today();
        const QString date = QDate(today.year(), today.month(), day).toString(Qt::ISODate);
        sql(QStringLiteral("insert into public.holidays (id, title, start_date, end_date, is_all_day, language, "
                           "country) values ('%1%2-%3', '%4', '%3', '%3', true, 'en', '%2')")
                .arg(kTestHolidayPrefix, country, date, title));
    }
};

} // namespace kivelo::test::calendar_page
