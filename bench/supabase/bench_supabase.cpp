// What the backend client itself costs per request for a 500-row answer (building the request,
// reading the JSON), beside the time of the whole round trip through the local stand-in.
// Without the stand-in's environment (KIVELO_BACKEND_*) only the client's own share is measured.
#include "../common/bench_support.h"
#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace kivelo;

namespace {

// The fixture's SQL spells out the same 500 in generate_series, so the two must change together;
// the row checks in measure compare against this constant.
constexpr int kRows = 500;

// Dropping the table first lets a run start after an earlier one that ended before its own drop.
// Every row has the group id that benchQuery filters on and a null deleted_at, so all 500 pass its
// filters, and the one-minute steps in created_at give the descending sort a definite order.
constexpr const char* kFixture = R"SQL(
drop table if exists public.bench_probe_rows cascade;
create table public.bench_probe_rows (
  id text primary key, group_id text not null, user_id text, email text, name text not null,
  created_at timestamptz not null, updated_at timestamptz, deleted_at timestamptz, avatar_id text,
  is_admin boolean, profile_type text, show_in_calendar boolean, allow_todo_assign boolean,
  point_card_color text, sort integer);
create policy open_rows on public.bench_probe_rows for select to authenticated using (true);
insert into public.bench_probe_rows
  select 'row-' || lpad(i::text, 4, '0'), 'bench-group', gen_random_uuid()::text, 'member' || i || '@kivelo.test',
         'Member number ' || i, now() - make_interval(mins => i), now(), null, null, i % 7 = 0, 'human',
         true, true, 'theme', i
  from generate_series(1, 500) as i;
)SQL";

// Both figures are in microseconds; the median is the one used for the share printed at the end.
struct Stats {
    double medianUs = 0;
    double meanUs = 0;
};

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. It needs
// at least one sample, since an empty vector has no middle element to read. With an even count the
// upper of the two middle values is taken: 1, 2, 3 and 10 give a median of 3 and a mean of 4.
Stats statsOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples) {
        sum += s;
    }
    return {samples[samples.size() / 2], sum / static_cast<double>(samples.size())};
}

