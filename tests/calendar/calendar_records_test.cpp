// Calendar records: the three text forms of time the calendar sends, the strict readers (defaults,
// errors that name record and key), colour-code normalisation and the built-in colours, and the
// writers' key order.
#include "foundation/core/local_time_batch.h"
#include "foundation/core/record_format_exception.h"
#include "model/core/calendar/calendar_time.h"
#include "model/core/calendar/event.h"
#include "model/core/calendar/event_color.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <ctime>

using namespace kivelo;

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object here
// instead of an error, so a typing slip in a literal below shows up as a missing key in the
// reader.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Holds just eight keys, which is enough for Event::fromJson to succeed; the optional ones are
// left out so that eventReaderDefaults can see their defaults. The start, 01:00 UTC, is 10:00 in
// the Tokyo zone that init() sets.
QJsonObject eventRow() {
    return json(R"({"id":"e1","title":"Dentist","start_datetime":"2025-03-01T01:00:00+00:00",
                    "color":"#00AAD6","created_at":"2025-01-01T00:00:00Z","updated_at":"2025-01-01T00:00:00Z",
                    "group_id":"g1","created_user_id":"u1"})");
}

// Changes the zone of the whole process, so it affects whatever runs afterwards until init() sets
// Tokyo again. tzset makes the C library read the changed variable.
void useZone(const char *zone) {
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class CalendarRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, which undoes the zone left
    // by wholeHourOffsets. The expected local times in this class count on Tokyo being 9 hours
    // ahead of UTC.
    void init() { useZone("Asia/Tokyo"); }
    void cleanupTestCase() { qunsetenv("TZ"); }

    // Pinned first: everything the calendar sends is built from these.
    void timeTextForms() {
        // Midnight of 1 March in Tokyo is 15:00 UTC on 28 February, so the UTC text falls on
        // another date and in another month.
        const Timestamp localMidnight = Timestamp::local(2025, 3, 1);
        QCOMPARE(calendar_time::utcText(localMidnight), QString("2025-02-28T15:00:00.000Z"));
        // Seven milliseconds and 999 microseconds are written as .007: the microseconds are cut
        // off, where rounding would give .008.
        QCOMPARE(calendar_time::utcText(Timestamp::utc(2025, 3, 31, 15, 0, 0, 7, 999)),
                 QString("2025-03-31T15:00:00.007Z"));
        // The local text has no zone mark, so a UTC and a local timestamp for the same instant
        // give the same text.
        QCOMPARE(calendar_time::localText(Timestamp::utc(2025, 2, 28, 15)), QString("2025-03-01T00:00:00.000"));
        QCOMPARE(calendar_time::localText(localMidnight), QString("2025-03-01T00:00:00.000"));
        QCOMPARE(calendar_time::dateText(QDate(2025, 3, 1)), QString("2025-03-01"));
        // Reading: "Z" or an offset is an instant, no offset or a bare date is local.
        QVERIFY(Timestamp::tryParse(u"2025-03-01T00:00:00+00:00")->isUtc());
        QVERIFY(!Timestamp::tryParse(u"2025-03-01T09:00:00")->isUtc());
        QCOMPARE(*Timestamp::tryParse(u"2025-03-01"), localMidnight);
    }

    // The backend expands series with the household's offset, whatever the machine's zone.
    void wholeHourOffsets_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("interval");
        QTest::newRow("tokyo") << QByteArray("Asia/Tokyo") << 9 << "9 hours";
        QTest::newRow("new york winter") << QByteArray("America/New_York") << 9 << "9 hours";
        QTest::newRow("kolkata") << QByteArray("Asia/Kolkata") << 9 << "9 hours";
        QTest::newRow("st johns") << QByteArray("America/St_Johns") << 9 << "9 hours";
        QTest::newRow("utc") << QByteArray("UTC") << 9 << "9 hours";
    }

    void wholeHourOffsets() {
        QFETCH(QByteArray, zone);
        QFETCH(int, hours);
        QFETCH(QString, interval);
        useZone(zone.constData());
        // The expected 9 is the same in each row although the process zone differs, so an answer
        // computed from the process zone would fail in the New York, Kolkata, St John's and UTC
        // rows.
        const int got = calendar_time::wholeHourOffset(Timestamp::utc(2025, 1, 15, 12));
        QCOMPARE(got, hours);
        QCOMPARE(calendar_time::offsetIntervalText(got), interval);
    }

    void eventReaderDefaults() {
        const Event e = Event::fromJson(eventRow());
        QCOMPARE(e.allDay(), false);
        QVERIFY(e.eventAlerts().isEmpty() && e.joinedUsers().isEmpty() && e.notes().isEmpty());
        QVERIFY(!e.recurrenceInfo());
        QCOMPARE(e.isRecurringEvent(), false);
        QCOMPARE(e.isHoliday(), false);
        QVERIFY(e.startDatetime().isUtc());
        QCOMPARE(e.withLocalTimes().startDatetime(), Timestamp::local(2025, 3, 1, 10));
        // Converting a copy handed over leaves the event it was copied from as it was.
        const Event original = Event::fromJson(eventRow());
        Event copy = original;
        LocalTimeBatch batch;
        // `copy` is moved from here and is not read again. The checks below look at `original`,
        // including its UTC form, because a change made through storage shared with the copy would
        // show there.
        const Event converted = std::move(copy).withLocalTimes(batch);
        QCOMPARE(converted.startDatetime(), Timestamp::local(2025, 3, 1, 10));
        QCOMPARE(converted.title(), original.title());
        QCOMPARE(original, e);
        QVERIFY(original.startDatetime().isUtc());

        QJsonObject nulls = eventRow();
        for (const char *key : {"all_day", "event_alerts", "joined_users", "notes", "recurrence_info", "is_private"}) {
            nulls.insert(key, QJsonValue::Null);
        }
        // A key sent as null must read the same as a key left out, so the whole event is compared
        // with the one read from the bare row.
        QCOMPARE(Event::fromJson(nulls), e);

        QJsonObject local = eventRow();
        local.insert("start_datetime", "2025-03-01T09:00:00");
        QCOMPARE(Event::fromJson(local).startDatetime(), Timestamp::local(2025, 3, 1, 9));
    }

    void eventReaderNamesRecordAndKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expectedKey");
        QTest::newRow("missing title") << "title" << QJsonValue(QJsonValue::Undefined) << "title";
        QTest::newRow("null color") << "color" << QJsonValue(QJsonValue::Null) << "color";
        QTest::newRow("numeric group") << "group_id" << QJsonValue(5) << "group_id";
        QTest::newRow("bad start") << "start_datetime" << QJsonValue("yesterday") << "start_datetime";
        // The expected key of a nested error is a path from the event: the list's key, the
        // element's index from 0, then the missing key inside it.
        QTest::newRow("alert without time")
            << "event_alerts" << QJsonValue(QJsonArray{QJsonObject{{"id", "a"}, {"event_id", "e1"}}})
            << "event_alerts[0].alert_time";
        QTest::newRow("member without id")
            << "joined_users" << QJsonValue(QJsonArray{QJsonObject{{"created_at", "2025-01-01T00:00:00Z"}}})
            << "joined_users[0].id";
        QTest::newRow("rule of unknown kind")
            << "recurrence_info" << QJsonValue(QJsonObject{{"event_id", "e1"}, {"recurrence_type", "hourly"}})
            << "recurrence_info.recurrence_type";
    }

    void eventReaderNamesRecordAndKey() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, expectedKey);
        QJsonObject row = eventRow();
        // An Undefined value in the data row means that the key is taken out of the row; other
        // values, null included, are put in its place.
        if (value.isUndefined()) {
            row.remove(key);
        } else {
            row.insert(key, value);
        }
        try {
            Event::fromJson(row);
            // Reached only when no exception came, so a bad row that reads without error fails the
            // case instead of passing unnoticed.
            QFAIL("read a bad row");
        } catch (const RecordFormatException &e) {
            QCOMPARE(e.key(), expectedKey);
            QVERIFY2(e.problem().contains("(reading "), qPrintable(e.problem()));
        }
    }

    void ruleReaders() {
        const QJsonObject row = json(R"({"event_id":"e1","recurrence_type":"weekly","interval_count":2.0,
                                         "monthly_by_day":null,"weekly_days":[3,1]})");
        const EventRecurrence rule = EventRecurrence::fromJson(row);
        QCOMPARE(rule.intervalCount(), std::optional<int>(2));
        QCOMPARE(rule.monthlyByDay(), false);
        QCOMPARE(*rule.weeklyDays(), (QList<int>{3, 1}));
        EventRecurrence::Fields reordered = rule.fields();
        reordered.weeklyDays = QList<int>{1, 3};
        // [1,3] and [3,1] name the same days but count as different rules: equality depends on the
        // order of the list, and the writer below keeps the order read.
        QVERIFY(!(EventRecurrence(reordered) == rule));
        // Ten keys come out though the row had five, and in this order, which a QJsonObject could
        // not give because it sorts its keys.
        QCOMPARE(rule.toJson().keys(),
                 (QList<QString>{"event_id", "recurrence_type", "interval_count", "monthly_by_day", "yearly_month",
                                 "yearly_day", "recurrence_end_date", "weekly_days", "monthly_week_number",
                                 "monthly_weekday"}));
        QCOMPARE(rule.toJson().value("weekly_days").toArray(), (QJsonArray{3, 1}));

        QJsonObject hourly = row;
        hourly.insert("recurrence_type", "hourly");
        QVERIFY_THROWS_EXCEPTION(RecordFormatException, EventRecurrence::fromJson(hourly));
        // The same row with an unknown kind is refused by fromJson and read as daily by
        // fromRuleRow, so a caller chooses between strict and lenient reading by the function it
        // uses.
        QVERIFY(EventRecurrence::fromRuleRow(hourly).recurrenceType() == EventRecurrenceType::daily);
        QCOMPARE(toString(EventRecurrenceType::weekly), QString("EventRecurrenceType.weekly"));
    }

    void labelAndHolidayReaders() {
        const EventColor label = EventColor::fromJson(json(R"({"id":"c","group_id":"g","color":"8bc34a","sort_order":2.0})"));
        QCOMPARE(label.sortOrder(), 2);
        QCOMPARE(EventColor::fromJson(json(R"({"id":"c","group_id":"g","color":"8bc34a"})")).sortOrder(), 0);
        QCOMPARE(label.toJson().keys(), (QList<QString>{"id", "group_id", "color", "label", "baby_label_type",
                                                         "sort_order", "created_at", "updated_at"}));

        const Holiday holiday = Holiday::fromJson(json(R"({"id":"jp-2025-03-20","title":"春分の日","start_date":"2025-03-20",
                                                           "end_date":"2025-03-20","is_all_day":null,"language":"ja",
                                                           "country":"JP"})"));
        // Null for is_all_day means true for a holiday, the opposite of an event's all_day, which
        // defaults to false.
        QCOMPARE(holiday.isAllDay(), true);
        QCOMPARE(holiday.startDate(), Timestamp::local(2025, 3, 20));
        QVERIFY_THROWS_EXCEPTION(RecordFormatException,
                                 Holiday::fromJson(json(R"({"id":"h","title":"t","start_date":"2025-03-20",
                                                            "end_date":"2025-03-20","language":"ja"})")));
    }

    void colourCodes() {
        // Comparison ignores the leading # and the letter case, but not a digit: 8BC34A and 8BC34B
        // below differ in the last one.
        QVERIFY(sameColorCode("#00AAD6", "00aad6"));
        QVERIFY(sameColorCode("#8bc34a", "8BC34A"));
        QVERIFY(!sameColorCode("8BC34A", "8BC34B"));
        QVERIFY(eventColorTypeForCode("#00AAD6") == EventColorType::atlantisBlue);
        QVERIFY(eventColorTypeForCode("00aad6") == EventColorType::atlantisBlue);
        QVERIFY(!eventColorTypeForCode("123456"));
        QCOMPARE(colorCode(EventColorType::isleToneBlue), QString("a9dbe0"));
        QCOMPARE(label(EventColorType::sakuraPink), QString::fromUtf8("さくらピンク"));
        QCOMPARE(color(EventColorType::crimsonRed), QColor(0xE5, 0x39, 0x35));
        QCOMPARE(allEventColorTypes().size(), 10);
    }

    void writers() {
        CreateEvent::Fields f;
        f.id = "e1";
        f.title = "Dentist";
        f.startDatetime = Timestamp::local(2025, 3, 1, 10);
        f.endDatetime = Timestamp::local(2025, 3, 1, 11);
        f.color = "#00AAD6";
        f.createdAt = Timestamp::utc(2025, 1, 1);
        f.updatedAt = Timestamp::utc(2025, 1, 1);
        f.groupId = "g1";
        f.createdUserId = "u1";
        // Fields not set in `f` (description, all_day, is_private, location) still have their keys
        // in the body.
        const OrderedJsonObject body = CreateEvent(f).toJson();
        QCOMPARE(body.keys(), (QList<QString>{"id", "title", "description", "start_datetime", "end_datetime", "all_day",
                                               "color", "created_at", "updated_at", "group_id", "created_user_id",
                                               "is_private", "location"}));
        QCOMPARE(body.value("start_datetime").toString(), QString("2025-03-01T01:00:00.000Z"));
        QVERIFY(body.value("description").isNull());
        QCOMPARE(EventUser({.eventId = "e1", .userId = "u1"}).toString(), QString("EventUser(eventId: e1, userId: u1)"));
        QCOMPARE(EventUser({.eventId = "e1", .userId = "u1"}).toJson().keys(), (QList<QString>{"event_id", "user_id"}));
        // The row had eight keys and the writer puts out 23, so a key added to or dropped from
        // Event has to be counted here.
        QCOMPARE(Event::fromJson(eventRow()).toJson().size(), 23);
        QCOMPARE(toString(RecurrenceDeleteMode::thisAndFutureEvents), QString("RecurrenceDeleteMode.thisAndFutureEvents"));
    }
};

// Runs the class under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(CalendarRecordsTest)
#include "calendar_records_test.moc"
