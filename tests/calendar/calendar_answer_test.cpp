// The leaner range answer (each event and member once, occurrences by position) against the
// expanding function's rows of the same range: the same events, and what happens to the parts of
// such an answer this client cannot read.
#include "data/calendar_data_source.h"
#include "foundation/core/record_format_exception.h"
#include "supabase/supabase_exception.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

// Builds a member row that reads in full as it stands, so a test case can spoil one field, such as
// the id, and know that this field alone caused the result.
QJsonObject member(const QString &id, const QString &name) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"name"_s, name);
    o.insert(u"group_id"_s, u"g1"_s);
    o.insert(u"created_at"_s, u"2025-01-01T00:00:00+00:00"_s);
    return o;
}

// The start here is the event's own and the end is null. Times of a single occurrence come from
// the occurrence list, so e1 carries 3 March here while its second occurrence falls on 10 March.
QJsonObject eventShape(const QString &id, const QString &title, const QString &start, bool repeating) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"title"_s, title);
    o.insert(u"start_datetime"_s, start);
    o.insert(u"end_datetime"_s, QJsonValue::Null);
    o.insert(u"color"_s, u"8BC34A"_s);
    o.insert(u"created_at"_s, u"2025-01-02T03:04:05+00:00"_s);
    o.insert(u"updated_at"_s, u"2025-01-02T03:04:05+00:00"_s);
    o.insert(u"group_id"_s, u"g1"_s);
    o.insert(u"created_user_id"_s, u"m1"_s);
    o.insert(u"is_recurring_event"_s, repeating);
    QJsonObject alert;
    // Derived from the event id, for example "e1-alert", so both answer forms carry the same alert
    // and their texts can be compared.
    alert.insert(u"id"_s, id + u"-alert"_s);
    alert.insert(u"event_id"_s, id);
    alert.insert(u"alert_time"_s, 10);
    alert.insert(u"created_at"_s, u"2025-01-02T03:04:05+00:00"_s);
    alert.insert(u"updated_at"_s, u"2025-01-02T03:04:05+00:00"_s);
    o.insert(u"event_alerts"_s, QJsonArray{alert});
    return o;
}

// The order of the four items is fixed: position in the events list, start, end, and whether this
// is the original occurrence. expandedRows() reads them back by index 0 to 3.
QJsonArray occurrence(int event, const QString &start, const QJsonValue &end, bool first) {
    return QJsonArray{event, start, end, first};
}

// Two members; a weekly event with both (two occurrences), a one-off with none, one with Bob.
struct Answer {
    QJsonArray members{member(u"m1"_s, u"Alice"_s), member(u"m2"_s, u"Bob"_s)};
    QJsonArray events{eventShape(u"e1"_s, u"Swimming"_s, u"2025-03-03T01:00:00+00:00"_s, true),
                      eventShape(u"e2"_s, u"Dentist"_s, u"2025-03-04T05:00:00+00:00"_s, false),
                      eventShape(u"e3"_s, u"Book club"_s, u"2025-03-05T10:00:00+00:00"_s, false)};
    // Runs parallel to the events by index: entry 0 belongs to Swimming, the empty entry 1 to
    // Dentist, entry 2 to Book club. Reordering the events without this list would give them the
    // wrong members.
    QList<QStringList> joined{{u"m1"_s, u"m2"_s}, {}, {u"m2"_s}};
    // Sorted by start. The last entry, index 3, repeats event 0 a week later, and the tests of
    // unreadable parts overwrite that one, so the first three stay as a control.
    QJsonArray occurrences{occurrence(0, u"2025-03-03T01:00:00+00:00"_s, u"2025-03-03T02:00:00+00:00"_s, true),
                           occurrence(1, u"2025-03-04T05:00:00+00:00"_s, QJsonValue::Null, true),
                           occurrence(2, u"2025-03-05T10:00:00+00:00"_s, u"2025-03-05T11:30:00+00:00"_s, true),
                           occurrence(0, u"2025-03-10T01:00:00+00:00"_s, u"2025-03-10T02:00:00+00:00"_s, false)};

