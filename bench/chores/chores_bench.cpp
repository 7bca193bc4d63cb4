// The chore dashboard's data for a large household: 8 members who take part in chores, 5,000
// completion credits (times KIVELO_BENCH_SCALE) over the past year and 200 redemptions. Timed on the client (request, answer,
// parse and sums): the point balances of every member (one member read and one balance function
// call) against the per-member reads of earned, reserved and used points (1 + 4 N requests), and
// the statistics of the current week, month and year. Medians of several runs.

#include "../common/bench_support.h"
#include "chores/chore_backend_fixture.h"
#include "data/chore_data_source.h"
#include "state/chore/chore_periods.h"
#include "supabase/supabase_client.h"
#include "foundation/core/app_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kivelo;
using namespace kivelo::test;

namespace {

constexpr int kRuns = 9;
const int kCompletions = bench::scaled(5000); // times KIVELO_BENCH_SCALE

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QList<double> timed(const std::function<void()> &work) {
    QList<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

int sumOf(const QJsonArray &rows) {
    int sum = 0;
    for (const auto &row : rows) sum += row.toObject().value(QStringLiteral("points")).toInt();
    return sum;
}

// The balances as one request per sum and member would read them: the members, then per member
// its earned points, its reserved and its used redemptions and its member row.
QCoro::Task<int> perMemberBalances(SupabaseClient *client, QString groupId) {
    const QJsonArray members = co_await client->from(QStringLiteral("users"))
                                   .select(QStringLiteral("*, avatar:avatar_id (*)"))
                                   .eq(QStringLiteral("group_id"), groupId)
                                   .isNull(QStringLiteral("deleted_at"))
                                   .rows();
    int total = 0;
    for (const auto &m : members) {
        const QString id = m.toObject().value(QStringLiteral("id")).toString();
        total += sumOf(co_await client->from(QStringLiteral("chore_completion_logs"))
                           .select(QStringLiteral("points"))
                           .eq(QStringLiteral("group_id"), groupId)
                           .eq(QStringLiteral("completed_by"), id)
                           .rows());
        for (const QString &status : {QStringLiteral("reserved"), QStringLiteral("completed")}) {
            total -= sumOf(co_await client->from(QStringLiteral("chore_reward_redemptions"))
                               .select(QStringLiteral("points"))
                               .eq(QStringLiteral("group_id"), groupId)
                               .eq(QStringLiteral("user_id"), id)
                               .eq(QStringLiteral("status"), status)
                               .rows());
        }
        co_await client->from(QStringLiteral("users"))
            .select(QStringLiteral("*, avatar:avatar_id (*)"))
            .eq(QStringLiteral("id"), id)
            .maybeSingle();
    }
    co_return total;
}

} // namespace

static int measure(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString error;
    ChoreBackendFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString dropBenchMembers =
        QStringLiteral("delete from public.users where id::text like '20000000-0000-4000-8000-0000000000b_';");
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
    fx.sql(dropBenchMembers);
    fx.restoreChoreSeed();
    // Five more members make eight who take part in chores (Pochi and Grandma do not); the credits
    // fall on them in turn over the last 365 days, in the nine categories and some without.
    fx.sql(QStringLiteral(
               "insert into public.users (id, group_id, name, is_virtual, profile_type, created_at) "
               "select ('20000000-0000-4000-8000-0000000000b' || n)::uuid, '%1', 'Bench ' || n, true, 'child', "
               "now() from generate_series(1, 5) n;"
               "insert into public.chore_completion_logs (group_id, title, category_id, category_name, points, "
               "completed_by, completed_at) "
               "select '%1', 'Bench chore ' || n, c.id, c.name, 1 + n % 20, m.id, "
               "localtimestamp - (n % 365) * interval '1 day' - (n % 24) * interval '1 hour' "
               "from generate_series(1, %2) n "
               "join lateral (select id from public.users where group_id = '%1' and deleted_at is null "
               "  and not is_album_user and show_in_chore order by created_at, id offset n % 8 limit 1) m on true "
               "left join lateral (select id, name from public.chore_categories where group_id = '%1' "
               "  order by sort_order offset n % 10 limit 1) c on true;"
               "insert into public.chore_reward_redemptions (id, group_id, reward_id, user_id, reward_title, points, "
               "status, requested_at) select gen_random_uuid(), '%1', null, m.id, 'Bench reward', 5, "
               "(array['reserved','completed','cancelled'])[1 + n % 3], localtimestamp - n * interval '1 hour' "
               "from generate_series(1, 200) n join lateral (select id from public.users where group_id = '%1' "
               "and deleted_at is null and show_in_chore and not is_album_user order by created_at, id "
               "offset n % 8 limit 1) m on true;"
               "analyze;")
               .arg(kSatoFamily)
               .arg(kCompletions));
    // The credits' sums answer from their indexes alone once the pages are marked visible to all.
    bench::vacuumUntilAllVisible(fx, {QStringLiteral("public.chore_completion_logs")});

    bench::answerErrorsIfAsked();
    ChoreDataSource source;
    const QDateTime now = AppClock::now();
    qsizetype members = 0;
    const QList<double> balances = timed([&] { members = awaitTask(source.fetchAllUserPointBalances()).size(); });
    int check = 0;
    const QList<double> perMember =
        timed([&] { check = awaitTask(perMemberBalances(fx.client.get(), kSatoFamily)); });

    const auto year0 = ChorePeriods::stats(now, StatsPeriod::year, 0);
    QList<QList<double>> stats;
    QList<int> completed;
    for (const StatsPeriod period : {StatsPeriod::week, StatsPeriod::month, StatsPeriod::year}) {
        const auto range = ChorePeriods::stats(now, period, 0);
        int count = 0;
        stats.append(timed([&] { count = awaitTask(source.fetchChoreStats(range.start, range.end)).totalCompleted(); }));
        completed.append(count);
    }
    // The year as every credit's row summed on the client, for comparison.
    int rowCount = 0;
    const QList<double> yearRows = timed([&] {
        const QJsonArray rows = awaitTask(fx.client->from(QStringLiteral("chore_completion_logs"))
                                              .select(QStringLiteral("*"))
                                              .eq(QStringLiteral("group_id"), kSatoFamily)
                                              .gte(QStringLiteral("completed_at"), year0.start.toIso8601())
                                              .lte(QStringLiteral("completed_at"), year0.end.toIso8601())
                                              .rows());
        rowCount = ChoreDataSource::statsFromRows(rows).totalCompleted();
    });
    // The dashboard tab as it opens (week) and at its largest (year): statistics, members, balances.
    const auto year = ChorePeriods::stats(now, StatsPeriod::year, 0);
    const QList<double> dashboardYear = timed([&] {
        awaitTask(source.fetchChoreStats(year.start, year.end));
        awaitTask(source.fetchGroupMembers());
        awaitTask(source.fetchAllUserPointBalances());
    });

    std::printf("%lld live members (8 in chores), %d credits, 200 redemptions; medians of %d runs (check %d)\n\n",
                static_cast<long long>(members), kCompletions, kRuns, check);
    std::printf("| read | requests | median ms |\n|---|---|---|\n");
    std::printf("| all balances (members + one balance call) | 2 | %.1f |\n", median(balances));
    std::printf("| all balances, one read per sum and member | %lld | %.1f |\n",
                static_cast<long long>(1 + 4 * members), median(perMember));
    const char *names[] = {"week", "month", "year"};
    for (int i = 0; i < 3; ++i) {
        std::printf("| statistics of the current %s (%d credits) | 1 | %.1f |\n", names[i], completed.at(i),
                    median(stats.at(i)));
    }
    std::printf("| statistics of the year from every credit's row, summed on the client (%d) | 1 | %.1f |\n",
                rowCount, median(yearRows));
    std::printf("| dashboard tab, year: statistics + members + balances | 4 | %.1f |\n", median(dashboardYear));
    bench::reportFigure("chores", "all balances", median(balances), "ms");
    bench::reportFigure("chores", "year statistics", median(stats.at(2)), "ms");
    bench::reportFigure("chores", "dashboard tab, year", median(dashboardYear), "ms");
    fx.sql(dropBenchMembers);
    fx.restoreChoreSeed();
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
