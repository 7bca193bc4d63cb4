// The dashboard of the demo household (its rows behind the cards KIVELO_BENCH_SCALE times over): the time from choosing the household (its id saved, a new
// state container, the page built) to the page painted with every card filled and the recent
// pictures decoded, and the number of requests that took (backend and media worker; picture downloads apart).
// The first run starts with empty picture caches; the later ones find the pictures on disk. The
// covers count when they are decoded at the size the cards show them (scaledImageReady), at full
// size, or failed; the step ends at the paint that follows the last of them.

#include "../common/bench_support.h"
#include "dashboard/dashboard_fixture.h"
#include "state/album/album_state.h"
#include "ui/page/desktop_dashboard_page.h"
#include "ui/widget/dashboard/dashboard_card.h"
#include "ui/widget/dashboard/dashboard_rules.h"
#include "widgets/network_image_cache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::dashboard;

namespace {

constexpr int kRuns = 5;

struct Run {
    qint64 ms = 0;
    int pictureLoads = 0; // of the requests: pictures fetched by the shared image cache
    QMap<QString, qint64> cardMs; // when each card first showed its content
    int requests = 0;
    int pictures = 0;
};

// Counts the finished replies of every network manager of the process.
class RequestCounter : public QObject {
public:
    void attach(QObject *root) {
        for (QNetworkAccessManager *network : root->findChildren<QNetworkAccessManager *>()) {
            if (_seen.contains(network)) continue;
            _seen.append(network);
            connect(network, &QNetworkAccessManager::finished, this, [this] { ++count; });
        }
    }
    int count = 0;

private:
    QList<QNetworkAccessManager *> _seen;
};

// The rows behind the cards (events, todos, chores, shopping items, notes, expenses, incomes) of
// the demo household, each copied KIVELO_BENCH_SCALE - 1 times more: a household as many times as
// busy. A copy's id is derived from its original's and its number, so the copies can be taken out
// again (`insert` false) without keeping a list. The household's bounds (triggers) are off for the
// copy, as in the other benchmarks' fills.
QString copiesSql(bool insert) {
    return QStringLiteral(R"SQL(
set session_replication_role = replica;
do $$
declare
  t text;
  columns text;
  copied text;
begin
  foreach t in array array['events', 'todos', 'chores', 'shopping_list_todo_items', 'notes', 'expenses', 'incomes'] loop
    execute format('delete from public.%I where id in (select md5(x.id::text || n)::uuid from public.%I x, '
                   'generate_series(2, 64) n where x.group_id = %L)', t, t, '%1');
    if %3 and %2 > 1 then
      select string_agg(quote_ident(c.column_name), ', ' order by c.ordinal_position),
             string_agg(case when c.column_name = 'id' then 'md5(x.id::text || n)::uuid'
                             else 'x.' || quote_ident(c.column_name) end, ', ' order by c.ordinal_position)
        into columns, copied
      from information_schema.columns c
      where c.table_schema = 'public' and c.table_name = t and c.is_generated = 'NEVER';
      execute format('insert into public.%I (%s) select %s from public.%I x, generate_series(2, %s) n '
                     'where x.group_id = %L', t, columns, copied, t, %2, '%1');
    end if;
  end loop;
end $$;
analyze;
)SQL")
        .arg(kSatoFamily)
        .arg(bench::benchScale())
        .arg(insert ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::payFirstFont();
    QString error;
    DashboardFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.signIn(QStringLiteral("alice@kivelo.test"), QString(), kAlice);
    fx.addTomorrowEvent();
    fx.sql(copiesSql(false));
    fx.sql(copiesSql(true));
    NetworkImageCache &cache = NetworkImageCache::instance();
    RequestCounter counter;

    bench::answerErrorsIfAsked();

    bench::UserWaits waits("dashboard");
    QList<Run> runs;
    for (int i = 0; i < kRuns; ++i) {
        cache.clearMemory();
        auto container = std::make_unique<ProviderContainer>();
        fx.useWorker(container->read(r2StorageServiceProvider));
        container->set(dashboardMoodLoaderProvider, &loadFixtureMoods);
        QWidget window;
        window.resize(1280, 1000);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        QCoreApplication::processEvents();

        // The covers that arrived (or failed), by their key.
        QSet<QString> covers;
        const auto readyConnection =
            QObject::connect(&cache, &NetworkImageCache::imageReady, [&covers](const QString &key) { covers.insert(key); });
        const auto scaledConnection = QObject::connect(
            &cache, &NetworkImageCache::scaledImageReady, [&covers](const QString &key) { covers.insert(key); });
        const auto failedConnection =
            QObject::connect(&cache, &NetworkImageCache::imageFailed, [&covers](const QString &key) { covers.insert(key); });
        const int requestsBefore = counter.count;
        const int picturesBefore = cache.networkRequestCount();
        bench::UserWait wait(&window);
        QElapsedTimer timer;
        timer.start();
        awaitTask(PreferencesService().saveGroupId(kSatoFamily));
        auto *page = new DesktopDashboardPage(*container, &window);
        layout->addWidget(page);
        counter.attach(&app);
        counter.attach(fx.client.get());
        counter.attach(&cache);
        Run run;
        const auto filled = [&] {
            for (DashboardCard *c : page->cards()) {
                if (c->body() == DashboardCard::Body::content && !run.cardMs.contains(c->objectName()))
                    run.cardMs.insert(c->objectName(), timer.elapsed());
            }
            const auto &photos = container->read(recentPhotosProvider(kSatoFamily));
            return std::all_of(page->cards().cbegin(), page->cards().cend(),
                               [](DashboardCard *c) { return c->body() == DashboardCard::Body::content; }) &&
                   photos.valueOrNull() && covers.size() >= std::min<qsizetype>(photos.valueOrNull()->size(), kivelo::dashboard::kMaxPhotos);
        };
        const bench::UserWait::Figures settled = bench::settleOrFail(wait, page, filled, 60000);
        if (!waits.add(QStringLiteral("household chosen to every card painted"), settled)) {
            for (DashboardCard *c : page->cards()) {
                std::fprintf(stderr, "card %s: body %d\n", qPrintable(c->objectName()), int(c->body()));
            }
            std::fprintf(stderr, "the dashboard was not filled: %lld covers of %lld\n",
                         static_cast<long long>(covers.size()),
                         static_cast<long long>(container->read(recentPhotosProvider(kSatoFamily)).valueOrNull()
                                                    ? container->read(recentPhotosProvider(kSatoFamily)).valueOrNull()->size()
                                                    : -1));
            return 1;
        }
        run.ms = qint64(settled.settledMs);
        QTest::qWait(200); // late answers still count
        run.requests = counter.count - requestsBefore;
        run.pictureLoads = cache.networkRequestCount() - picturesBefore;
        run.pictures = int(container->read(recentPhotosProvider(kSatoFamily)).valueOrNull()->size());
        runs.append(run);
        QObject::disconnect(readyConnection);
        QObject::disconnect(scaledConnection);
        QObject::disconnect(failedConnection);
        fx.signIn(QStringLiteral("alice@kivelo.test"), QString(), kAlice);
    }
    fx.removeTomorrowEvent();
    fx.sql(copiesSql(false));

    std::printf("| run | household chosen to every card painted | backend and media worker requests | picture downloads | pictures |\n"
                "|---|---|---|---|---|\n");
    for (int i = 0; i < runs.size(); ++i) {
        std::printf("| %d%s | %lld ms | %d | %d | %d |\n", i + 1, i == 0 ? " (cold picture cache)" : "",
                    static_cast<long long>(runs.at(i).ms), runs.at(i).requests, runs.at(i).pictureLoads,
                    runs.at(i).pictures);
    }
    std::printf("\nEach card's content first shown (ms after choosing), median of the runs:\n\n| card | ms |\n|---|---|\n");
    for (const QString &card : runs.first().cardMs.keys()) {
        QList<qint64> at;
        for (const Run &run : runs) at.append(run.cardMs.value(card));
        std::sort(at.begin(), at.end());
        std::printf("| %s | %lld |\n", qPrintable(card), static_cast<long long>(at.at(at.size() / 2)));
    }
    QList<qint64> times;
    for (const Run &run : runs) times.append(run.ms);
    std::sort(times.begin(), times.end());
    std::printf("\nmedian %lld ms, slowest %lld ms\n", static_cast<long long>(times.at(times.size() / 2)),
                static_cast<long long>(times.last()));
    waits.print();
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