    // Assembled from the fields at the moment of the call, so a test changes a field first and
    // calls this afterwards. Members appear in an event as ids, not as whole rows.
    QJsonObject lean() const {
        QJsonArray shapes;
        for (qsizetype i = 0; i < events.size(); ++i) {
            QJsonObject shape = events.at(i).toObject();
            shape.insert(u"joined_user_ids"_s, QJsonArray::fromStringList(joined.value(i)));
            shapes.append(shape);
        }
        QJsonObject o;
        o.insert(u"members"_s, members);
        o.insert(u"events"_s, shapes);
        o.insert(u"occurrences"_s, occurrences);
        return o;
    }

    // The same range as the expanding function gives it: a whole event per occurrence.
    QJsonArray expandedRows() const {
        QJsonArray rows;
        for (const auto &value : occurrences) {
            const QJsonArray o = value.toArray();
            const int at = o.at(0).toInt();
            QJsonObject row = events.at(at).toObject();
            QJsonArray users;
            // Goes through the joined ids outside and the members inside, so the users keep the
            // order of the joined list. An id without a member row adds nobody.
            for (const QString &id : joined.value(at)) {
                for (const auto &m : members) {
                    if (m.toObject().value(u"id"_s) == id) users.append(m);
                }
            }
            row.insert(u"joined_users"_s, users);
            // These inserts replace the event's own start and end with those of the occurrence.
            // Without them both Swimming rows would start on 3 March.
            row.insert(u"start_datetime"_s, o.at(1));
            row.insert(u"end_datetime"_s, o.at(2));
            row.insert(u"is_original_occurrence"_s, o.at(3));
            rows.append(row);
        }
        return rows;
    }
};

QStringList answerTexts(const QList<Event> &events) {
    QStringList out;
    for (const auto &e : events) out.append(e.toString());
    return out;
}

// Converted to UTC so that the expected texts hold in whatever time zone the test runs.
QStringList startsAndTitles(const QList<Event> &events) {
    QStringList out;
    for (const auto &e : events) out.append(e.startDatetime().toUtc().toIso8601() + u' ' + e.title());
    return out;
}

} // namespace

class CalendarAnswerTest : public QObject {
    Q_OBJECT

private slots:
    void sameEventsAsTheExpandedRows() {
        const Answer answer;
        const QList<Event> got = CalendarDataSource::eventsFromOccurrences(answer.lean());
        // Compares the text form of whole events, so a difference in a field that toString()
        // prints shows up even if the checks below do not name it.
        QCOMPARE(answerTexts(got), answerTexts(CalendarDataSource::eventsFromRpcRows(answer.expandedRows())));
        QCOMPARE(got.size(), 4);
        // The answer gives its times with offset +00:00, yet the events must hold local times, for
        // the occurrence start as well as for the creation time.
        QVERIFY(!got.at(0).startDatetime().isUtc() && !got.at(0).createdAt().isUtc());
        QCOMPARE(got.at(0).joinedUsers().size(), 2);
        // Index 3 is the repeat of Swimming. It must carry the members and alerts of event 0 just
        // as the first occurrence does, in joined order: m1, then m2.
        QCOMPARE(got.at(3).joinedUsers().at(1).id(), u"m2"_s);
        QVERIFY(got.at(0).isOriginalOccurrence() && !got.at(3).isOriginalOccurrence());
        QVERIFY(!got.at(1).endDatetime());
        QCOMPARE(got.at(3).eventAlerts().size(), 1);
    }

    // A part this client cannot read costs what depends on it, never the whole range.
    void unreadablePartsAreLeftOut_data() {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("expected");
        const QString swim1 = u"2025-03-03T01:00:00.000Z Swimming"_s;
        const QString dentist = u"2025-03-04T05:00:00.000Z Dentist"_s;
        const QString club = u"2025-03-05T10:00:00.000Z Book club"_s;
        const QString swim2 = u"2025-03-10T01:00:00.000Z Swimming"_s;
        // Bob's row is unreadable, and both Swimming and Book club name him, so three of the four
        // occurrences go. Dentist has no members and stays.
        QTest::newRow("member row") << "member" << QStringList{dentist};
        // Only Book club names the unknown id, so it alone is lost.
        QTest::newRow("unknown member") << "unknown member" << QStringList{swim1, dentist, swim2};
        // Losing event 0 removes both Swimming occurrences. Positions 1 and 2 must still lead to
        // Dentist and Book club, so an unreadable event may not shift the ones after it.
        QTest::newRow("event shape") << "event" << QStringList{dentist, club};
        QTest::newRow("position past the events") << "position" << QStringList{swim1, dentist, club};
        QTest::newRow("fractional position") << "fraction" << QStringList{swim1, dentist, club};
        QTest::newRow("start not a time") << "start" << QStringList{swim1, dentist, club};
        QTest::newRow("too short") << "short" << QStringList{swim1, dentist, club};
        QTest::newRow("not a list") << "object" << QStringList{swim1, dentist, club};
    }

