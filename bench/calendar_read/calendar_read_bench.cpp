// A 6-week month range of a household with 300 repeating and 2,000 one-off events over a year
// (both times KIVELO_BENCH_SCALE: a household as many times as busy over the same year), as the
// expanding function answers it (a whole event per occurrence): the database function alone (its
// execution time as the signed-in member), the same call through the gateway (HTTP, transfer;
// nothing parsed), the client's JSON parse and its mapping into events in local time, the client's
// read from the body as it does it (rows that repeat their event are not parsed); and the data
// source's fetchCalendarEvents end to end. Medians of several runs.

#include "../common/bench_support.h"
#include "calendar/calendar_backend_fixture.h"
#include "data/calendar_data_source.h"
#include "model/core/calendar/calendar_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::calendar;

namespace {

constexpr int kRuns = 9;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

QList<double> timed(const std::function<void()> &work, int runs = kRuns) {
    QList<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

// 2,000 one-off events over 2026 and 300 repeating ones (weekly, monthly on a date and on a
// weekday, every third day, yearly) starting over the year before, all by Alice; at a larger scale
// as many times more of each over the same dates, the series' kinds in the same shares. The
// household's calendar bounds (100 repeating events, 30 starting on one day) are switched off for
// the fill: the benchmark measures reads far beyond what one household may store.
QString fillSql() {
    return QStringLiteral(R"SQL(
set session_replication_role = replica;
insert into public.events (id, title, start_datetime, end_datetime, all_day, color, group_id, created_user_id)
select ('7d000000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, 'Bench event ' || n,
       '2026-01-01T00:00:00Z'::timestamptz + (n * 4.38 / %3) * interval '1 hour',
       '2026-01-01T01:00:00Z'::timestamptz + (n * 4.38 / %3) * interval '1 hour', n % 10 = 0, '8BC34A', '%1', '%2'
from generate_series(1, 2000 * %3) n;
insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id)
select ('7d100000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, 'Bench series ' || n,
       '2025-01-01T08:00:00Z'::timestamptz + ((n - 1) % 300 + 1) * interval '1 day',
       '2025-01-01T09:00:00Z'::timestamptz + ((n - 1) % 300 + 1) * interval '1 day',
       '00aad6', '%1', '%2'
from generate_series(1, 300 * %3) n;
insert into public.event_recurrences (event_id, recurrence_type, interval_count, monthly_by_day, weekly_days,
                                      monthly_week_number, monthly_weekday)
select ('7d100000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid,
       case when k <= 100 then 'weekly' when k <= 220 then 'monthly' when k <= 260 then 'daily' else 'yearly' end,
       case when k > 220 and k <= 260 then 3 else 1 end, k > 160 and k <= 220,
       case when k <= 100 then array[k % 7, (k + 3) % 7] end,
       case when k > 160 and k <= 220 then (k % 4) + 1 end, case when k > 160 and k <= 220 then k % 7 end
from generate_series(1, 300 * %3) n, lateral (select (n - 1) % 300 + 1 as k) kind;
insert into public.event_users (event_id, user_id)
select id, '%2' from public.events where title like 'Bench %' and (substring(title from '\d+$')::int) % 3 = 0;
analyze;
)SQL")
        .arg(kSatoGroup, kAliceMember)
        .arg(bench::benchScale());
}

} // namespace

static int measure(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString error;
    CalendarBackendFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSatoGroup, kAliceMember);
    fx.sql(QStringLiteral("delete from public.events where title like 'Bench %';"));
    fx.sql(fillSql());
    bench::answerErrorsIfAsked();

    // The month view of March 2026 in a zone 9 hours ahead: 23 February to 6 April (6 weeks).
    const QString start = QStringLiteral("2026-02-22T15:00:00.000Z");
    const QString end = QStringLiteral("2026-04-05T15:00:00.000Z");
    const QString token = fx.backend->accessToken(QStringLiteral("alice@kivelo.test"));
    const QByteArray args = QStringLiteral(R"({"input_group_id":"%1","input_start_date":"%2","input_end_date":"%3",)"
                                           R"("input_user_id":null,"input_timezone_offset":9})")
                                .arg(kSatoGroup, start, end)
                                .toUtf8();
    struct Read {
        double functionMs = 0, gatewayMs = 0, parseMs = 0, mapMs = 0, bodyMs = 0;
        qsizetype occurrences = 0;
        qsizetype bytes = 0;
    };
    // An error answer (the stand-in's statement time limit at a large scale) is no month to map: it
    // is reported, the other steps still run, and the benchmark fails at its end with the message.
    const auto fail = [](const QString &what) { bench::fail(what); };
    // One form of the answer: the function as the member, through the gateway, parsed, mapped.
    const auto measure = [&](const QString &function) {
        Read read;
        const QString call = QStringLiteral("public.%1('%2', '%3', '%4', null, 9)").arg(function, kSatoGroup, start, end);
        QList<double> functionMs;
        for (int run = 0; run < kRuns; ++run) {
            const QString out = fx.sql(QStringLiteral("begin; set local role authenticated; set local request.jwt.claims = "
                                                      "'{\"sub\":\"%1\",\"role\":\"authenticated\"}'; explain analyze "
                                                      "select %2; rollback;")
                                           .arg(kAliceAccount, call));
            const auto match = QRegularExpression(QStringLiteral("Execution Time: ([0-9.]+) ms")).match(out);
            functionMs.append(match.captured(1).toDouble());
        }
        read.functionMs = median(functionMs);
        QByteArray body;
        int status = 0;
        read.gatewayMs = median(timed([&] {
            const auto reply = fx.backend->rest("POST", QStringLiteral("/rest/v1/rpc/") + function, token, args);
            status = reply.status;
            body = reply.body;
        }));
        read.bytes = body.size();
        if (const QString error = bench::answerError(status, body); !error.isEmpty()) {
            fail(function + QStringLiteral(" answered ") + error);
            return read;
        }
        QJsonDocument document;
        read.parseMs = median(timed([&] { document = QJsonDocument::fromJson(body); }));
        QList<Event> events;
        try {
            read.mapMs = median(timed([&] {
                events = CalendarDataSource::eventsFromRpcRows(document.array());
            }));
        } catch (const std::exception &e) {
            fail(QStringLiteral("%1's answer could not be read: %2").arg(function, QString::fromUtf8(e.what())));
        }
        try {
            read.bodyMs = median(timed([&] { events = CalendarDataSource::eventsFromRpcBody(body); }));
        } catch (const std::exception &e) {
            fail(QStringLiteral("%1's answer could not be read from its body: %2").arg(function, QString::fromUtf8(e.what())));
        }
        read.occurrences = events.size();
        return read;
    };
    const Read expanded = measure(QStringLiteral("get_recurring_events_v5"));

    CalendarDataSource source;
    QList<Event> events;
    QList<double> endToEndMs;
    try {
        endToEndMs = timed([&] {
            events = awaitTask(source.fetchCalendarEvents(*Timestamp::tryParse(start), *Timestamp::tryParse(end)));
        });
    } catch (const std::exception &e) {
        fail(QStringLiteral("fetchCalendarEvents failed: %1").arg(QString::fromUtf8(e.what())));
    }

    std::printf("scale x%d: %d one-off and %d repeating events\n", bench::benchScale(), bench::scaled(2000),
                bench::scaled(300));
    std::printf("occurrences in the range: %lld\n", qlonglong(expanded.occurrences));
    std::printf("answer                            %10.1f kB\n", expanded.bytes / 1024.0);
    std::printf("database function (execution):   %10.1f ms\n", expanded.functionMs);
    std::printf("through the gateway (HTTP):       %10.1f ms\n", expanded.gatewayMs);
    std::printf("client JSON parse:                %10.1f ms\n", expanded.parseMs);
    std::printf("client mapping to events:         %10.1f ms\n", expanded.mapMs);
    std::printf("client side (parse + mapping):    %10.1f ms\n", expanded.parseMs + expanded.mapMs);
    std::printf("client read from the body:        %10.1f ms (what the client does: repeated rows not parsed)\n",
                expanded.bodyMs);
    std::printf("fetchCalendarEvents end to end:   %10.1f ms (%lld events)\n", median(endToEndMs), qlonglong(events.size()));

    bench::reportFigure("calendar", "occurrences in the month", double(expanded.occurrences), "events");
    bench::reportFigure("calendar", "month read: database function", expanded.functionMs, "ms");
    bench::reportFigure("calendar", "month read: through the gateway", expanded.gatewayMs, "ms");
    bench::reportFigure("calendar", "month read: client parse + mapping", expanded.parseMs + expanded.mapMs, "ms");
    bench::reportFigure("calendar", "month read: client read from the body", expanded.bodyMs, "ms");
    bench::reportFigure("calendar", "month read: end to end", median(endToEndMs), "ms");

    fx.sql(QStringLiteral("delete from public.events where title like 'Bench %';"));
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