// Shared by the timed build, the timed round trip and the plain HTTP comparison, so all of them
// describe the same request. A null client is accepted for the run without a backend, where the
// query is only turned into a request and not sent. Both ends of the range count, hence 0 to 499
// for 500 rows.
PostgrestQuery benchQuery(SupabaseClient* client) {
    auto query = client != nullptr ? client->from(QStringLiteral("bench_probe_rows"))
                                   : PostgrestQuery(nullptr, QStringLiteral("bench_probe_rows"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("group_id"), QStringLiteral("bench-group"))
        .isNull(QStringLiteral("deleted_at"))
        .order(QStringLiteral("created_at"), SortOrder::descending, NullsOrder::last)
        .range(0, kRows - 1);
    return query;
}

// Has the same columns as the fixture table, so parsing costs something comparable when no backend
// is there. Numbers are padded to four digits as in the SQL: row 7 becomes row-0007 and, being
// divisible by 7, is an admin. The padding also brings user_id to the full length of a UUID.
QByteArray synthesizedAnswer() {
    QJsonArray rows;
    for (int i = 1; i <= kRows; ++i) {
        rows.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("row-%1").arg(i, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("group_id"), QStringLiteral("bench-group")},
            {QStringLiteral("user_id"), QStringLiteral("7d3f5a52-1c55-4a8e-9a43-0c8d5b9e%1").arg(i, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("email"), QStringLiteral("member%1@kivelo.test").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Member number %1").arg(i)},
            {QStringLiteral("created_at"), QStringLiteral("2026-12-14T12:00:00.123456+00:00")},
            {QStringLiteral("updated_at"), QStringLiteral("2026-12-14T12:00:00.123456+00:00")},
            {QStringLiteral("deleted_at"), QJsonValue::Null},
            {QStringLiteral("avatar_id"), QJsonValue::Null},
            {QStringLiteral("is_admin"), i % 7 == 0},
            {QStringLiteral("profile_type"), QStringLiteral("human")},
            {QStringLiteral("show_in_calendar"), true},
            {QStringLiteral("allow_todo_assign"), true},
            {QStringLiteral("point_card_color"), QStringLiteral("theme")},
            {QStringLiteral("sort"), i},
        });
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// The task's result; its exception (an error answer, a time-out) is rethrown here, where
// runBenchmark reports it, instead of leaving the wait without an end.
template<typename T>
T await(QCoro::Task<T> task) {
    return test::awaitTask(std::move(task));
}

}  // namespace

// Building and parsing are measured in every run, the round trip only with a backend. A failed
// fixture, an error answer or a wrong row count ends the run with 1, so no figures are printed
// from a broken measurement.
static int measure(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Keeps the client's debug and info messages from adding their own cost to the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("kivelo.*.debug=false\nkivelo.*.info=false"));
    QTextStream out(stdout);

    QString envError;
    const auto env = BackendTestEnv::fromEnvironment(&envError);
    // An empty error text is what marks the environment as usable; env is read only in that case.
    const bool withBackend = envError.isEmpty();
    std::unique_ptr<BackendTestClient> backend;
    std::unique_ptr<SupabaseClient> client;
    // Stays in use without a backend, and is replaced below by the real answer when there is one.
    QByteArray answer = synthesizedAnswer();

    if (withBackend) {
        backend = std::make_unique<BackendTestClient>(env);
        QString error;
        backend->sql(QString::fromUtf8(kFixture), &error);
        if (!error.isEmpty()) {
            out << "fixture failed: " << error << "\n";
            return 1;
        }
        auto secrets = std::make_shared<MemorySecretStore>();
        client = std::make_unique<SupabaseClient>(QUrl(env.url), env.anonKey, secrets, std::make_shared<FakeUrlOpener>());
        // The order matters here: the storage key comes from the client, so the client is built
        // first, and the session must be in the store before initialize runs, because the code
        // below dereferences currentSession. The store is shared with the client, so the entry
        // added here is the one it sees.
        secrets->values().insert(client->auth().sessionStorageKey(),
                                 QJsonDocument(backend->session(QStringLiteral("alice@kivelo.test"))).toJson());
        // The added step gives the finished initialization a value, so await has a result to
        // return.
        await(client->initialize().then([] { return true; }));
        bench::answerErrorsIfAsked();
        // Measure parsing on the stand-in's own answer.
        const auto call = benchQuery(client.get()).request();
        // The helper takes a path, so scheme and authority are cut off and path and query remain.
        // Full encoding keeps the escapes in the filter values as they would be sent.
        const auto reply = backend->rest("GET", call.url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded),
                                         client->auth().currentSession()->accessToken());
        // Stops here because an error body would otherwise become the answer that the parse timing
        // works on.
        if (const QString error = bench::answerError(reply.status, reply.body, reply.networkError); !error.isEmpty()) {
            bench::fail(QStringLiteral("the rows' read answered ") + error);
            return 1;
        }
        answer = reply.body;
    }

    // 1. Building the request.
    std::vector<double> build;
    for (int i = 0; i < 5000; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The filters are chained anew in each round, so their cost is part of the sample along
        // with turning them into a request.
        const auto call = benchQuery(client.get()).request();
        build.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        if (call.url.isEmpty()) {
            return 1;
        }
    }

    // 2. Reading the answer: JSON parse and the shape check rows() makes.
    std::vector<double> parse;
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto data = SupabaseHttp::parseJson(answer);
        const auto rows = data.toArray();
        parse.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        // Checked after the sample is taken, so the comparison is not timed. Any count but 500
        // means the figures would describe a different answer.
        if (rows.size() != kRows) {
            out << "unexpected row count " << rows.size() << "\n";
            return 1;
        }
    }

    const auto buildStats = statsOf(build);
    const auto parseStats = statsOf(parse);
    out << "answer: " << kRows << " rows, " << answer.size() << " bytes"
        << (withBackend ? " (from the stand-in)" : " (synthesized)") << "\n";
    out << QStringLiteral("build request   median %1 us  mean %2 us\n").arg(buildStats.medianUs, 0, 'f', 1).arg(buildStats.meanUs, 0, 'f', 1);
    out << QStringLiteral("parse answer    median %1 us  mean %2 us\n").arg(parseStats.medianUs, 0, 'f', 1).arg(parseStats.meanUs, 0, 'f', 1);

    if (!withBackend) {
        // A run without a backend counts as a success: the two client figures are already printed,
        // and the reason for the skip is given.
        out << "round trip: skipped (" << envError << ")\n";
        return 0;
    }

    // 3. The whole request through the client and the stand-in, and the stand-in alone (the same
    //    request sent by a plain HTTP helper, nothing parsed).
    std::vector<double> roundTrip;
    std::vector<double> standIn;
    const auto call = benchQuery(client.get()).request();
    const auto path = call.url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
    const auto token = client->auth().currentSession()->accessToken();
    // The two requests alternate within one loop, so a change in the machine's load falls on both
    // series alike.
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer timer;
        timer.start();
        // This sample covers building the request, the HTTP exchange and reading the rows.
        const auto rows = await(benchQuery(client.get()).rows());
        roundTrip.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        if (rows.size() != kRows) {
            return 1;
        }
        // Restarted after the row check, so that the second sample holds the plain request alone.
        timer.restart();
        const auto reply = backend->rest("GET", path, token);
        standIn.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        if (reply.status != 200) {
            return 1;
        }
    }
    const auto roundStats = statsOf(roundTrip);
    const auto standInStats = statsOf(standIn);
    out << QStringLiteral("client request  median %1 us  mean %2 us\n").arg(roundStats.medianUs, 0, 'f', 1).arg(roundStats.meanUs, 0, 'f', 1);
    out << QStringLiteral("stand-in alone  median %1 us  mean %2 us\n").arg(standInStats.medianUs, 0, 'f', 1).arg(standInStats.meanUs, 0, 'f', 1);
    out << QStringLiteral("client's own share: %1 %\n")
               .arg(100.0 * (buildStats.medianUs + parseStats.medianUs) / roundStats.medianUs, 0, 'f', 1);
    // Reached only by a run that completes; after an early return the table stays until the
    // fixture's first statement drops it.
    backend->sql(QStringLiteral("drop table if exists public.bench_probe_rows cascade;"));
    return 0;
}

int main(int argc, char* argv[]) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
