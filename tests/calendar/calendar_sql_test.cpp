// The stand-in's calendar read functions, called in SQL over a fixture of rules in the demo
// household: occurrence expansion on local days (weekly with an interval, monthly on a date and on
// the Nth and last weekday, yearly), skipped occurrences, an end day, range overlap, private events
// of another member, and the JSON shape the client reads. Every case runs in a transaction that is
// rolled back, so the demo data stays as seeded.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUuid>
#include <QtTest>

#include <utility>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "calendar_fixture_ids.h"

namespace kivelo {

namespace {

using namespace test::calendar;

// The fixture, all in the Sato family, times as UTC instants of wall-clock times 9 hours ahead.
QString fixtureSql() {
    // Run this text before asAccount's, so that its rows are written under the connection's own
    // role. %1 is the Sato group, %2 Alice and %3 Bob. Weekdays count from 0 for Sunday, so
    // '{1,3}' is Monday and Wednesday; week 2 with weekday 2 is the second Tuesday, and week -1
    // with weekday 5 the last Friday. A changed time or rule means working out the expected lists
    // again in the cases that read the fixture. The 11 event ids share the prefix 7f000000, by
    // which fixtureOccurrences and the policy counts find them.
    return QStringLiteral(R"SQL(
insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id, is_private) values
  -- every other week on Monday and Wednesday, local 10:00
  ('7f000000-0000-4000-8000-000000000001', 'weekly', '2025-03-03T01:00:00Z', '2025-03-03T02:00:00Z', '8BC34A', '%1', '%2', false),
  -- second Tuesday of the month, local 10:00
  ('7f000000-0000-4000-8000-000000000002', 'second tuesday', '2025-01-14T01:00:00Z', '2025-01-14T02:00:00Z', '8BC34A', '%1', '%2', false),
  -- last Friday of the month, local 19:00
  ('7f000000-0000-4000-8000-000000000003', 'last friday', '2025-01-31T10:00:00Z', '2025-01-31T11:00:00Z', '8BC34A', '%1', '%2', false),
  -- the 31st of each month (months without one are skipped), local 08:00
  ('7f000000-0000-4000-8000-000000000004', 'thirty-first', '2025-01-30T23:00:00Z', '2025-01-30T23:30:00Z', '8BC34A', '%1', '%2', false),
  -- every year on 15 March, all day
  ('7f000000-0000-4000-8000-000000000005', 'yearly', '2020-03-14T15:00:00Z', '2020-03-15T15:00:00Z', '8BC34A', '%1', '%2', false),
  -- daily from 25 March, the rule ends on 27 March, local 07:00
  ('7f000000-0000-4000-8000-000000000006', 'daily until 27th', '2025-03-24T22:00:00Z', '2025-03-24T23:00:00Z', '8BC34A', '%1', '%2', false),
  -- Bob's private events: one he keeps to himself, one Alice joined
  ('7f000000-0000-4000-8000-000000000007', 'bob alone', '2025-03-10T03:00:00Z', '2025-03-10T04:00:00Z', '8BC34A', '%1', '%3', true),
  ('7f000000-0000-4000-8000-000000000008', 'bob with alice', '2025-03-11T03:00:00Z', '2025-03-11T04:00:00Z', '8BC34A', '%1', '%3', true),
  -- one-off events: across the range's start, before the range, deleted
  ('7f000000-0000-4000-8000-000000000009', 'across start', '2025-02-28T10:00:00Z', '2025-03-01T10:00:00Z', '8BC34A', '%1', '%2', false),
  ('7f000000-0000-4000-8000-000000000010', 'before', '2025-02-27T10:00:00Z', '2025-02-27T11:00:00Z', '8BC34A', '%1', '%2', false);
insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id, deleted_at) values
  ('7f000000-0000-4000-8000-000000000011', 'deleted', '2025-03-12T03:00:00Z', '2025-03-12T04:00:00Z', '8BC34A', '%1', '%2', now());
insert into public.event_recurrences (event_id, recurrence_type, interval_count, monthly_by_day, yearly_month, yearly_day,
                                      recurrence_end_date, weekly_days, monthly_week_number, monthly_weekday) values
  ('7f000000-0000-4000-8000-000000000001', 'weekly', 2, false, null, null, null, '{1,3}', null, null),
  ('7f000000-0000-4000-8000-000000000002', 'monthly', 1, true, null, null, null, null, 2, 2),
  ('7f000000-0000-4000-8000-000000000003', 'monthly', 1, true, null, null, null, null, -1, 5),
  ('7f000000-0000-4000-8000-000000000004', 'monthly', 1, false, null, null, null, null, null, null),
  ('7f000000-0000-4000-8000-000000000005', 'yearly', 1, false, 3, 15, null, null, null, null),
  ('7f000000-0000-4000-8000-000000000006', 'daily', 1, null, null, null, '2025-03-27T00:00:00', null, null, null);
insert into public.event_exceptions (event_id, exception_datetime) values
  ('7f000000-0000-4000-8000-000000000001', '2025-03-17T01:00:00Z');
insert into public.event_users (event_id, user_id) values ('7f000000-0000-4000-8000-000000000008', '%2');
insert into public.event_alerts (event_id, alert_time) values ('7f000000-0000-4000-8000-000000000001', 10);
insert into public.event_alerts (event_id, alert_time, deleted_at) values ('7f000000-0000-4000-8000-000000000001', 60, now());
)SQL")
        .arg(kSatoGroup, kAliceMember, kBobMember);
}

// `set local` lasts until the transaction ends, so this text works only after a begin, and the
// rollback gives the connection its own role back. The statements after it run as the
// `authenticated` role with the account's id in the `sub` claim, by which the database knows the
// caller; %1 takes an account id, not a member id.
QString asAccount(const QString &accountId) {
    return QStringLiteral("set local role authenticated; set local request.jwt.claims = "
                          "'{\"sub\":\"%1\",\"role\":\"authenticated\"}';")
        .arg(accountId);
}

// Members without an account (a pet, an album-only grandmother), so the household's share can be
// filled past the two members who sign in.
const QString kPochiMember = QStringLiteral("20000000-0000-4000-8000-000000000004");
const QString kGrandmaMember = QStringLiteral("20000000-0000-4000-8000-000000000005");

// What is left of the household's 100 repeating places, as an SQL expression.
const QString kHouseholdRoom = QStringLiteral(
    "100 - (select count(distinct r.event_id) from public.event_recurrences r join public.events e "
    "on e.id = r.event_id where e.group_id = '%1' and e.deleted_at is null)")
                                   .arg(kSatoGroup);

