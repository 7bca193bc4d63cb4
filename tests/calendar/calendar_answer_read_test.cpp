// The month's answer read from its body as it came, where the occurrences of a series share their
// event's fields instead of being parsed one by one: for every body it gives what parsing the whole
// answer and reading each row gives (the same events and times, the same rows left out, the same
// failures), whatever the rows' layout, escapes, key order or faults.
#include "data/calendar_data_source.h"
#include "supabase/postgrest_query.h"
#include "supabase/supabase_exception.h"

#include <QtTest>

#include <ctime>
#include <optional>

using namespace kivelo;

namespace {

// JSON written with backquotes for its double quotes, which keeps the rows below readable.
QByteArray j(const char *text) { return QByteArray(text).replace('`', '"'); }

const char *const kRest = "`title` : `Yoga`, `color` : `00aad6`, `created_at` : `2025-01-01T00:00:00+00:00`, "
                          "`updated_at` : `2025-01-01T00:00:00+00:00`, `group_id` : `g1`, `created_user_id` : `u1`, "
                          "`joined_users` : [{`id`: `m1`, `name`: `Alice`, `created_at`: `2025-01-01T00:00:00+00:00`}]}";

// A row of the expanding function in the stand-in's layout: its id and times, then `rest` (in
// backquotes) to the end of the object.
QByteArray row(const char *id, const QByteArray &start, const QByteArray &end, const QByteArray &original,
               const QByteArray &rest = kRest) {
    return j("{`id` : `") + id + j("`, `start_datetime` : ") + start + j(", `end_datetime` : ") + end +
           j(", `is_original_occurrence` : ") + original + ", " + j(rest);
}

QByteArray array(std::initializer_list<QByteArray> rows) {
    QByteArrayList list(rows);
    return '[' + list.join(", ") + ']';
}

struct Outcome {
    QList<Event> events;
    std::optional<QString> failure;
};

template<typename Read>
Outcome outcomeOf(Read read) {
    Outcome out;
    try {
        out.events = read();
    } catch (const SupabaseException &e) {
        out.failure = e.message();
    }
    return out;
}

} // namespace

class CalendarAnswerReadTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }
    void cleanupTestCase() { qunsetenv("TZ"); }

    void readsAsTheWholeAnswerDoes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        const QByteArray first = row("s1", j("`2025-03-03T00:00:00+00:00`"), j("`2025-03-03T01:00:00+00:00`"), "true");
        QTest::newRow("a series") << array({first,
                                            row("s1", j("`2025-03-10T00:00:00+00:00`"), j("`2025-03-10T01:00:00+00:00`"), "false"),
                                            row("s1", j("`2025-03-17T00:00:00+00:00`"), "null", "null"),
                                            row("s1", j("`2025-03-24T09:00:00`"), j("`2025-03-24T10:00:00Z`"), "false")})
                                  << 4;
        // The same id and times written alike, but another title: its own fields, not the last row's.
        QTest::newRow("a row of the same id that differs elsewhere")
            << array({first, row("s1", j("`2025-03-10T00:00:00+00:00`"), "null", "false",
                                 ("`title` : `Yoga \\`hot\\` \\\\ \\u00e9`, `color` : `00aad6`, `created_at` : `2025-01-01T00:00:00+00:00`, "
                                  "`updated_at` : `2025-01-01T00:00:00+00:00`, `group_id` : `g1`, `created_user_id` : `u1`, "
                                  "`joined_users` : [{`id`: `m1`, `name`: `Alice`, `created_at`: `2025-01-01T00:00:00+00:00`}]}")),
                      row("s1", j("`2025-03-17T00:00:00+00:00`"), "null", "false")})
            << 3;
        QTest::newRow("another layout and key order")
            << QByteArray("\r\n [\n\t{\"title\":\"Yoga\",\"end_datetime\":null,\"id\":\"s1\",\"is_original_occurrence\":true,"
                          "\"start_datetime\":\"2025-03-03T00:00:00Z\",\"color\":\"00aad6\",\"created_at\":\"2025-01-01T00:00:00Z\","
                          "\"updated_at\":\"2025-01-01T00:00:00Z\",\"group_id\":\"g1\",\"created_user_id\":\"u1\"} ,\n"
                          "{\"title\":\"Yoga\",\"end_datetime\":null,\"id\":\"s1\",\"is_original_occurrence\":false,"
                          "\"start_datetime\":\"2025-03-10T00:00:00Z\",\"color\":\"00aad6\",\"created_at\":\"2025-01-01T00:00:00Z\","
                          "\"updated_at\":\"2025-01-01T00:00:00Z\",\"group_id\":\"g1\",\"created_user_id\":\"u1\"}\n] \n")
            << 2;
        // Keys written with escapes or twice are the parser's to resolve.
        QTest::newRow("escaped and repeated keys")
            << array({first, row("s1", j("`2025-03-10T00:00:00+00:00`"), "null", "false",
                                 j("`start\\u005fdatetime` : `2025-04-01T00:00:00Z`, `title` : `Yoga`, `color` : `00aad6`, "
                                  "`created_at` : `2025-01-01T00:00:00+00:00`, `updated_at` : `2025-01-01T00:00:00+00:00`, "
                                  "`group_id` : `g1`, `created_user_id` : `u1`}")),
                      row("s1", j("`2025-03-17T00:00:00+00:00`"), "null", "false",
                          j("`end_datetime` : `2025-03-17T05:00:00Z`, `title` : `Yoga`, `color` : `00aad6`, "
                           "`created_at` : `2025-01-01T00:00:00+00:00`, `updated_at` : `2025-01-01T00:00:00+00:00`, "
                           "`group_id` : `g1`, `created_user_id` : `u1`}"))})
            << 3;
        // Rows this client cannot read are left out, also an occurrence whose own times are not
        // times; the others still come.
        QTest::newRow("unreadable rows")
            << array({first, row("s1", j("`not a time`"), "null", "false"), row("s1", "12", "null", "false"),
                      row("s1", j("`2025-03-10T00:00:00Z`"), j("`2025-03-10T01:00:00\\u005a`"), "false"),
                      row("s1", j("`2025-03-17T00:00:00Z`"), "null", j("`yes`")), j("`just text`"), "42",
                      row("s2", j("`2025-03-04T00:00:00Z`"), "null", "true",
                          j("`title` : `Bad colour`, `color` : 7, `created_at` : `2025-01-01T00:00:00Z`, "
                           "`updated_at` : `2025-01-01T00:00:00Z`, `group_id` : `g1`, `created_user_id` : `u1`}")),
                      row("s1", j("`2025-03-24T00:00:00Z`"), "null", "false")})
            << 3;
        QTest::newRow("empty") << QByteArray(" [ ] ") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        // Failures of the whole answer.
        QTest::newRow("an object") << QByteArray(j("{`id` : `s1`}")) << -1;
        QTest::newRow("cut short") << first.left(first.size() - 10).prepend('[') << -1;
        QTest::newRow("no comma") << QByteArray('[' + first + ' ' + first + ']') << -1;
        QTest::newRow("trailing text") << QByteArray(array({first}) + " x") << -1;
        QTest::newRow("a bad value inside a row")
            << array({first, row("s1", j("`2025-03-10T00:00:00Z`"), "nul", "false")}) << -1;
        QTest::newRow("a bad value in a repeated row's rest")
            << array({first, row("s1", j("`2025-03-10T00:00:00+00:00`"), j("`2025-03-10T01:00:00+00:00`"), "false",
                                 j("`title` : `Yoga`, `color` : `00aad6`, `created_at` : `2025-01-01T00:00:00+00:00`, "
                                  "`updated_at` : `2025-01-01T00:00:00+00:00`, `group_id` : `g1`, `created_user_id` : `u1`, "
                                  "`joined_users` : [{`id`: `m1`, `name`: `Alice`, `created_at`: `2025-01-01T00:00:00+00:00`]}"))})
            << -1;
    }

    void readsAsTheWholeAnswerDoes() {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        const Outcome whole =
            outcomeOf([&] { return CalendarDataSource::eventsFromRpcRows(PostgrestQuery::rowsOfBody(body)); });
        const Outcome fromBody = outcomeOf([&] { return CalendarDataSource::eventsFromRpcBody(body); });
        QCOMPARE(fromBody.failure.has_value(), count < 0);
        QCOMPARE(fromBody.failure, whole.failure);
        if (count < 0) return;
        QCOMPARE(fromBody.events.size(), qsizetype(count));
        QCOMPARE(fromBody.events, whole.events);
    }

    // An occurrence takes its series' fields with its own times, none of the row it repeats.
    void occurrencesKeepTheirOwnTimes() {
        const QList<Event> events = CalendarDataSource::eventsFromRpcBody(
            array({row("s1", j("`2025-03-03T00:00:00+00:00`"), j("`2025-03-03T01:00:00+00:00`"), "true"),
                   row("s1", j("`2025-03-10T00:00:00+00:00`"), "null", "false")}));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(1).title(), QStringLiteral("Yoga"));
        QCOMPARE(events.at(1).joinedUsers().size(), 1);
        QCOMPARE(events.at(1).startDatetime(), Timestamp::local(2025, 3, 10, 9));
        QVERIFY(!events.at(1).endDatetime());
        QVERIFY(events.at(0).isOriginalOccurrence());
        QVERIFY(!events.at(1).isOriginalOccurrence());
    }
};

QTEST_GUILESS_MAIN(CalendarAnswerReadTest)
#include "calendar_answer_read_test.moc"
