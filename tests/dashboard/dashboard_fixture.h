#pragma once

// Set-up of the dashboard tests against the stand-in: the album tests' signed-in client (with the
// media worker for the recent pictures), an event of tomorrow morning so that the schedule card
// has a row whatever the day of the month, and moods for the mood card.

#include "albums/album_fixture.h"
#include "state/dashboard/dashboard_moods.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

namespace kivelo::test::dashboard {

// The event the fixture adds (its id prefix is the dashboard tests' own).
inline const QString kTomorrowEvent = QStringLiteral("87000000-0000-4000-8000-000000000001");
inline const QString kTomorrowEventTitle = QStringLiteral("Parents' evening");

class DashboardFixture : public album::AlbumFixture {
public:
    using AlbumFixture::AlbumFixture;

    // Tomorrow on the client's clock, which a test run may move days away from the SQL's real one.
    void addTomorrowEvent() {
        removeTomorrowEvent();
        const QDate tomorrow = AppClock::today().addDays(1);
        const auto at = [tomorrow](int hour) {
            return HouseholdZone::at(tomorrow, QTime(hour, 0)).toUTC().toString(Qt::ISODate);
        };
        sql(QStringLiteral("insert into public.events (id, title, start_datetime, end_datetime, all_day, color, group_id, "
                           "created_user_id) values ('%1', '%2', '%5', '%6', false, '#3366CC', '%3', '%4');")
                .arg(kTomorrowEvent, QString(kTomorrowEventTitle).replace(QLatin1Char('\''), QStringLiteral("''")),
                     kSatoFamily, kAlice, at(9), at(10)));
    }
    void removeTomorrowEvent() {
        sql(QStringLiteral("delete from public.events where id = '%1';").arg(kTomorrowEvent));
    }
};

// Moods of the last week as the journal would give them, newest first: Alice twice, Bob, Hana.
inline QList<DashboardMoodEntry> fixtureMoods() {
    const auto member = [](const QString &id, const QString &name) {
        User::Fields f;
        f.id = id;
        f.name = name;
        return User(f);
    };
    const QList<std::tuple<QString, QString, int, int>> rows = {
        {kAlice, QStringLiteral("Alice"), 2, 0}, {kBob, QStringLiteral("Bob"), -1, 1},
        {kAlice, QStringLiteral("Alice"), 0, 2}, {kHana, QStringLiteral("Hana"), 1, 3}};
    QList<DashboardMoodEntry> moods;
    for (const auto &[id, name, type, daysAgo] : rows) {
        DashboardMoodEntry entry;
        entry.memberId = id;
        entry.member = member(id, name);
        entry.moodType = type;
        entry.recordedAt = Timestamp::fromDateTime(AppClock::now().addDays(-daysAgo));
        moods.append(entry);
    }
    return moods;
}

inline QCoro::Task<QList<DashboardMoodEntry>> loadFixtureMoods(Ref) { co_return fixtureMoods(); }

} // namespace kivelo::test::dashboard