// Daily events written by `member` (from 2020, each starting on a day of its own) until the member has `upTo`
// (an SQL expression) live repeating events in the demo household.
QString fillRepeating(const QString &member, const QString &upTo) {
    // generate_series runs from 1 to the places still open: a member with 2 live repeating events
    // and an `upTo` of 30 gets 28 more, and one already at the bound gets none, since the series
    // is then empty. The second statement gives a daily rule to each of the member's 'bounded'
    // events that has none. Call this before fillDay or another insert titled 'bounded' for the
    // same member, or those one-off events would become daily series too.
    return QStringLiteral(
               "insert into public.events (title, start_datetime, end_datetime, color, group_id, created_user_id) "
               "select 'bounded', '2020-01-01T01:00:00Z'::timestamptz + n * interval '1 day', "
               "'2020-01-01T02:00:00Z'::timestamptz + n * interval '1 day', '8BC34A', '%1', '%2' "
               "from generate_series(1, (%3) - (select count(distinct r.event_id) from public.event_recurrences r "
               "join public.events e on e.id = r.event_id where e.group_id = '%1' and e.created_user_id = '%2' "
               "and e.deleted_at is null)) n;"
               "insert into public.event_recurrences (event_id, recurrence_type) "
               "select e.id, 'daily' from public.events e where e.title = 'bounded' and e.created_user_id = '%2' "
               "and not exists (select 1 from public.event_recurrences r where r.event_id = e.id);")
        .arg(kSatoGroup, member, upTo);
}

// `count` events of `member` starting on the household's day 2031-02-06 (Asia/Tokyo), ten minutes
// apart from its first instant, 2031-02-05T15:00Z.
QString fillDay(const QString &member, int count) {
    // Rows are numbered from 0, so the upper end is count - 1: 20 events start from 15:00Z to
    // 18:10Z, which is 00:00 to 03:10 on 6 February in Tokyo. A count above 144 would run over
    // into the next day. The first arg call fills %1 and %2, and the second the %3 that is left.
    return QStringLiteral(
               "insert into public.events (title, start_datetime, color, group_id, created_user_id) "
               "select 'bounded', '2031-02-05T15:00:00Z'::timestamptz + n * interval '10 minutes', '8BC34A', '%1', '%2' "
               "from generate_series(0, %3) n;")
        .arg(kSatoGroup, member)
        .arg(count - 1);
}

// The six weeks the month view asks for around `now`'s month: from a week before its first day up
// to 35 days after it, UTC midnights.
std::pair<QDateTime, QDateTime> monthViewRange(const QDateTime &now) {
    // For a `now` of 15 March 2025 the month starts on 1 March, so the range runs from 22 February
    // to 5 April, 42 days. The month is taken from the date that `now` carries: given 31 March
    // 20:00 UTC it is still March, although Tokyo is already in April.
    const QDate first(now.date().year(), now.date().month(), 1);
    return {QDateTime(first.addDays(-7), QTime(0, 0), QTimeZone::utc()),
            QDateTime(first.addDays(35), QTime(0, 0), QTimeZone::utc())};
}

} // namespace

// Cases share one client and use the database in two ways. Those built on callAs, or on their own
// begin and rollback text, leave no rows behind. The two cases named fullest read through REST
// requests, which cannot see another connection's open transaction, so their rows are committed
// and then deleted by title prefix. While one of them runs, the demo household holds those rows,
// and a second run against the same database would disturb its counts.
class CalendarSqlTest : public QObject {
    Q_OBJECT

private:
    // Made in initTestCase and used by the other methods without a null check: when that step
    // skips, Qt Test runs none of the cases, so they do not meet an empty pointer.
    std::unique_ptr<BackendTestClient> _client;

    // Runs `query` (one row, one JSON value) after the fixture as the given account, rolled back.
    QJsonDocument callAs(const QString &accountId, const QString &query, QString *error = nullptr) {
        // One script opens the transaction, inserts the fixture, switches to the account and then
        // asks, in that order. The cast to text and the coalesce turn an SQL null answer into the
        // JSON word null, which would otherwise be hard to tell from no answer at all. The
        // rollback takes the fixture and the role away again.
        const QString out = _client->sql(QStringLiteral("begin;") + fixtureSql() + asAccount(accountId) +
                                             QStringLiteral("select coalesce((%1)::text, 'null'); rollback;").arg(query),
                                         error);
        // The brackets make the answer an array of one, so that a bare null can be parsed as a
        // document and callers read it with at(0). Output that does not parse gives an empty
        // document, whose at(0) is undefined; isNull() is false for that, so it is not mistaken
        // for a null answer.
        return QJsonDocument::fromJson(("[" + out + "]").toUtf8());
    }

    QJsonArray rangeAs(const QString &accountId, const QString &start, const QString &end, int offset) {
        QString error;
        const auto doc = callAs(accountId,
                                QStringLiteral("public.get_recurring_events_v5('%1', '%2', '%3', null, %4)")
                                    .arg(kSatoGroup, start, end)
                                    .arg(offset),
                                &error);
        // A failed call is only logged here; with no JSON array in the answer, toArray() gives an
        // empty one. Cases that need to check the message use callAs directly.
        if (!error.isEmpty()) qWarning("%s", qPrintable(error));
        return doc.array().at(0).toArray();
    }

