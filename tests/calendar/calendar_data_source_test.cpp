// CalendarDataSource against the stand-in: the no-group short cut, the expanded month of the demo
// household, the stored-rows fallback when the expanding read fails, the three delete modes (and a
// scoped delete without the rule at hand), full event writes, and label writes including a
// partly failed reorder.
#include "calendar_backend_fixture.h"
#include "data/calendar_data_source.h"
#include "model/core/calendar/calendar_time.h"
#include "repository/calendar_repository.h"
#include "state/calendar/calendar_state.h"
#include "state/calendar/manage_labels_notifier.h"
#include "state/calendar/add_event_notifier.h"
#include "foundation/core/app_clock.h"

#include <QSignalSpy>

#include <QDate>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test::calendar;
using namespace Qt::StringLiterals;
using kivelo::test::awaitTask;

namespace {

// Fixed ids let cleanup() find what a test stored, even when the test stopped at a failed check
// half-way.
const QString kTestEvent = QStringLiteral("7e000000-0000-4000-8000-000000000001");
const QString kTestLabel = QStringLiteral("7e100000-0000-4000-8000-000000000001");

// Local midnight of the first of this month, and of the first of the next.
Timestamp monthStart(int addMonths = 0) {
    // The month is added before the day is set to 1. From 31 January, adding a month gives the end
    // of February and so 1 February; from December it moves on to January of the next year.
    const QDate first = AppClock::today().addMonths(addMonths);
    return Timestamp::local(first.year(), first.month(), 1);
}

QStringList titles(const QList<Event> &events) {
    QStringList out;
    for (const auto &e : events) out.append(e.title());
    return out;
}

// 3 March 2025 is a Monday, and 01:00 UTC is 10:00 the same day in Tokyo, so the weekday is the
// same in both zones. The creation time of 1 January 2025 is what the update test later expects to
// find unchanged.
CreateEvent weeklyEvent(const QString &title) {
    CreateEvent::Fields f;
    f.id = kTestEvent;
    f.title = title;
    f.startDatetime = Timestamp::utc(2025, 3, 3, 1);
    f.endDatetime = Timestamp::utc(2025, 3, 3, 2);
    f.color = QStringLiteral("#00AAD6");
    f.createdAt = Timestamp::utc(2025, 1, 1);
    f.updatedAt = Timestamp::utc(2025, 1, 1);
    f.groupId = kSatoGroup;
    f.createdUserId = kAliceMember;
    return CreateEvent(f);
}

// Weekday 1 goes with the Monday start of weeklyEvent(), giving 3, 10, 17 and 24 March and so on.
// No end is set, so a test that needs one adds it to these fields.
EventRecurrence weeklyRule() {
    EventRecurrence::Fields f;
    f.eventId = kTestEvent;
    f.recurrenceType = EventRecurrenceType::weekly;
    f.intervalCount = 1;
    f.weeklyDays = QList<int>{1};
    return EventRecurrence(f);
}

EventAlert alert(const QString &id, int minutes) {
    EventAlert::Fields f;
    f.id = id;
    f.eventId = kTestEvent;
    f.alertTime = minutes;
    f.createdAt = Timestamp::nowUtc();
    f.updatedAt = Timestamp::nowUtc();
    return EventAlert(f);
}

// Takes the expanding range read from the members, or gives it back.
QString rangeReads(bool allowed) {
    // Qt fills %1 with the grant or revoke text, and the %s inside that text is left for the
    // database's own format(). to_regprocedure() yields null for a signature the database does not
    // have, so such a function is skipped instead of stopping the script.
    return QStringLiteral("do $$ declare f text; begin foreach f in array array["
                          "'public.get_recurring_events_v5(uuid, timestamptz, timestamptz, uuid, integer)'] loop "
                          "if to_regprocedure(f) is not null then execute format(%1, f); end if; end loop; end $$;")
        .arg(allowed ? QStringLiteral("'grant execute on function %s to authenticated'")
                     : QStringLiteral("'revoke execute on function %s from authenticated'"));
}

} // namespace

