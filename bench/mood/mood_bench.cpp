// The member timeline with eight members and a mood for every member on every day of the month
// (KIVELO_BENCH_SCALE moods a member a day; every third day's with a picture): the time from switching to the mood page to the timeline painted
// with every mood, on a first visit (nothing held yet: the members and the month are read) and on
// a return visit (the month held), each a new page as the layout builds it; the month's read alone
// through the data source; and the time of one repaint.

#include "../common/bench_support.h"
#include "mood/mood_backend_fixture.h"
#include "platform/await_task.h"
#include "state/mood/mood_state.h"
#include "ui/page/desktop_mood_page.h"
#include "ui/widget/mood/mood_calendar_data_source.h"
#include "ui/widget/mood/mood_calendar_view.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/calendar/calendar_view_source.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::test;

namespace {

constexpr int kFirstVisits = 8;
constexpr int kSwitches = 7;

// Notes the time of the first paint of the timeline that shows every mood: checked when the paint
// starts, so the paint itself draws what was checked.
class PaintWatch : public QObject {
public:
    std::function<bool()> complete;
    QElapsedTimer *timer = nullptr;
    double paintedAt = -1;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && paintedAt < 0 && complete()) paintedAt = timer->nsecsElapsed() / 1e6;
        return false;
    }
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::payFirstFont();
    QString error;
    MoodBackendFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Three more members (eight live ones in all) and a mood for each on every day of this month
    // (KIVELO_BENCH_SCALE of them a day, 40 minutes apart up to noon UTC: all within the household's day).
    fx.sql(QStringLiteral(
        "insert into public.users (id, group_id, name, is_virtual, profile_type) values "
        "('20000000-0000-4000-8000-000000000091', '%1', 'Kenji', true, 'child'),"
        "('20000000-0000-4000-8000-000000000092', '%1', 'Mika', true, 'child'),"
        "('20000000-0000-4000-8000-000000000093', '%1', 'Taro', true, 'human') on conflict do nothing;"
        "delete from public.daily_moods where group_id = '%1';"
        "insert into public.daily_moods (id, user_id, group_id, mood_type, diary_text, recorded_at) "
        "select gen_random_uuid(), u.id, '%1', (d + k + length(u.name)) % 5 - 2, 'Bench day ' || d, "
        "date_trunc('month', now()) + (d - 1) * interval '1 day' + interval '12 hours' - (k - 1) * interval '40 minutes' "
        "from public.users u, generate_series(1, extract(day from date_trunc('month', now()) + interval '1 month' - interval '1 day')::int) d, "
        "generate_series(1, %2) k "
        "where u.group_id = '%1' and u.deleted_at is null;"
        "insert into public.daily_mood_images (daily_mood_id, image_id, display_order) "
        "select m.id, '84800000-0000-4000-8000-000000000001', 0 from public.daily_moods m "
        "where m.group_id = '%1' and extract(day from m.recorded_at)::int %% 3 = 0;"
        "analyze;")
               .arg(kSatoFamily)
               .arg(bench::benchScale())
               .replace(QStringLiteral("%%"), QStringLiteral("%")));
    fx.signInAsAlice();
    const QString members = fx.count(QStringLiteral("public.users where group_id = '%1' and deleted_at is null").arg(kSatoFamily));
    const QString moods = fx.count(QStringLiteral("public.daily_moods where group_id = '%1'").arg(kSatoFamily));

    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    QTest::qWait(100);

    // One switch to the page: built, moods arrived (-1 if they were already held), painted.
    struct Switch {
        double built = -1;
        double arrived = -1;
        double painted = -1;
        double longestBlock = -1;
    };
    QList<double> repaints;
    int shownMoods = 0;
    const auto switchToPage = [&](ProviderContainer &container) {
        Switch out;
        PaintWatch watch;
        bench::BlockMeter blocks;
        QElapsedTimer timer;
        watch.timer = &timer;
        blocks.start();
        timer.start();
        auto *page = new DesktopMoodPage(container, &window);
        layout->addWidget(page);
        out.built = timer.nsecsElapsed() / 1e6;
        CalendarView *calendar = page->timeline()->calendar();
        MoodCalendarDataSource *source = page->timeline()->source();
        const bool held = source->moods().size() >= moods.toInt();
        watch.complete = [&] {
            return source->moods().size() >= moods.toInt() && source->members().size() >= 8 &&
                   calendar->appointments().size() >= moods.toInt();
        };
        calendar->installEventFilter(&watch);
        QString shown; // the error the page shows instead of the timeline
        while (watch.paintedAt < 0 && shown.isEmpty() && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            shown = bench::shownError(page);
            if (!held && out.arrived < 0 && source->moods().size() >= moods.toInt()) out.arrived = timer.nsecsElapsed() / 1e6;
        }
        out.painted = watch.paintedAt;
        if (watch.paintedAt < 0) {
            bench::fail(shown.isEmpty()
                            ? QStringLiteral("the timeline was not painted with every mood (%1 of %2 moods read, %3 "
                                             "members, %4 appointments)")
                                  .arg(source->moods().size())
                                  .arg(moods)
                                  .arg(source->members().size())
                                  .arg(calendar->appointments().size())
                            : QStringLiteral("the page shows an error: ") + shown);
        }
        out.longestBlock = blocks.stop();
        shownMoods = int(source->moods().size());
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer paint;
            paint.start();
            calendar->repaint();
            repaints.append(paint.nsecsElapsed() / 1e6);
        }
        delete page;
        // Let the refresh a page starts finish before the next switch.
        QTest::qWait(200);
        return out;
    };

    // First visits: each in a fresh state container, so neither the members nor the month are held
    // (the process-wide caches and the open connection to the backend stay, as in a running client).
    bench::answerErrorsIfAsked();
    bench::UserWaits waits("mood");
    QList<double> firstBuilt, firstArrived, firstPainted;
    for (int run = 0; run < kFirstVisits; ++run) {
        ProviderContainer container;
        const Switch s = switchToPage(container);
        if (s.painted < 0) return 1;
        if (run > 0) { // the process's first switch is reported on its own below
            waits.add(QStringLiteral("page switch, first visit (built to the timeline painted with every mood)"),
                      {s.painted, s.longestBlock});
        }
        firstBuilt.append(s.built);
        firstArrived.append(s.arrived);
        firstPainted.append(s.painted);
    }
    // Return visits: one container, the month already held.
    QList<double> returnPainted;
    {
        ProviderContainer container;
        if (switchToPage(container).painted < 0) return 1;
        for (int run = 0; run < kSwitches; ++run) {
            const Switch s = switchToPage(container);
            if (s.painted < 0) return 1;
            returnPainted.append(s.painted);
            waits.add(QStringLiteral("page switch, return visit (built to the timeline painted with every mood)"),
                      {s.painted, s.longestBlock});
        }
    }
    // The month's read alone, through the data source (request, answer, records), as the page asks.
    QList<double> reads;
    {
        ProviderContainer container;
        const auto source = container.read(moodDataSourceProvider);
        for (int run = 0; run < kFirstVisits; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QList<DailyMood> month = awaitTask(source->fetchMonthlyMoods(AppClock::now()));
            reads.append(timer.nsecsElapsed() / 1e6);
            if (month.size() != moods.toInt()) std::fprintf(stderr, "read %lld moods\n", qlonglong(month.size()));
        }
    }
    fx.restoreSeed();
    fx.sql(QStringLiteral("delete from public.users where id::text like '20000000-0000-4000-8000-00000000009%'"));

    // The process's very first switch also pays what a client pays once (the mood pictures drawn
    // from their SVGs, fonts, the first request's connection): reported on its own.
    const double processFirst = firstPainted.takeFirst();
    firstBuilt.removeFirst();
    firstArrived.removeFirst();
    std::printf("| members | moods in the month | moods shown | first visit: page built / moods arrived / timeline painted (median of %lld) | first visit painted: fastest / slowest | first visit after the process started | month read alone, data source (median) | return visit painted (median of %d) | one repaint (median) |\n",
                qlonglong(firstPainted.size()), kSwitches);
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %s | %s | %d | %.1f / %.1f / %.1f ms | %.1f / %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.2f ms |\n",
                qPrintable(members), qPrintable(moods), shownMoods, median(firstBuilt), median(firstArrived),
                median(firstPainted), *std::min_element(firstPainted.cbegin(), firstPainted.cend()),
                *std::max_element(firstPainted.cbegin(), firstPainted.cend()), processFirst, median(reads),
                median(returnPainted), median(repaints));
    waits.print();
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