    static QStringList fixtureOccurrences(const QJsonArray &events) {
        QStringList out;
        for (const auto &value : events) {
            const auto event = value.toObject();
            // The household's seeded demo events can come back in the same answer; dropping ids
            // outside the fixture keeps the expected lists independent of them. The order of the
            // answer is kept, so comparing the result also checks that occurrences are sorted by
            // start.
            if (!event.value("id").toString().startsWith("7f000000")) continue;
            out << event.value("start_datetime").toString() + " " + event.value("title").toString();
        }
        return out;
    }

private slots:
    void initTestCase() {
        QString error;
        const auto env = BackendTestEnv::fromEnvironment(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _client = std::make_unique<BackendTestClient>(env);
    }

    // Local March 2025 in a zone 9 hours ahead, as Alice.
    void expandsRulesOnLocalDays() {
        // The range is 1 March 00:00 to 1 April 00:00 in a zone 9 hours ahead. Day rules are
        // applied to the local date: 31 March 08:00 local is 30 March 23:00Z, so a day of the
        // month taken from UTC would miss the 31st, and the yearly event of 15 March starts at
        // 15:00Z on the 14th. The every-other-week rule gives the weeks of 3, 17 and 31 March, and
        // the daily one ends with local 27 March, which is 26 March 22:00Z.
        const QStringList got = fixtureOccurrences(rangeAs(kAliceAccount, "2025-02-28T15:00:00.000Z",
                                                           "2025-03-31T15:00:00.000Z", 9));
        const QStringList expected = {
            "2025-02-28T10:00:00+00:00 across start",
            "2025-03-03T01:00:00+00:00 weekly",
            "2025-03-05T01:00:00+00:00 weekly",
            "2025-03-11T01:00:00+00:00 second tuesday",
            "2025-03-11T03:00:00+00:00 bob with alice",
            "2025-03-14T15:00:00+00:00 yearly",
            // 17 March was taken out of the series
            "2025-03-19T01:00:00+00:00 weekly",
            "2025-03-24T22:00:00+00:00 daily until 27th",
            "2025-03-25T22:00:00+00:00 daily until 27th",
            "2025-03-26T22:00:00+00:00 daily until 27th",
            "2025-03-28T10:00:00+00:00 last friday",
            "2025-03-30T23:00:00+00:00 thirty-first",
            "2025-03-31T01:00:00+00:00 weekly",
        };
        // Absent from the list are 'before', which ended ahead of the range, the deleted event,
        // and 'bob alone', which Alice may not see. 'across start' is present because it runs past
        // 28 February 15:00Z though it began earlier.
        QCOMPARE(got, expected);
    }

    // Each member sees the private events they created or joined, and no others.
    void privateEventsFollowTheCaller() {
        // The two days hold Bob's two private events and Alice's public second Tuesday. The weekly
        // series is absent because 10 to 12 March falls in its off week. With offset 0 the second
        // Tuesday is still 11 March, as 01:00Z is on the same date in UTC.
        const QStringList got = fixtureOccurrences(rangeAs(kBobAccount, "2025-03-10T00:00:00.000Z",
                                                           "2025-03-12T00:00:00.000Z", 0));
        QCOMPARE(got, (QStringList{"2025-03-10T03:00:00+00:00 bob alone", "2025-03-11T01:00:00+00:00 second tuesday",
                                   "2025-03-11T03:00:00+00:00 bob with alice"}));
        QVERIFY(!fixtureOccurrences(rangeAs(kAliceAccount, "2025-03-10T00:00:00.000Z", "2025-03-12T00:00:00.000Z", 0))
                     .join(',')
                     .contains("bob alone"));
    }

    void refusesOutsiders() {
        QString error;
        callAs(kCarolAccount,
               QStringLiteral("public.get_recurring_events_v5('%1', '2025-03-01T00:00:00Z', '2025-04-01T00:00:00Z', "
                              "null, 0)")
                   .arg(kSatoGroup),
               &error);
        // An outsider gets an error from the range function but a plain null from
        // get_event_by_id_v6 below, the same answer as for an event that is deleted or private to
        // another member.
        QVERIFY2(error.contains("not a member"), qPrintable(error));
        const auto doc = callAs(kCarolAccount, "public.get_event_by_id_v6('7f000000-0000-4000-8000-000000000002', "
                                               "'2025-03-11T01:00:00Z', '9 hours')");
        QVERIFY(doc.array().at(0).isNull());
    }

    void rowShapeIsWhatTheClientReads() {
        // The range is 3 March in local time, so the weekly event appears once, as its first
        // occurrence; that is why is_original_occurrence is expected to be true.
        const auto events = rangeAs(kAliceAccount, "2025-03-02T15:00:00.000Z", "2025-03-03T15:00:00.000Z", 9);
        QJsonObject weekly;
        for (const auto &v : events) {
            if (v.toObject().value("id") == "7f000000-0000-4000-8000-000000000001") weekly = v.toObject();
        }
        QVERIFY(!weekly.isEmpty());
        for (const char *key : {"id", "title", "start_datetime", "color", "created_at", "updated_at", "group_id",
                                "created_user_id"}) {
            QVERIFY2(weekly.value(key).isString(), key);
        }
        QCOMPARE(weekly.value("end_datetime").toString(), QString("2025-03-03T02:00:00+00:00"));
        QCOMPARE(weekly.value("is_recurring_event").toBool(), true);
        QCOMPARE(weekly.value("is_original_occurrence").toBool(), true);
        QCOMPARE(weekly.value("is_holiday").toBool(), false);
        QVERIFY(weekly.value("joined_users").isArray());
        QVERIFY(weekly.value("notes").isArray());
        const auto alerts = weekly.value("event_alerts").toArray();
        QCOMPARE(alerts.size(), 1); // the deleted alert is left out
        QCOMPARE(alerts.at(0).toObject().value("alert_time").toInt(), 10);
        const auto rule = weekly.value("recurrence_info").toObject();
        QCOMPARE(rule.keys().size(), 10);
        QCOMPARE(rule.value("recurrence_type").toString(), QString("weekly"));
        QCOMPARE(rule.value("weekly_days").toArray(), (QJsonArray{1, 3}));
        QCOMPARE(rule.value("monthly_by_day").toBool(), false);
        QVERIFY(rule.value("recurrence_end_date").isNull());
    }

    void singleEventMovesToTheOccurrence_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("start"); // empty: null answer
        QTest::addColumn<bool>("original");
        // The series starts on 14 January, so asking for 11 March must move the event to that date
        // and mark it as not original; the next row asks for the start itself and gets the
        // original.
        QTest::newRow("later occurrence") << kAliceAccount << "7f000000-0000-4000-8000-000000000002"
                                          << "2025-03-11T01:00:00Z" << "9 hours" << "2025-03-11T01:00:00+00:00"
                                          << false;
        QTest::newRow("first occurrence") << kAliceAccount << "7f000000-0000-4000-8000-000000000002"
                                          << "2025-01-14T01:00:00Z" << "9 hours" << "2025-01-14T01:00:00+00:00"
                                          << true;
        // 5 March is not a time of this event. An event without a rule has a single occurrence, so
        // the selected time is ignored and its own start comes back.
        QTest::newRow("one-off keeps its time") << kAliceAccount << "7f000000-0000-4000-8000-000000000009"
                                                << "2025-03-05T00:00:00Z" << "9 hours"
                                                << "2025-02-28T10:00:00+00:00" << true;
        QTest::newRow("another's private") << kAliceAccount << "7f000000-0000-4000-8000-000000000007"
                                           << "2025-03-10T03:00:00Z" << "9 hours" << "" << false;
        QTest::newRow("own private") << kBobAccount << "7f000000-0000-4000-8000-000000000007"
                                     << "2025-03-10T03:00:00Z" << "0 hours" << "2025-03-10T03:00:00+00:00" << true;
        QTest::newRow("deleted") << kAliceAccount << "7f000000-0000-4000-8000-000000000011"
                                 << "2025-03-12T03:00:00Z" << "9 hours" << "" << false;
    }