    void unreadablePartsAreLeftOut() {
        QFETCH(QString, part);
        QFETCH(QStringList, expected);
        Answer answer;
        const QString bad = u"not-a-time"_s;
        if (part == "member") {
            QJsonObject bob = answer.members.at(1).toObject();
            bob.remove(u"id"_s);
            answer.members[1] = bob;
        } else if (part == "unknown member") {
            answer.joined[2] = {u"m9"_s};
        } else if (part == "event") {
            QJsonObject shape = answer.events.at(0).toObject();
            shape.insert(u"color"_s, 5);
            answer.events[0] = shape;
        } else if (part == "position") {
            // With three events the valid positions are 0 to 2, so 3 is the first one past the
            // end.
            answer.occurrences[3] = occurrence(3, u"2025-03-10T01:00:00+00:00"_s, QJsonValue::Null, false);
        } else if (part == "fraction") {
            // QJsonValue::toInt() gives its default, 0, for a number that is not whole, so a plain
            // conversion would quietly turn 0.5 into another Swimming occurrence.
            answer.occurrences[3] = QJsonArray{0.5, u"2025-03-10T01:00:00+00:00"_s, QJsonValue::Null, false};
        } else if (part == "start") {
            answer.occurrences[3] = occurrence(0, bad, QJsonValue::Null, false);
        } else if (part == "short") {
            answer.occurrences[3] = QJsonArray{0, u"2025-03-10T01:00:00+00:00"_s};
        } else if (part == "object") {
            answer.occurrences[3] = QJsonObject{{u"event"_s, 0}};
        }
        QCOMPARE(startsAndTitles(CalendarDataSource::eventsFromOccurrences(answer.lean())), expected);
    }

    // Without its three lists the answer is not one: the read fails (and the data source reads
    // the stored rows instead).
    void answerWithoutItsListsFails_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("array") << QJsonValue(QJsonArray{});
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QJsonObject noOccurrences = Answer().lean();
        noOccurrences.remove(u"occurrences"_s);
        QTest::newRow("no occurrences") << QJsonValue(noOccurrences);
        QJsonObject textEvents = Answer().lean();
        // The text "[]" looks like an empty list but is a string, and must fail rather than count
        // as a range without events.
        textEvents.insert(u"events"_s, u"[]"_s);
        QTest::newRow("events not a list") << QJsonValue(textEvents);
    }

    void answerWithoutItsListsFails() {
        QFETCH(QJsonValue, answer);
        QVERIFY_THROWS_EXCEPTION(RecordFormatException, CalendarDataSource::eventsFromOccurrences(answer));
    }

    // The backend's error handed on as the answer (a statement past the time limit) fails as that
    // error with its message, not as a month without its lists.
    void backendErrorObjectFailsAsThatError() {
        QJsonObject error;
        error.insert(u"code"_s, u"57014"_s);
        error.insert(u"message"_s, u"canceling statement due to statement timeout"_s);
        error.insert(u"details"_s, QJsonValue::Null);
        error.insert(u"hint"_s, QJsonValue::Null);
        try {
            CalendarDataSource::eventsFromOccurrences(error);
            // Reached when nothing was thrown. An exception of another type is not caught below
            // and fails the test too.
            QFAIL("an error object was read as a month");
        } catch (const SupabaseException &e) {
            QCOMPARE(e.code(), u"57014"_s);
            QCOMPARE(e.message(), u"canceling statement due to statement timeout"_s);
        }
    }
};

QTEST_GUILESS_MAIN(CalendarAnswerTest)
#include "calendar_answer_test.moc"