// The tests share one backend and one database, so each has to leave both as it found them. init()
// signs Alice in again before a test or data row, cleanup() removes the fixed test rows and gives
// back withdrawn rights, and the seed is restored at the very end. Tests that change seeded rows
// or store rows under generated ids tidy up themselves.
class CalendarDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CalendarBackendFixture> _fx;

    // Stores the weekly series as Alice with one alert at 10, Bob as the one joined member and the
    // open-ended rule. The tests that call it count on exactly these child rows.
    void createTestEvent() {
        CalendarDataSource source;
        awaitTask(source.createFullEvent(weeklyEvent("Test weekly"), {alert("7e200000-0000-4000-8000-000000000001", 10)},
                                         {EventUser({.eventId = kTestEvent, .userId = kBobMember})}, weeklyRule()));
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<CalendarBackendFixture>(&error);
        // Skipping in initTestCase() makes Qt Test skip the whole class, so a machine without the
        // backend reports skipped tests rather than failures.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    // Runs before every test and data row, which undoes a sign-in as Dave or Bob and a changed
    // group left by the test before.
    void init() { _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoGroup, kAliceMember); }

    void cleanup() {
        // Qt Test runs this after a failed test too, so rights withdrawn by a test do not reach
        // the next one. QString::arg() leaves "%%" as it is; in a LIKE pattern two wildcards match
        // the same ids as one.
        _fx->sql(QStringLiteral("delete from public.events where id = '%1';"
                                "delete from public.event_colors where id::text like '7e1%%';"
                                "grant select on public.events to authenticated;"
                                "grant execute on function public.get_event_by_id_v6(uuid, timestamptz, interval) "
                                "to authenticated;")
                     .arg(kTestEvent) +
                 rangeReads(true));
    }

    void cleanupTestCase() {
        // The check covers a skipped run, in which the fixture may have no backend to restore.
        if (_fx && _fx->backend) _fx->restoreSeed();
        _fx.reset();
    }

    void withoutGroupNothingIsAsked() {
        // Dave is signed in with an empty group and member id. The lists must come back empty and
        // the single label without a value, rather than as errors.
        _fx->signIn(QStringLiteral("dave@kivelo.test"), QString(), QString());
        CalendarDataSource source;
        QVERIFY(awaitTask(source.fetchCalendarEvents(monthStart(), monthStart(1))).isEmpty());
        QVERIFY(awaitTask(source.fetchEventColors()).isEmpty());
        QVERIFY(awaitTask(source.fetchGroupMembers()).isEmpty());
        QVERIFY(!awaitTask(source.fetchEventColorByColorCode(QStringLiteral("8bc34a"))));
    }

    void demoMonthLoadsExpanded() {
        CalendarRepository repository(std::make_shared<CalendarDataSource>());
        const QList<Event> events = awaitTask(repository.getEvents(monthStart(), monthStart(1)));
        const QStringList got = titles(events);
        // A lower bound, because the range is the current month and the number of lessons in it
        // shifts with its length and weekdays.
        QVERIFY2(got.count("Swimming lesson") >= 6, qPrintable(got.join(", ")));
        QVERIFY(got.contains("Book club") && got.contains("Pay the rent") && got.contains("Dentist"));
        QVERIFY(got.contains("Surprise party planning"));     // Alice's own private event
        QVERIFY(!got.contains("Bob's private appointment")); // Bob's is not hers to see
        QVERIFY(!got.contains("Garden party"));              // another household
        for (const auto &e : events) {
            QVERIFY(!e.startDatetime().isUtc());
            if (e.title() == "Swimming lesson") QVERIFY(e.isRecurringEvent() && e.recurrenceInfo());
        }
        // Compares neighbours, which is enough to prove the whole list sorted. Equal starts are
        // allowed, so no order is demanded between events at the same time.
        for (qsizetype i = 1; i < events.size(); ++i) QVERIFY(events[i - 1].startDatetime() <= events[i].startDatetime());
        const auto dentist = std::find_if(events.begin(), events.end(), [](const Event &e) { return e.title() == "Dentist"; });
        QCOMPARE(dentist->eventAlerts().size(), 2);
        QCOMPARE(dentist->joinedUsers().size(), 2);
    }

    void storedRowsWhenTheExpandingReadFails() {
        // Withdraws just the expanding function and leaves the events table readable, so the
        // source can still fall back to the stored rows. cleanup() gives the right back.
        _fx->sql(rangeReads(false));
        CalendarDataSource source;
        const QList<Event> events = awaitTask(source.fetchCalendarEvents(monthStart(), monthStart(1)));
        const QStringList got = titles(events);
        QVERIFY2(got.contains("Dentist") && got.contains("Team offsite"), qPrintable(got.join(", ")));
        QVERIFY(!got.contains("Swimming lesson"));           // stored before the month, not expanded
        QVERIFY(!got.contains("Bob's private appointment")); // still not readable
        QVERIFY(!events.first().startDatetime().isUtc());
        const auto dentist = std::find_if(events.begin(), events.end(), [](const Event &e) { return e.title() == "Dentist"; });
        // The fallback has to bring the joined members along as well, with the same two as in the
        // expanded month.
        QCOMPARE(dentist->joinedUsers().size(), 2);
    }

    void singleEventAndItsOccurrence() {
        createTestEvent();
        CalendarDataSource source;
        // The stored start is 3 March; asking for 10 March must give the event with the times of
        // that occurrence and the original flag off, together with its members, alerts and rule.
        const auto occurrence = awaitTask(source.fetchEvent(kTestEvent, Timestamp::utc(2025, 3, 10, 1)));
        QVERIFY(occurrence);
        QCOMPARE(occurrence->startDatetime().toUtc(), Timestamp::utc(2025, 3, 10, 1));
        QVERIFY(!occurrence->isOriginalOccurrence());
        QCOMPARE(occurrence->joinedUsers().size(), 1);
        QCOMPARE(occurrence->eventAlerts().size(), 1);
        QVERIFY(occurrence->recurrenceInfo());
        // Bob's private event: the backend answers none, and no fallback runs.
        QVERIFY(!awaitTask(source.fetchEvent(QStringLiteral("71000000-0000-4000-8000-000000000008"), Timestamp::nowUtc())));
        // The rule and the alerts can also be read on their own, and must match what
        // createTestEvent() stored.
        QVERIFY(awaitTask(source.fetchEventRecurrence(kTestEvent)));
        QCOMPARE(awaitTask(source.fetchEventAlerts(kTestEvent)).size(), 1);
    }

    // The single-event read falls back to the stored row when the backend function fails; the
    // event's linked notes come along through the link rows.
    void storedEventKeepsItsLinkedNotes() {
        createTestEvent();
        const QString note1 = QStringLiteral("7e300000-0000-4000-8000-000000000001");
        const QString note2 = QStringLiteral("7e300000-0000-4000-8000-000000000002");
        // The notes are linked in the reverse of the order in which they are inserted. Withdrawing
        // the function at the end forces the next read onto the stored row.
        _fx->sql(QStringLiteral("insert into public.notes (id, title, group_id, created_user_id) values "
                                "('%1', 'Shopping for the trip', '%3', '%4'), ('%2', 'Packing list', '%3', '%4');"
                                "insert into public.event_notes (event_id, note_id) values ('%5', '%2'), ('%5', '%1');"
                                "revoke execute on function public.get_event_by_id_v6(uuid, timestamptz, interval) "
                                "from authenticated;")
                     .arg(note1, note2, kSatoGroup, kAliceMember, kTestEvent));
        CalendarDataSource source;
        const auto event = awaitTask(source.fetchEvent(kTestEvent, Timestamp::utc(2025, 3, 10, 1)));
        // Done before the checks, because a failed check leaves the test at once and cleanup()
        // does not delete notes.
        _fx->sql(QStringLiteral("grant execute on function public.get_event_by_id_v6(uuid, timestamptz, interval) "
                                "to authenticated; delete from public.notes where id::text like '7e3%%';"));
        QVERIFY(event);
        QCOMPARE(event->joinedUsers().size(), 1);
        QStringList titles;
        for (const EventNote &note : event->notes()) titles.append(note.title().value_or(QString()));
        // Sorted because the test does not demand an order of the notes.
        titles.sort();
        QCOMPARE(titles, (QStringList{"Packing list", "Shopping for the trip"}));
    }

    void updateReplacesChildRowsAndKeepsTheCreator() {
        createTestEvent();
        CalendarDataSource source;
        // Starts from the same event id with a new title, a fresh creation time and no creator.
        // Only the title may reach the row: creation time and creator must stay as first stored.
        CreateEvent::Fields f = weeklyEvent("Renamed").fields();
        f.createdAt = Timestamp::nowUtc();
        f.createdUserId = QString(); // the form may not know it: the row keeps its own
        awaitTask(source.updateFullEvent(CreateEvent(f), {alert("7e200000-0000-4000-8000-000000000002", 60)},
                                         {EventUser({.eventId = kTestEvent, .userId = kHanaMember})}, std::nullopt));
        QCOMPARE(_fx->sql(QStringLiteral("select title || ',' || created_user_id || ',' || created_at "
                                         "from public.events where id = '%1'")
                              .arg(kTestEvent)),
                 QString("Renamed,%1,2025-01-01 00:00:00+00").arg(kAliceMember));
        // Reads members, alerts and the number of rules as one text. Bob gives way to Hana, the
        // alert at 10 to the one at 60, and passing no rule removes the stored one, hence "60;0"
        // after Hana's id.
        QCOMPARE(_fx->sql(QStringLiteral("select (select string_agg(user_id::text, ',') from public.event_users where "
                                         "event_id = '%1') || ';' || (select string_agg(alert_time::text, ',') from "
                                         "public.event_alerts where event_id = '%1') || ';' || (select count(*) from "
                                         "public.event_recurrences where event_id = '%1')")
                              .arg(kTestEvent)),
                 QString("%1;60;0").arg(kHanaMember));
        // Empty lists mean remove, not leave alone. The check counts rows, since string_agg() over
        // no rows is null and would turn the joined text into null.
        awaitTask(source.updateFullEvent(CreateEvent(f), {}, {}, std::nullopt));
        QCOMPARE(_fx->sql(QStringLiteral("select (select count(*) from public.event_users where event_id = '%1') + "
                                         "(select count(*) from public.event_alerts where event_id = '%1')")
                              .arg(kTestEvent)),
                 QString("0"));
        // An event Alice may not see cannot be updated: reported, not taken as saved.
        CreateEvent::Fields other = f;
        other.id = QStringLiteral("71000000-0000-4000-8000-000000000008");
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(source.updateFullEvent(CreateEvent(other), {}, {}, std::nullopt)));
    }

    void deleteModes_data() {
        QTest::addColumn<int>("mode"); // -1: none
        QTest::addColumn<bool>("passRule");
        QTest::addColumn<bool>("original");
        QTest::addColumn<QString>("expected"); // deleted?, exceptions, rule end
        // The event stays undeleted, one exception marks the skipped occurrence, and the rule
        // keeps no end.
        QTest::newRow("only this") << int(RecurrenceDeleteMode::thisEventOnly) << true << false
                                   << "f,1,";
        // Without the rule passed in, the result must be the same. The delete may not widen to the
        // whole series because the caller had no rule at hand.
        QTest::newRow("only this, rule not at hand") << int(RecurrenceDeleteMode::thisEventOnly) << false << false
                                                     << "f,1,";
        // The rule now ends one day before the chosen occurrence: 10 March 01:00 becomes 9 March
        // 01:00 UTC. The 3 March occurrence stays and the 10 March one is out.
        QTest::newRow("this and future") << int(RecurrenceDeleteMode::thisAndFutureEvents) << true << false
                                         << "f,0,2025-03-09 01:00:00+00";
        // Cutting from the first occurrence would leave nothing of the series, so the event itself
        // is marked deleted and neither an exception nor a rule end is written.
        QTest::newRow("this and future from the first") << int(RecurrenceDeleteMode::thisAndFutureEvents) << true
                                                        << true << "t,0,";
        QTest::newRow("all") << int(RecurrenceDeleteMode::allEvents) << true << false << "t,0,";
        QTest::newRow("no mode") << -1 << false << false << "t,0,";
    }

    void deleteModes() {
        QFETCH(int, mode);
        QFETCH(bool, passRule);
        QFETCH(bool, original);
        QFETCH(QString, expected);
        createTestEvent();
        CalendarDataSource source;
        const Timestamp occurrence = Timestamp::utc(2025, 3, 10, 1);
        // The occurrence goes in as local time, while the query below looks for the exception at
        // the same moment in UTC, so the conversion on the way is tested too.
        awaitTask(source.deleteEvent(kTestEvent, passRule ? std::optional(weeklyRule()) : std::nullopt, original,
                                     mode < 0 ? std::nullopt : std::optional(RecurrenceDeleteMode(mode)),
                                     occurrence.toLocal()));
        // Deletion shows as deleted_at being set; the row itself remains. coalesce() is needed
        // because joining text with a null end would make the whole result null. The short "f,"
        // and "t," of the table are spelled out to match the database's text for a boolean.
        QCOMPARE(_fx->sql(QStringLiteral("select (deleted_at is not null) || ',' || (select count(*) from "
                                         "public.event_exceptions x where x.event_id = e.id and x.exception_datetime = "
                                         "'2025-03-10T01:00:00Z') || ',' || coalesce((select recurrence_end_date::text "
                                         "from public.event_recurrences r where r.event_id = e.id), '') "
                                         "from public.events e where id = '%1'")
                              .arg(kTestEvent)),
                 expected.replace("f,", "false,").replace("t,", "true,"));
        // QString::replace() changed the expected text in place above, so "f,1," now reads
        // "false,1,". This branch therefore runs for the two rows that skip a single occurrence.
        if (expected.startsWith("false,1")) {
            // The skipped occurrence is gone from the range read; the next one is there.
            const auto events = awaitTask(source.fetchCalendarEvents(Timestamp::utc(2025, 3, 9), Timestamp::utc(2025, 3, 18)));
            QStringList starts;
            for (const auto &e : events) {
                if (e.id() == kTestEvent) starts << calendar_time::utcText(e.startDatetime());
            }
            QCOMPARE(starts, QStringList{"2025-03-17T01:00:00.000Z"});
        }
    }

    // The stand-in reckons the household's day and hour as the client does, also when a test run
    // moves the client's clock (KIVELO_TEST_CLOCK): a backend on another day would pass the
    // day-boundary tests only at some hours.
    void standInKeepsTheClientsHouseholdDay() {
        QCOMPARE(_fx->sql(QStringLiteral("select private.household_today()")), AppClock::today().toString(Qt::ISODate));
        // The text carries the household's wall-clock time without an offset, so it says nothing
        // about a zone by itself.
        const QDateTime standIn = QDateTime::fromString(
            _fx->sql(QStringLiteral("select to_char(private.household_now(), 'YYYY-MM-DD\"T\"HH24:MI:SS')")), Qt::ISODate);
        QVERIFY(standIn.isValid());
        const QDateTime client = AppClock::now();
        // Both wall-clock readings are labelled UTC, so their difference is that of the clocks on
        // the wall: 09:10 and 09:15 are 300 seconds apart, whatever the machine's zone or a clock
        // change does.
        const qint64 apart = qAbs(QDateTime(standIn.date(), standIn.time(), QTimeZone::utc())
                                      .secsTo(QDateTime(client.date(), client.time(), QTimeZone::utc())));
        QVERIFY2(apart < 30 * 60, qPrintable(QStringLiteral("stand-in %1, client %2").arg(standIn.toString(Qt::ISODate),
                                                                                        client.toString(Qt::ISODate))));
    }

    // A series ends on the household day the picker gives (its midnight, sent without offset):
    // stored, that is the household day of the end, and the range read repeats the Monday series
    // up to that day and no further.
    void seriesEndsOnTheHouseholdDayAskedFor_data() {
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<QStringList>("occurrences");
        // The rule's end is midnight at the start of 24 March, earlier than that day's occurrence,
        // yet the occurrence counts. The end therefore means the whole day, not the moment.
        QTest::newRow("ends on a Monday, that one included") << QDate(2025, 3, 24)
                                                             << QStringList{"2025-03-03", "2025-03-10", "2025-03-17", "2025-03-24"};
        QTest::newRow("ends on a Sunday") << QDate(2025, 3, 23) << QStringList{"2025-03-03", "2025-03-10", "2025-03-17"};
    }

    void seriesEndsOnTheHouseholdDayAskedFor() {
        QFETCH(QDate, lastDay);
        QFETCH(QStringList, occurrences);
        EventRecurrence::Fields rule = weeklyRule().fields();
        rule.recurrenceEndDate = Timestamp::local(lastDay.year(), lastDay.month(), lastDay.day());
        CalendarDataSource source;
        awaitTask(source.createFullEvent(weeklyEvent("Test series end"), {}, {}, EventRecurrence(rule)));
        // Midnight of 24 March in Tokyo is 15:00 UTC on the 23rd, so the date has to be taken in
        // the household's zone; in UTC it would be a day early.
        QCOMPARE(_fx->sql(QStringLiteral("select (recurrence_end_date at time zone 'Asia/Tokyo')::date "
                                         "from public.event_recurrences where event_id = '%1'")
                              .arg(kTestEvent)),
                 lastDay.toString(Qt::ISODate));
        // The range runs on past the next Mondays, 31 March, 7 and 14 April, so a series that did
        // not stop would show up.
        const auto events = awaitTask(source.fetchCalendarEvents(Timestamp::local(2025, 3, 1), Timestamp::local(2025, 4, 15)));
        QStringList days;
        for (const auto &e : events) {
            if (e.id() == kTestEvent) days << e.startDatetime().toLocal().date().toString(Qt::ISODate);
        }
        QCOMPARE(days, occurrences);
    }

    void labels() {
        CalendarDataSource source;
        EventColor::Fields f;
        f.id = kTestLabel;
        f.groupId = kSatoGroup;
        f.color = QStringLiteral("b39ddb");
        f.label = QStringLiteral("Test label");
        // Positions count from 0, so 4 places the label after the household's four stored ones.
        f.sortOrder = 4;
        f.createdAt = Timestamp::nowUtc();
        f.updatedAt = Timestamp::nowUtc();
        const auto stored = awaitTask(source.createEventColor(EventColor(f)));
        QVERIFY(stored);
        QCOMPARE(stored->label(), std::optional<QString>("Test label"));
        // The code is matched exactly as stored: another case or a "#" finds nothing, and a code
        // that carries filter syntax is only a text.
        const QList<std::pair<QString, QString>> lookups{
            {QStringLiteral("b39ddb"), kTestLabel},  {QStringLiteral("8bc34a"), kFamilyLabel},
            {QStringLiteral("#B39DDB"), QString()},  {QStringLiteral("B39DDB"), QString()},
            {QStringLiteral("#b39ddb"), QString()},  {QStringLiteral(" b39ddb"), QString()},
            {QStringLiteral("8bc34a' or 1=1"), QString()}, {QStringLiteral("8bc34a,color.neq.x"), QString()},
        };
        // An empty id in the table means the code must find nothing. The row's code is printed on
        // failure to tell the cases apart.
        for (const auto &[code, id] : lookups) {
            const auto found = awaitTask(source.fetchEventColorByColorCode(code));
            QVERIFY2(found.has_value() == !id.isEmpty(), qPrintable(code));
            if (found) QCOMPARE(found->id(), id);
        }

        f.label = QStringLiteral("Renamed");
        QVERIFY(awaitTask(source.updateEventColor(EventColor(f))));
        // An update that matches no row must come back without a value, so the caller can tell it
        // from a saved one.
        EventColor::Fields missing = f;
        missing.id = QStringLiteral("7e100000-0000-4000-8000-0000000000ff");
        QVERIFY(!awaitTask(source.updateEventColor(EventColor(missing))));

        // A reorder that fails part-way says so; the positions before the failure are kept.
        const QList<EventColor> before = awaitTask(source.fetchEventColors());
        QCOMPARE(before.size(), 5);
        // The list is saved in order: the test label gets position 0, the unknown id fails at 1,
        // and Family is not moved to 2. Both known labels therefore stand at 0 afterwards.
        QVERIFY(!awaitTask(source.updateEventColorSortOrder(
            {kTestLabel, QStringLiteral("7e100000-0000-4000-8000-0000000000ff"), kFamilyLabel})));
        QCOMPARE(_fx->sql(QStringLiteral("select string_agg(sort_order::text, ',' order by id) from "
                                         "public.event_colors where id in ('%1', '%2')")
                              .arg(kFamilyLabel, kTestLabel)),
                 QString("0,0"));
        // Nothing to reorder counts as success.
        QVERIFY(awaitTask(source.updateEventColorSortOrder({})));

        QVERIFY(awaitTask(source.deleteEventColor(kTestLabel)));
        QCOMPARE(awaitTask(source.fetchEventColors()).size(), 4);
        // With the extra letter the id is no valid UUID. The failure must come back as false, not
        // as an exception.
        QVERIFY(!awaitTask(source.deleteEventColor(kTestLabel + "x")));
    }

    void holidaysAndMembers() {
        CalendarDataSource source;
        const auto holidays = awaitTask(source.fetchHolidays(Timestamp::local(2026, 1, 1), Timestamp::local(2026, 2, 1),
                                                             {QStringLiteral("JP"), QStringLiteral("US")}));
        QStringList ids;
        for (const auto &h : holidays) ids << h.id();
        // The order is by date across both countries, with Japan first on the shared 1 January.
        QCOMPARE(ids, (QStringList{"jp-2026-01-01", "us-2026-01-01", "jp-2026-01-12", "us-2026-01-19"}));
        // No chosen country means no holidays, not those of every country.
        QVERIFY(awaitTask(source.fetchHolidays(Timestamp::local(2026, 1, 1), Timestamp::local(2026, 2, 1), {})).isEmpty());
        const auto members = awaitTask(source.fetchGroupMembers());
        QVERIFY(members.size() >= 4);
        QCOMPARE(members.first().id(), kAliceMember);
    }

    // The view's source over the demo household: holidays join the events, the day list follows
    // every load, a switch of household drops the other household's events, a failed load drops
    // what it could not refresh and says why.
    void appointmentSource() {
        // Signed in as Bob, because his private appointment is to be visible here, unlike in
        // Alice's month.
        _fx->signIn(QStringLiteral("bob@kivelo.test"), kSatoGroup, kBobMember);
        ProviderContainer container;
        container.read(desktopCalendarPageProvider);
        // The page's settings load on their own after the provider is first read. The wait matters
        // because the checks below depend on which holiday countries are chosen.
        QTRY_VERIFY(container.notifier(desktopCalendarPageProvider).settingsLoaded());
        auto source = container.read(appointmentDataSourceProvider);

        awaitTask(source->loadData(Timestamp::local(2026, 1, 1), Timestamp::local(2026, 2, 1)));
        QStringList got = titles(source->shownEvents());
        QVERIFY2(got.contains(QString::fromUtf8("元日")) && got.contains(QString::fromUtf8("成人の日")),
                 qPrintable(got.join(", ")));
        QVERIFY(!got.contains("New Year's Day")); // only Japan is chosen

        // Read separately to learn the day of Dentist, which moves with the current month.
        const QList<Event> month = awaitTask(CalendarDataSource().fetchCalendarEvents(monthStart(), monthStart(1)));
        const auto dentist = std::find_if(month.begin(), month.end(), [](const Event &e) { return e.title() == "Dentist"; });
        QVERIFY(dentist != month.end());
        // The day is selected before its month is loaded, so the list is still empty at first. It
        // must fill through the load alone, without a second selection.
        container.set(selectedDateProvider, dentist->startDatetime());
        QVERIFY(container.read(selectedDateEventsProvider).isEmpty());
        awaitTask(source->loadData(monthStart(), monthStart(1)));
        container.flush();
        QVERIFY(titles(container.read(selectedDateEventsProvider)).contains("Dentist"));
        QVERIFY(titles(source->shownEvents()).contains("Bob's private appointment"));

        QSignalSpy removed(source.get(), &DesktopAppointmentDataSource::appointmentsRemoved);
        // The id is read through an iterator into the month list, so that list has to stay alive
        // up to here. The removal must be announced once and show at once.
        source->deleteEvent(dentist->id());
        QCOMPARE(removed.size(), 1);
        QVERIFY(!titles(source->shownEvents()).contains("Dentist"));

        // Another household: nothing of the first one stays, not even its other ranges.
        awaitTask(PreferencesService().saveGroupId(kGreenGroup));
        awaitTask(source->loadData(monthStart(), monthStart(1)));
        got = titles(source->shownEvents());
        QVERIFY2(got.contains("Garden party") && !got.contains("Swimming lesson") && !got.contains("Book club"),
                 qPrintable(got.join(", ")));

        // Neither read works: the range is emptied and the failure is there to show.
        _fx->sql(rangeReads(false) + QStringLiteral("revoke select on public.events from authenticated;"));
        QSignalSpy failed(source.get(), &DesktopAppointmentDataSource::loadFailed);
        awaitTask(source->loadData(monthStart(), monthStart(1)));
        QCOMPARE(failed.size(), 1);
        QVERIFY(source->lastError());
        QVERIFY(!titles(source->shownEvents()).contains("Garden party"));
        QSignalSpy added(source.get(), &DesktopAppointmentDataSource::appointmentsAdded);
        // Loading more must announce an addition even when the read fails, here with an empty list
        // as the first argument of the last signal.
        awaitTask(source->handleLoadMore(monthStart(), monthStart(1)));
        QVERIFY(!added.isEmpty() && added.last().first().value<QList<Event>>().isEmpty());
    }

    // The holidays are asked for while the events are still being read (one round trip, not two);
    // when the events cannot be read the load fails whatever the holidays brought.
    void holidaysAskedBesideTheEvents_data() {
        QTest::addColumn<bool>("eventsReadable");
        QTest::newRow("both answer") << true;
        QTest::newRow("the events fail") << false;
    }

    void holidaysAskedBesideTheEvents() {
        QFETCH(bool, eventsReadable);
        if (!eventsReadable) {
            // Blocks both the expanding read and its fallback. cleanup() gives the rights back
            // before the next row.
            _fx->sql(rangeReads(false) + QStringLiteral("revoke select on public.events from authenticated;"));
        }
        // The hook holds a reference to this counter, so it is declared before the source that
        // keeps the hook and outlives it.
        int asked = 0;
        DesktopAppointmentDataSource::PageHooks hooks;
        hooks.holidayEvents = [&asked](Timestamp start, Timestamp) -> QCoro::Task<QList<Event>> {
            ++asked;
            Event::Fields f;
            f.id = QStringLiteral("holiday-1");
            f.title = QStringLiteral("Founding day");
            // A day is 86,400,000,000 microseconds, so three days after the first of the month
            // puts the holiday on the 4th, inside the loaded range.
            f.startDatetime = start.addMicroseconds(std::int64_t(3) * 86'400'000'000LL);
            f.allDay = true;
            f.groupId = QStringLiteral("holidays");
            f.isHoliday = true;
            co_return QList<Event>{Event(f)};
        };
        DesktopAppointmentDataSource source(std::make_shared<CalendarDataSource>(), std::move(hooks));
        QSignalSpy failed(&source, &DesktopAppointmentDataSource::loadFailed);
        // The task is held without waiting for it, so the next checks see the state after the
        // reads were sent and before an answer is handled. Awaiting here would hide whether the
        // holidays were asked for early or late.
        QCoro::Task<void> load = source.loadData(monthStart(), monthStart(1));
        // Nothing has been answered yet: the load has only just sent its reads.
        QCOMPARE(asked, 1);
        QVERIFY(source.shownEvents().isEmpty());
        awaitTask(std::move(load));
        // Still one: finishing the load must not ask for the holidays again.
        QCOMPARE(asked, 1);
        const QStringList got = titles(source.shownEvents());
        if (eventsReadable) {
            QVERIFY2(got.contains("Founding day") && got.contains("Dentist"), qPrintable(got.join(", ")));
            QVERIFY(failed.isEmpty());
        } else {
            // The hook did bring a holiday in this case as well. It must not be shown, since a
            // month with holidays alone would look like one without events.
            QVERIFY2(got.isEmpty(), qPrintable(got.join(", ")));
            QCOMPARE(failed.size(), 1);
            QVERIFY(source.lastError());
        }
    }

    // The label manager's list follows what was saved; a reorder that could not be saved completely
    // is reported and the list shows the stored order again.
    void labelManager() {
        ProviderContainer container;
        const auto watching = container.listen(manageLabelsProvider, [](const ManageLabelsState &) {});
        // The list loads by itself once it is listened to, so the test waits for the household's
        // four labels instead of reading them straight away.
        QTRY_COMPARE(container.read(manageLabelsProvider).labels.size(), 4);
        auto &labels = container.notifier(manageLabelsProvider);
        QVERIFY(awaitTask(labels.addLabel(QStringLiteral("b39ddb"), QStringLiteral(" Lavender "))));
        const EventColor added = labels.state().labels.last();
        // Four labels hold the positions 0 to 3, so a new one goes to the end at 4. Its text keeps
        // the blanks around it as typed.
        QCOMPARE(added.sortOrder(), 4);
        QCOMPARE(added.label(), std::optional<QString>(" Lavender "));
        // The new label has a generated id. Changing it to one that begins with 7e1 lets cleanup()
        // remove the label if a later check stops the test; the list is then fetched again to
        // learn the new id.
        _fx->sql(QStringLiteral("update public.event_colors set id = '7e100000-0000-4000-8000-000000000002' "
                                "where id = '%1'").arg(added.id()));
        awaitTask(labels.fetchLabels());
        QVERIFY(awaitTask(labels.deleteLabel(kFamilyLabel)));
        // Four, plus the added label, minus Family.
        QCOMPARE(labels.state().labels.size(), 4);
        // Another member removes a label meanwhile: moving it fails part-way.
        _fx->sql(QStringLiteral("update public.event_colors set group_id = '%1' where id = "
                                "'72000000-0000-4000-8000-000000000003'").arg(kGreenGroup));
        // Moves the last label, Lavender, to the front, so the positions after it are to be saved
        // anew until the label now in the other household cannot be.
        QVERIFY(!awaitTask(labels.reorderLabels(3, 0)));
        QStringList shown;
        for (const auto &l : labels.state().labels) shown << l.label().value_or("") + QString::number(l.sortOrder());
        // The stored order after the partial save: Lavender at 0 and School at 1 were written, the
        // gap at 2 belongs to the lost label, and Hobby stands at 3.
        QCOMPARE(shown, (QStringList{" Lavender 0", "School1", "Hobby3"}));
        // Family was deleted and another label moved to the other household, neither of which
        // cleanup() puts back. The next test looks Family up.
        _fx->restoreSeed();
    }

    // The form stores a new event with its members, alerts and rule, reads it back for editing
    // with the household's label name, and saves the edit without touching the creator.
    void eventFormRoundTrip() {
        ProviderContainer container;
        const auto watching = container.listen(addEventProvider, [](const AddEventState &) {});
        auto &form = container.notifier(addEventProvider);
        awaitTask(form.initForCreate(Timestamp::local(2025, 6, 2, 10, 15)));
        // The blanks at both ends must be gone when the event is stored, as the query below
        // searches for the exact title.
        form.updateTitle(QStringLiteral("  Piano lesson  "));
        form.toggleAlertTime(10);
        form.toggleJoinedUser(kHanaMember);
        // This rule carries the id of the fixed test event. The form must store it under the new
        // event's id, where the query below looks for it.
        form.updateRecurrence(weeklyRule());
        // The label is found by the colour code exactly as the household stored it.
        awaitTask(form.updateSelectedColor(QStringLiteral("8BC34A")));
        QVERIFY(form.state().colorLabel != std::optional<QString>("Family"));
        awaitTask(form.updateSelectedColor(QStringLiteral("8bc34a")));
        QCOMPARE(form.state().colorLabel, std::optional<QString>("Family"));
        QVERIFY(awaitTask(form.createEvent()));
        const QString id = _fx->sql(QStringLiteral("select id from public.events where title = 'Piano lesson'"));
        QVERIFY(!id.isEmpty());
        // One member was toggled but two are stored, so the form already had one chosen before
        // that.
        QCOMPARE(_fx->sql(QStringLiteral("select (select count(*) from public.event_users where event_id = '%1') || ',' || "
                                         "(select count(*) from public.event_alerts where event_id = '%1') || ',' || "
                                         "(select recurrence_type from public.event_recurrences where event_id = '%1')")
                              .arg(id)),
                 QString("2,1,weekly"));

        const auto stored = awaitTask(CalendarDataSource().fetchEvent(id, Timestamp::local(2025, 6, 2, 10)));
        QVERIFY(stored);
        // The member types while the details load: the load keeps what was typed.
        auto loading = form.initForEdit(*stored);
        form.updateTitle(QStringLiteral("Piano typed"));
        form.updateMemo(QStringLiteral("bring the book"));
        awaitTask(std::move(loading));
        QCOMPARE(form.state().inputTitle, std::optional<QString>("Piano typed"));
        QCOMPARE(form.state().inputMemo, std::optional<QString>("bring the book"));
        QCOMPARE(form.state().location, std::nullopt);
        // Opened again with no typing meanwhile, the form must show the stored values and not the
        // text left from the earlier opening.
        awaitTask(form.initForEdit(*stored));
        QCOMPARE(form.state().inputTitle, std::optional<QString>("Piano lesson"));
        QCOMPARE(form.state().editingEventId, std::optional(id));
        QCOMPARE(form.state().selectedAlertTimes, QList<int>{10});
        QVERIFY(form.state().setRecurrence);
        QCOMPARE(form.state().colorLabel, std::optional<QString>("Family"));
        form.updateTitle(QStringLiteral("Piano"));
        QVERIFY(awaitTask(form.updateEvent()));
        // The edit is saved with the creator unchanged, read straight from the table.
        QCOMPARE(_fx->sql(QStringLiteral("select title || ',' || created_user_id from public.events where id = '%1'").arg(id)),
                 QString("Piano,%1").arg(kAliceMember));

        // A later occurrence moved an hour later moves the series an hour later; it does not
        // restart the series on that occurrence (which would drop the two before it).
        const auto third = awaitTask(CalendarDataSource().fetchEvent(id, Timestamp::local(2025, 6, 16, 10)));
        QVERIFY(third && !third->isOriginalOccurrence());
        awaitTask(form.initForEdit(*third));
        form.updateStartDateTime(Timestamp::local(2025, 6, 16, 11, 15));
        form.updateEndDateTime(Timestamp::local(2025, 6, 16, 12, 15));
        QVERIFY(awaitTask(form.updateEvent()));
        // Reads the stored row rather than an occurrence, because the question is where the series
        // now begins. Its date stays 2 June, and the time follows the edit to 11:15 until 12:15.
        const auto first = awaitTask(CalendarDataSource().fetchStoredEvent(id));
        QVERIFY(first);
        QCOMPARE(first->startDatetime().toLocal(), Timestamp::local(2025, 6, 2, 11, 15));
        QCOMPARE(first->endDatetime()->toLocal(), Timestamp::local(2025, 6, 2, 12, 15));
        // The form gave the event a generated id, which cleanup() does not know, so it is deleted
        // here.
        _fx->sql(QStringLiteral("delete from public.events where id = '%1'").arg(id));
    }
};

QTEST_GUILESS_MAIN(CalendarDataSourceTest)
#include "calendar_data_source_test.moc"