    void singleEventMovesToTheOccurrence() {
        QFETCH(QString, account);
        QFETCH(QString, id);
        QFETCH(QString, selected);
        QFETCH(QString, offset);
        QFETCH(QString, start);
        QFETCH(bool, original);
        QString error;
        const auto doc = callAs(account,
                                QStringLiteral("public.get_event_by_id_v6('%1', '%2', '%3')").arg(id, selected, offset),
                                &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto value = doc.array().at(0);
        // Null covers both an event that is deleted and one the caller may not see, and it comes
        // without an SQL error, so the error check above applies to those rows as well.
        if (start.isEmpty()) {
            QVERIFY(value.isNull());
            return;
        }
        QCOMPARE(value.toObject().value("start_datetime").toString(), start);
        QCOMPARE(value.toObject().value("is_original_occurrence").toBool(), original);
    }

    // Rules that started in 1900 give the right days of a month in 2188 (every third day, every other
    // week on two days, the 31st, a leap day): the first repeat in the range is computed from the
    // rule, not walked to from 1900 (how long the read takes is measured apart, in the README).
    void oldRulesExpandOnlyTheAskedRange() {
        // Weeks of a weekly rule count from Sunday: from Sunday 31 December 1899 to 3 February
        // 2188 is 105,224 days or 15,032 weeks, an even number, so 3 and 6 February fall in an on
        // week and 10 and 13 do not. The third-day rule fits 2 February, 105,222 days after its
        // start and a multiple of 3. February has no 31st, so 'monthly 31st' is absent, and 2188
        // is a leap year, so 29 February is there.
        const QString old = QStringLiteral(R"SQL(
insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id) values
  ('7f000000-0000-4000-8000-000000000101', 'every third day', '1900-01-01T01:00:00Z', '1900-01-01T02:00:00Z', '8BC34A', '%1', '%2'),
  ('7f000000-0000-4000-8000-000000000102', 'fortnightly sun wed', '1900-01-03T01:00:00Z', '1900-01-04T02:00:00Z', '8BC34A', '%1', '%2'),
  ('7f000000-0000-4000-8000-000000000103', 'monthly 31st', '1900-01-31T01:00:00Z', '1900-01-31T02:00:00Z', '8BC34A', '%1', '%2'),
  ('7f000000-0000-4000-8000-000000000104', 'leap day', '1904-02-29T01:00:00Z', '1904-02-29T02:00:00Z', '8BC34A', '%1', '%2');
insert into public.event_recurrences (event_id, recurrence_type, interval_count, weekly_days) values
  ('7f000000-0000-4000-8000-000000000101', 'daily', 3, null),
  ('7f000000-0000-4000-8000-000000000102', 'weekly', 2, '{0,3}'),
  ('7f000000-0000-4000-8000-000000000103', 'monthly', 1, null),
  ('7f000000-0000-4000-8000-000000000104', 'yearly', 1, null);
-- Ten more daily rules from 1900: the read still expands only the asked month.
insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id)
select ('7f000000-0000-4000-8000-0000000002' || lpad(n::text, 2, '0'))::uuid, 'filler',
       '1900-01-01T05:00:00Z'::timestamptz + n * interval '1 day', '1900-01-01T06:00:00Z'::timestamptz + n * interval '1 day',
       '8BC34A', '%1', '%2' from generate_series(1, 10) n;
insert into public.event_recurrences (event_id, recurrence_type, interval_count)
select ('7f000000-0000-4000-8000-0000000002' || lpad(n::text, 2, '0'))::uuid, 'daily', 1 from generate_series(1, 10) n;
)SQL")
                                .arg(kSatoGroup, kAliceMember);
        // The id pattern keeps the four old rules and leaves out the fillers, whose last four
        // digits begin with 02 instead of 01. Sorting by start and then title gives a fixed order
        // to two events at the same time, as on 17 February. QString::arg passes %% through
        // unchanged, and LIKE matches the same with two signs as with one.
        const QString out = _client->sql(
            QStringLiteral("begin;") + fixtureSql() + old + asAccount(kAliceAccount) +
            QStringLiteral("select string_agg(substr(e->>'start_datetime', 1, 10) || ' ' || (e->>'title'), ',' "
                           "order by e->>'start_datetime', e->>'title') from json_array_elements("
                           "public.get_recurring_events_v5('%1', '2188-02-01T00:00:00Z', '2188-03-01T00:00:00Z', "
                           "null, 0)) e where e->>'id' like '7f000000-0000-4000-8000-0000000001%%'; rollback;")
                .arg(kSatoGroup));
        const QStringList expected = {
            "2188-02-02 every third day", "2188-02-03 fortnightly sun wed", "2188-02-05 every third day",
            "2188-02-06 fortnightly sun wed", "2188-02-08 every third day", "2188-02-11 every third day",
            "2188-02-14 every third day", "2188-02-17 every third day", "2188-02-17 fortnightly sun wed",
            "2188-02-20 every third day", "2188-02-20 fortnightly sun wed", "2188-02-23 every third day",
            "2188-02-26 every third day", "2188-02-29 every third day", "2188-02-29 leap day",
        };
        QCOMPARE(out.split(','), expected);
    }

    // What one household's calendar may hold: each case fills up to a bound (as the database owner,
    // counting the rows the demo already has), which is accepted, and then Alice's one more row is
    // refused with the bound's own message. Days are the household's (Asia/Tokyo): the full day
    // 2031-02-06 runs from 2031-02-05T15:00Z to 2031-02-06T15:00Z. Everything is rolled back.
    void calendarHoldsWhatItsViewsShow_data() {
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("oneMore");
        QTest::addColumn<QString>("refusal");
        // Starts at 10:00 on 4 February in Tokyo, two days before the day that fillDay fills, so
        // it takes no place there until a case moves it.
        const QString event = QStringLiteral(
            "insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id) "
            "values ('7f000000-0000-4000-8000-000000000301', 'bounded', '2031-02-04T01:00:00Z', "
            "'2031-02-04T02:00:00Z', '8BC34A', '%1', '%2');")
                                  .arg(kSatoGroup, kAliceMember);
        const QString tenAlerts = QStringLiteral(
            "insert into public.event_alerts (event_id, alert_time) "
            "select '7f000000-0000-4000-8000-000000000301', n from generate_series(1, 10) n;");
        const QString aliceMore = QStringLiteral(
            "insert into public.events (title, start_datetime, color, group_id, created_user_id) "
            "values ('bounded', '2031-02-06T14:59:00Z', '8BC34A', '%1', '%2');")
                                      .arg(kSatoGroup, kAliceMember);
        // The rule, not the event, uses up a repeating place, so `event` can go in with the fill
        // and the refusal comes when this rule is inserted.
        const QString repeating = QStringLiteral("insert into public.event_recurrences (event_id, recurrence_type) "
                                                 "values ('7f000000-0000-4000-8000-000000000301', 'weekly');");
        QTest::newRow("an eleventh alert")
            << event + tenAlerts
            << QStringLiteral("insert into public.event_alerts (event_id, alert_time) values "
                              "('7f000000-0000-4000-8000-000000000301', 0);")
            << QStringLiteral("at most 10 alerts");
        // A deleted alert takes no place, so the fill can hold ten live alerts and an eleventh
        // deleted one. Bringing that one back makes eleven, which shows that the bound is checked
        // on update as well as on insert.
        QTest::newRow("a deleted alert brought back")
            << event + tenAlerts +
                   QStringLiteral("insert into public.event_alerts (id, event_id, alert_time, deleted_at) values "
                                  "('7f000000-0000-4000-8000-000000000302', '7f000000-0000-4000-8000-000000000301', "
                                  "0, now());")
            << QStringLiteral("update public.event_alerts set deleted_at = null "
                              "where id = '7f000000-0000-4000-8000-000000000302';")
            << QStringLiteral("at most 10 alerts");
        // `event` has to follow fillRepeating: its title is 'bounded' as well, so if it came first
        // the fill would give it a daily rule and go over the bound by itself.
        QTest::newRow("a member's 31st repeating event")
            << fillRepeating(kAliceMember, QStringLiteral("30")) + event << repeating
            << QStringLiteral("a member holds at most 30 repeating events");
        // Alice stops at 10, below her own 30, so the refusal must come from the household's
        // bound. 10 + 30 + 30 + 30 makes 100, and the last fill asks the database for what is
        // still open, so it adds nothing when those four already reach the bound. kHouseholdRoom
        // is the household's room and not a member's total, so as `upTo` it fits a member with no
        // repeating events yet.
        QTest::newRow("the household's 101st repeating event")
            << fillRepeating(kAliceMember, QStringLiteral("10")) + fillRepeating(kBobMember, QStringLiteral("30")) +
                   fillRepeating(kHanaMember, QStringLiteral("30")) + fillRepeating(kPochiMember, QStringLiteral("30")) +
                   fillRepeating(kGrandmaMember, kHouseholdRoom) + event
            << repeating << QStringLiteral("a household holds at most 100 repeating events");
        // The last one starts on the same household day as the others but on the next UTC day.
        QTest::newRow("a member's 21st event of one day")
            << fillDay(kAliceMember, 20) << aliceMore << QStringLiteral("a member holds at most 20 events starting on one day");
        // The event goes from 4 February to 14:00 on 6 February in Tokyo, so a changed start must
        // be counted against the new day, just as an insert is.
        QTest::newRow("an event moved onto a member's full day")
            << fillDay(kAliceMember, 20) + event
            << QStringLiteral("update public.events set start_datetime = '2031-02-06T05:00:00Z', "
                              "end_datetime = '2031-02-06T06:00:00Z' where id = '7f000000-0000-4000-8000-000000000301';")
            << QStringLiteral("a member holds at most 20 events starting on one day");
        // Bob has one event on the day and Alice twenty, so giving his to her would make 21. The
        // number of rows on the day does not change, which leaves the member's bound as the one to
        // refuse it.
        QTest::newRow("an event given to a member whose day is full")
            << fillDay(kAliceMember, 20) + fillDay(kBobMember, 1)
            << QStringLiteral("update public.events set created_user_id = '%1' where created_user_id = '%2' "
                              "and title = 'bounded';")
                   .arg(kAliceMember, kBobMember)
            << QStringLiteral("a member holds at most 20 events starting on one day");
        // 20 + 20 + 10 + 10 makes the household's 60. Alice stands at 10, below her own 20, so the
        // bound that refuses her next event is the household's, and the message tells the two
        // apart.
        QTest::newRow("the household's 61st event of one day")
            << fillDay(kBobMember, 20) + fillDay(kHanaMember, 20) + fillDay(kGrandmaMember, 10) + fillDay(kAliceMember, 10)
            << aliceMore << QStringLiteral("a household holds at most 60 events starting on one day");
    }

    void calendarHoldsWhatItsViewsShow() {
        QFETCH(QString, fill);
        QFETCH(QString, oneMore);
        QFETCH(QString, refusal);
        QString error;
        // The fill runs once by itself to show that reaching the bound is accepted. Without this
        // run, a fill that already went over would be refused with the same message and the case
        // would still pass. The role switch is included so that the two scripts differ only by
        // `oneMore`.
        _client->sql(QStringLiteral("begin;") + fill + asAccount(kAliceAccount) + QStringLiteral("rollback;"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        _client->sql(QStringLiteral("begin;") + fill + asAccount(kAliceAccount) + oneMore + QStringLiteral("rollback;"),
                     &error);
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }

    // The bounds are each member's own: when Alice has filled her share (private events the others
    // can neither see nor delete included), Bob still adds what a busy member adds. A Japan-morning
    // event belongs to its own household day, not to the UTC day before it.
    void othersKeepTheirPlaces_data() {
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("bobAdds");
        // The order matters: fillRepeating gives a rule to each 'bounded' event of Alice that
        // lacks one, so putting fillDay first would make its twenty events repeat. The update then
        // makes both groups private.
        const QString privateShare = fillRepeating(kAliceMember, QStringLiteral("30")) + fillDay(kAliceMember, 20) +
                                     QStringLiteral("update public.events set is_private = true where title = 'bounded';");
        // Bob's event starts at 10:00 on the day Alice has filled and then takes a rule, so this
        // row checks that neither her places of the day nor her repeating places are counted
        // against him.
        QTest::newRow("a repeating event")
            << privateShare
            << QStringLiteral("insert into public.events (id, title, start_datetime, color, group_id, created_user_id) "
                              "values ('7f000000-0000-4000-8000-000000000303', 'bob', '2031-02-06T01:00:00Z', "
                              "'8BC34A', '%1', '%2');"
                              "insert into public.event_recurrences (event_id, recurrence_type) values "
                              "('7f000000-0000-4000-8000-000000000303', 'daily');")
                   .arg(kSatoGroup, kBobMember);
        QTest::newRow("twenty events on Alice's full day")
            << privateShare
            << QStringLiteral("insert into public.events (title, start_datetime, color, group_id, created_user_id) "
                              "select 'bob', '2031-02-05T15:00:00Z'::timestamptz + n * interval '20 minutes', "
                              "'8BC34A', '%1', '%2' from generate_series(0, 19) n;")
                   .arg(kSatoGroup, kBobMember);
        // Twenty events from 09:00 to 12:10 on the household's 6 February: an event at 08:00 on the
        // 7th is on the same UTC day, but not on the same day of the household.
        QTest::newRow("a Japan morning after a full day")
            << QStringLiteral("insert into public.events (title, start_datetime, color, group_id, created_user_id) "
                              "select 'bounded', '2031-02-06T00:00:00Z'::timestamptz + n * interval '10 minutes', "
                              "'8BC34A', '%1', '%2' from generate_series(0, 19) n;")
                   .arg(kSatoGroup, kBobMember)
            << QStringLiteral("insert into public.events (title, start_datetime, color, group_id, created_user_id) "
                              "values ('bob', '2031-02-06T23:00:00Z', '8BC34A', '%1', '%2');")
                   .arg(kSatoGroup, kBobMember);
    }

    void othersKeepTheirPlaces() {
        QFETCH(QString, fill);
        QFETCH(QString, bobAdds);
        QString error;
        // The fill is run alone first, so that an error in the second script can be put down to
        // what Bob adds.
        _client->sql(QStringLiteral("begin;") + fill + asAccount(kBobAccount) + QStringLiteral("rollback;"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        _client->sql(QStringLiteral("begin;") + fill + asAccount(kBobAccount) + bobAdds + QStringLiteral("rollback;"),
                     &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A member floods the calendar as far as the stand-in lets them: twenty thousand alerts on a
    // daily event and four thousand daily events, each sent in one request. What is refused is
    // refused whole; what fits the bounds stays. The rest of the household then fills it to the
    // fullest it allows (100 daily events, 60 events on each day of the range), and another
    // member's six-week read of it still answers, every series on every day. The time of that read
    // is printed for the benchmarks, not checked here.
    void fullestCalendarIsAcceptedAndRead() {
        const QString cleanup = QStringLiteral("delete from public.events where title like 'flood %';");
        // Run at the start as well as after the read, because a failed check returns from the
        // function before the later cleanup, and the committed rows would then count against the
        // bounds in the next run. The titles made below therefore begin with 'flood '; a row under
        // another title would stay in the demo household.
        _client->sql(cleanup);
        const QString alice = _client->accessToken(QStringLiteral("alice@kivelo.test"));
        const QString bob = _client->accessToken(QStringLiteral("bob@kivelo.test"));
        QVERIFY(!alice.isEmpty() && !bob.isEmpty());
        // The rows go out as one JSON array in one request, which PostgREST inserts in a single
        // transaction, so one row over a bound takes the whole request with it.
        const auto post = [&](const QString &token, const QString &table, const QJsonArray &rows) {
            return _client->rest("POST", QStringLiteral("/rest/v1/") + table, token,
                                 QJsonDocument(rows).toJson(QJsonDocument::Compact));
        };
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // 01:00 UTC is 10:00 in Tokyo. The month view begins at most 37 days before today (on the
        // 31st: 30 days back to the 1st, then 7 more), so a series begun 60 days ago covers the
        // whole range.
        const QDateTime seriesStart(now.date().addDays(-60), QTime(1, 0), QTimeZone::utc());
        const auto eventRow = [&](const QString &member, const QString &id, const QString &title,
                                  const QDateTime &start) {
            return QJsonObject{{"id", id}, {"title", title}, {"start_datetime", start.toString(Qt::ISODate)},
                               {"end_datetime", start.addSecs(3600).toString(Qt::ISODate)}, {"color", "8BC34A"},
                               {"group_id", kSatoGroup}, {"created_user_id", member}};
        };
        const auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
        const auto firstOf = [](const QJsonArray &rows, int n) {
            QJsonArray out;
            for (int i = 0; i < n && i < rows.size(); ++i) out.append(rows.at(i));
            return out;
        };
        const auto ownRepeating = [&](const QString &member) {
            return _client->sql(QStringLiteral(
                "select count(distinct r.event_id) from public.event_recurrences r join public.events e "
                "on e.id = r.event_id where e.group_id = '%1' and e.created_user_id = '%2' and e.deleted_at is null")
                                    .arg(kSatoGroup, member)).toInt();
        };

        // One daily event with 20,000 alerts.
        const QString daily = uuid();
        QCOMPARE(post(alice, "events", {eventRow(kAliceMember, daily, "flood daily", seriesStart)}).status, 201);
        QCOMPARE(post(alice, "event_recurrences", {QJsonObject{{"event_id", daily}, {"recurrence_type", "daily"}}}).status, 201);
        QJsonArray alerts;
        for (int i = 0; i < 20000; ++i) alerts.append(QJsonObject{{"event_id", daily}, {"alert_time", i}});
        auto reply = post(alice, "event_alerts", alerts);
        QVERIFY2(reply.status == 400 && reply.body.contains("at most 10 alerts"), reply.body.left(300).constData());
        // Ten accepted alerts fill the bound exactly, so this also shows that the refused request
        // left none behind: one leftover would make these eleven.
        QCOMPARE(post(alice, "event_alerts", firstOf(alerts, 10)).status, 201);

        // Alice and Bob each send 4,000 daily events, 10 starting on each of 400 days: the rules
        // past their own thirty are refused whole, their thirty each accepted.
        for (const auto &[token, member] : {std::pair{alice, kAliceMember}, std::pair{bob, kBobMember}}) {
            QJsonArray events;
            QJsonArray rules;
            for (int i = 0; i < 4000; ++i) {
                const QString id = uuid();
                // i / 10 is the number of days back and i % 10 the minute: event 0 starts at 01:00
                // on the first day, event 3999 at 01:09, 399 days earlier. Ten for a member on one
                // day stay below the bound of 20. They start at least 60 days ago, so those left
                // without a rule take no places in the range read later.
                events.append(eventRow(member, id, QStringLiteral("flood %1").arg(i),
                                       seriesStart.addDays(-(i / 10)).addSecs(i % 10 * 60)));
                rules.append(QJsonObject{{"event_id", id}, {"recurrence_type", "daily"}});
            }
            QCOMPARE(post(token, "events", events).status, 201);
            reply = post(token, "event_recurrences", rules);
            QVERIFY2(reply.status == 400 && reply.body.contains("a member holds at most 30 repeating events"),
                     reply.body.constData());
            // The open places are counted from the database because seeded series, and Alice's
            // 'flood daily', already use some. One rule too many would have the whole request
            // refused.
            QCOMPARE(post(token, "event_recurrences", firstOf(rules, 30 - ownRepeating(member))).status, 201);
        }

        // The members without an account fill the household's remaining repeating places, then every
        // day of the range gets the household's 60 events, each member up to 20.
        const auto [rangeStart, rangeEnd] = monthViewRange(now);
        QString error;
        // The replacement includes the SQL quotes, so it changes the title both where the events
        // are inserted and where their rules are attached, and the cleanup can then find them.
        // With Alice, Bob and Hana at 30 each, Pochi gets the remaining 10; kHouseholdRoom is
        // worked out when Pochi's insert runs, after Hana's.
        _client->sql(QString(fillRepeating(kHanaMember, QStringLiteral("30")) + fillRepeating(kPochiMember, kHouseholdRoom))
                         .replace(QStringLiteral("'bounded'"), QStringLiteral("'flood series'")),
                     &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // `room` is counted again for each member and day, so rows added for the members before
        // are included: on an empty day Alice, Bob and Hana get 20 each and Pochi none. A full day
        // gives a room of 0, for which generate_series gives no rows. Days are cut at Tokyo
        // midnight, as the bound counts them, and both end dates are included, so 43 dates are
        // filled.
        _client->sql(QStringLiteral(R"SQL(
do $$
declare
  d date;
  member uuid;
  room integer;
begin
  for d in select generate_series('%2'::date, '%3'::date, interval '1 day')::date loop
    foreach member in array array['%4', '%5', '%6', '%7']::uuid[] loop
      select least(20 - count(*) filter (where e.created_user_id = member), 60 - count(*)) into room
      from public.events e
      where e.group_id = '%1' and e.deleted_at is null
        and e.start_datetime >= d::timestamp at time zone 'Asia/Tokyo'
        and e.start_datetime < (d + 1)::timestamp at time zone 'Asia/Tokyo';
      insert into public.events (title, start_datetime, end_datetime, color, group_id, created_user_id)
      select 'flood day', d::timestamp at time zone 'Asia/Tokyo' + n * interval '5 minutes',
             d::timestamp at time zone 'Asia/Tokyo' + n * interval '5 minutes' + interval '1 hour', '8BC34A', '%1', member
      from generate_series(1, room) n;
    end loop;
  end loop;
end
$$;)SQL")
                         .arg(kSatoGroup, rangeStart.date().toString(Qt::ISODate), rangeEnd.date().toString(Qt::ISODate),
                              kAliceMember, kBobMember, kHanaMember, kPochiMember),
                     &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(_client->sql(QStringLiteral("select count(distinct r.event_id) from public.event_recurrences r "
                                             "join public.events e on e.id = r.event_id "
                                             "where e.group_id = '%1' and e.deleted_at is null")
                                  .arg(kSatoGroup))
                     .toInt(),
                 100);

        // Bob reads the six weeks around this month, as the month view asks them.
        const QJsonObject args{{"input_group_id", kSatoGroup},
                               {"input_start_date", rangeStart.toString(Qt::ISODate)},
                               {"input_end_date", rangeEnd.toString(Qt::ISODate)},
                               {"input_user_id", kBobMember}, {"input_timezone_offset", 9}};
        QElapsedTimer timer;
        timer.start();
        const auto whole = _client->rest("POST", "/rest/v1/rpc/get_recurring_events_v5", bob,
                                         QJsonDocument(args).toJson(QJsonDocument::Compact));
        const qint64 wholeMs = timer.elapsed();
        // The cleanup comes before the checks because a failed QCOMPARE returns at once and would
        // leave the flood in the demo household. The timer has been read already, so the deletion
        // is not in the figure.
        _client->sql(cleanup);
        QCOMPARE(whole.status, 200);
        const qsizetype occurrences = whole.json().array().size();
        qInfo("fullest six-week read: %lld occurrences; get_recurring_events_v5 %lld ms, %lld bytes",
              qlonglong(occurrences), qlonglong(wholeMs), qlonglong(whole.body.size()));
        // Every series shows each of the 42 days, and most days hold their 60 one-off events.
        QVERIFY2(occurrences >= 100 * 40 + 60 * 40, qPrintable(QString::number(occurrences)));
    }

    // Alice and Bob fill their shares of the calendar with every text the month read sends at its
    // bound, each of their events carrying 10 alerts, both of them as members and 10 linked notes
    // whose titles are at their bound. Bob's read of the six weeks the month view asks comes back
    // whole, every occurrence with its event's texts and lists complete (and no note's content).
    void fullestTextsAreReadWhole() {
        const QString cleanup = QStringLiteral(
            "delete from public.events where title like 'full %'; delete from public.notes where title like 'full %';");
        // Rows of an earlier run that stopped at a failed check are removed first, notes as well
        // as events: they would use up places and be picked up again by the title patterns below.
        _client->sql(cleanup);
        const auto [rangeStart, rangeEnd] = monthViewRange(QDateTime::currentDateTimeUtc());
        QString error;
        // Titles are padded and cut to exactly 500 characters, with the number kept at the front.
        // `made` hands the new ids to the rule insert within the same statement. The lists are
        // attached after the loops by title: ten alerts from 0 to 45, both members, and each of
        // the ten notes on each event, so no other rows may have titles beginning with 'full '.
        // Each note holds 100,000 characters of content, which the read must leave out.
        _client->sql(QStringLiteral(R"SQL(
do $$
declare
  member uuid;
  d date;
  room integer;
begin
  foreach member in array array['%2', '%3']::uuid[] loop
    -- The member's daily series up to the member's (or the household's) bound, 10:00 in Tokyo.
    select least(30 - count(*) filter (where e.created_user_id = member), 100 - count(*)) into room
    from public.events e
    where e.group_id = '%1' and e.deleted_at is null
      and exists (select 1 from public.event_recurrences r where r.event_id = e.id);
    with made as (
      insert into public.events (title, description, location, start_datetime, end_datetime, color, group_id,
                                 created_user_id, external_event_id, external_calendar_id)
      select left('full series ' || n || repeat('t', 500), 500), repeat('d', 2000), repeat('l', 500),
             '2020-01-01T01:00:00Z'::timestamptz + n * interval '1 day',
             '2020-01-01T02:00:00Z'::timestamptz + n * interval '1 day', repeat('c', 32), '%1', member,
             repeat('x', 1024), repeat('y', 1024)
      from generate_series(1, room) n
      returning id)
    insert into public.event_recurrences (event_id, recurrence_type) select id, 'daily' from made;
    -- Every household day of the range: the member's events up to the day's bounds.
    for d in select generate_series('%4'::date, '%5'::date, interval '1 day')::date loop
      select least(20 - count(*) filter (where e.created_user_id = member), 60 - count(*)) into room
      from public.events e
      where e.group_id = '%1' and e.deleted_at is null
        and e.start_datetime >= d::timestamp at time zone 'Asia/Tokyo'
        and e.start_datetime < (d + 1)::timestamp at time zone 'Asia/Tokyo';
      insert into public.events (title, description, location, start_datetime, end_datetime, color, group_id,
                                 created_user_id, external_event_id, external_calendar_id)
      select left('full day ' || n || repeat('t', 500), 500), repeat('d', 2000), repeat('l', 500),
             d::timestamp at time zone 'Asia/Tokyo' + n * interval '5 minutes',
             d::timestamp at time zone 'Asia/Tokyo' + n * interval '5 minutes' + interval '1 hour',
             repeat('c', 32), '%1', member, repeat('x', 1024), repeat('y', 1024)
      from generate_series(1, room) n;
    end loop;
  end loop;
end
$$;
insert into public.event_alerts (event_id, alert_time)
select e.id, a * 5 from public.events e, generate_series(0, 9) a where e.title like 'full %';
insert into public.event_users (event_id, user_id)
select e.id, m from public.events e, unnest(array['%2', '%3']::uuid[]) m where e.title like 'full %';
insert into public.notes (id, title, content, group_id, created_user_id)
select gen_random_uuid(), left('full note ' || n || repeat('n', 500), 500), repeat('w', 100000), '%1', '%2'
from generate_series(1, 10) n;
insert into public.event_notes (event_id, note_id)
select e.id, n.id from public.events e, public.notes n where e.title like 'full %' and n.title like 'full %';
)SQL")
                         .arg(kSatoGroup, kAliceMember, kBobMember, rangeStart.date().toString(Qt::ISODate),
                              rangeEnd.date().toString(Qt::ISODate)),
                     &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The first week of it is read (the whole six weeks' time is the benchmark's, and on a busy
        // machine it could near the statement time-out): each series on each of its 7 days, and
        // the one-off events that overlap it.
        const QDateTime readEnd = rangeStart.addDays(7);
        // The expected number is asked from the database before the cleanup, since how many places
        // were open depends on the rows already there. Series start at 01:00Z, once on each of the
        // 7 UTC days. Day events of the first local date run from 15:05Z to 17:40Z at the latest
        // on the UTC day before, so they fall outside; comparing instants instead of dates leaves
        // them out.
        const QString expected = _client->sql(
            QStringLiteral(
                "select (select count(*) from public.events e where e.title like 'full series %') * 7 + "
                "(select count(*) from public.events e where e.title like 'full day %' "
                "and e.start_datetime <= '%2' and e.end_datetime >= '%1')")
                .arg(rangeStart.toString(Qt::ISODate), readEnd.toString(Qt::ISODate)));

        const QString bob = _client->accessToken(QStringLiteral("bob@kivelo.test"));
        QVERIFY(!bob.isEmpty());
        const QByteArray args = QJsonDocument(QJsonObject{{"input_group_id", kSatoGroup},
                                                          {"input_start_date", rangeStart.toString(Qt::ISODate)},
                                                          {"input_end_date", readEnd.toString(Qt::ISODate)},
                                                          {"input_user_id", kBobMember},
                                                          {"input_timezone_offset", 9}})
                                    .toJson(QJsonDocument::Compact);
        QElapsedTimer timer;
        timer.start();
        const auto whole = _client->rest("POST", "/rest/v1/rpc/get_recurring_events_v5", bob, args);
        const qint64 wholeMs = timer.elapsed();
        _client->sql(cleanup);
        QVERIFY2(whole.status == 200, whole.body.left(300).constData());
        qInfo("fullest texts: get_recurring_events_v5 %lld ms, %lld bytes", qlonglong(wholeMs),
              qlonglong(whole.body.size()));

        int full = 0;
        for (const auto &value : whole.json().array()) {
            const auto event = value.toObject();
            const QString title = event.value("title").toString();
            if (!title.startsWith("full ")) continue;
            ++full;
            // The first occurrence is checked, then the 97th, the 194th and so on. `full` goes up
            // before this line, so the skipped ones still count in the total below.
            if (full > 1 && full % 97 != 0) continue; // a sample of them is read through
            QCOMPARE(title.size(), 500);
            QCOMPARE(event.value("description").toString(), QString(2000, u'd'));
            QCOMPARE(event.value("location").toString(), QString(500, u'l'));
            QCOMPARE(event.value("color").toString(), QString(32, u'c'));
            QCOMPARE(event.value("external_event_id").toString(), QString(1024, u'x'));
            QCOMPARE(event.value("external_calendar_id").toString(), QString(1024, u'y'));
            // The series began in January 2020, so their occurrences in this week are later
            // repeats, while a one-off event is its own original.
            QCOMPARE(event.value("is_original_occurrence").toBool(), title.startsWith("full day "));
            QCOMPARE(event.value("is_recurring_event").toBool(), title.startsWith("full series "));
            QCOMPARE(event.value("event_alerts").toArray().size(), 10);
            QCOMPARE(event.value("joined_users").toArray().size(), 2);
            const auto notes = event.value("notes").toArray();
            QCOMPARE(notes.size(), 10);
            for (const auto &note : notes) {
                QCOMPARE(note.toObject().value("title").toString().size(), 500);
                QVERIFY(!note.toObject().contains("content"));
            }
        }
        // Compared as text because the expected count came back from SQL as text. An answer with
        // occurrences missing would show here even if the sample above is complete.
        QCOMPARE(QString::number(full), expected);
    }

    // The views show at most six weeks: a range of a century or an open one is refused at once
    // instead of holding a connection until the time-out.
    void rangesAreBounded_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("offset");
        QTest::newRow("unbounded") << "-infinity" << "infinity" << 0;
        QTest::newRow("a century") << "2000-01-01T00:00:00Z" << "2100-01-01T00:00:00Z" << 0;
        // This range is only 30 days long, so its early year, not its length, is what must be
        // refused.
        QTest::newRow("before 1900") << "0001-01-01T00:00:00Z" << "0001-01-31T00:00:00Z" << 0;
        // Thirty days in 2025 are an ordinary range, so the offset is what causes the refusal in
        // this row; the check therefore accepts a message about either.
        QTest::newRow("offset of days") << "2025-03-01T00:00:00Z" << "2025-03-31T00:00:00Z" << 100000;
    }

    void rangesAreBounded() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, offset);
        QString error;
        callAs(kAliceAccount,
               QStringLiteral("public.get_recurring_events_v5('%1', '%2', '%3', null, %4)")
                   .arg(kSatoGroup, start, end)
                   .arg(offset),
               &error);
        QVERIFY2(error.contains("a range") || error.contains("offset"), qPrintable(error));
    }

    // Rows of other tables are reached only through the event's group and visibility.
    void policiesKeepHouseholdsAndPrivateEventsApart() {
        // Three counts are joined with commas into one text: the fixture's events, the members of
        // 'bob with alice' and the colour labels. They are read straight from the tables, so the
        // row policies decide what an account counts, not the calendar functions.
        const QString count = QStringLiteral(
            "(select count(*) from public.events where id::text like '7f000000%%') || ',' || "
            "(select count(*) from public.event_users where event_id = '7f000000-0000-4000-8000-000000000008') || ',' || "
            "(select count(*) from public.event_colors)");
        auto text = [&](const QString &account) {
            return _client->sql(QStringLiteral("begin;") + fixtureSql() + asAccount(account) + "select " + count +
                                "; rollback;");
        };
        // The fixture has 11 events. Alice misses 'bob alone' and so counts 10, the deleted one
        // included: the table policy does not hide deleted rows from her, while the calendar
        // functions leave them out.
        QCOMPARE(text(kAliceAccount), QString("10,1,4")); // not Bob's lone private event; the deleted row is a row
        QCOMPARE(text(kBobAccount), QString("11,1,5")); // Bob lives in both households
        QCOMPARE(text(kCarolAccount), QString("0,0,1"));
        QString error;
        // Carol gives her own member id, so what must be refused is the group she does not belong
        // to. The message is PostgreSQL's own for an insert that breaks a row policy.
        _client->sql(QStringLiteral("begin;") + fixtureSql() + asAccount(kCarolAccount) +
                         QStringLiteral("insert into public.events (title, start_datetime, color, group_id, "
                                        "created_user_id) values ('x', now(), '8BC34A', '%1', '%2'); rollback;")
                             .arg(kSatoGroup, kCarolMember),
                     &error);
        QVERIFY2(error.contains("row-level security"), qPrintable(error));
    }
};

} // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::CalendarSqlTest)
#include "calendar_sql_test.moc"
