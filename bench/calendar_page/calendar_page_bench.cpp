// The calendar page with the demo month: the time from switching to the page (building it) until
// the calendar is painted with the month's events, first with nothing loaded (the backend answers
// on the way) and again with the container's data source already holding the month, as when the
// user comes back to the page; then month navigation once the months are loaded: each step from
// the button's action until the new month is painted. Besides the demo events the household has
// 2,000 one-off and 300 repeating events over the year around this month (both times
// KIVELO_BENCH_SCALE), and each step is also timed as the member waits for it: from the input until
// the month with all its events is painted, with the longest block of the window meanwhile.

#include "../common/bench_support.h"
#include "calendar_page/calendar_page_fixture.h"
#include "common/page_window.h"
#include "state/calendar/calendar_state.h"
#include "ui/page/desktop_calendar_page.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/calendar/calendar_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::calendar_page;

namespace {

bool holdsDemoMonth(CalendarView *view) {
    return std::any_of(view->appointments().begin(), view->appointments().end(),
                       [](const CalendarAppointment &a) { return a.id == kDentist; });
}

struct Switch {
    double built = -1;  // page built, shown and painted once
    double month = -1;  // painted with the demo month's events
    double loaded = -1; // the range's reload from the backend finished
    bench::UserWait::Figures settled; // built to painted with the whole month loaded
};

// One-off events every 4.38 hours over the year around this month and repeating ones of several
// kinds starting before it, by Alice, a third of them with her as a member: both times the scale.
// The household's calendar bounds (repeating events, events starting on one day) are off for the
// fill: at a large scale the benchmark reads far beyond what one household may store.
QString fillSql() {
    return QStringLiteral(R"SQL(
delete from public.events where title like 'Bench %';
set session_replication_role = replica;
insert into public.events (id, title, start_datetime, end_datetime, all_day, color, group_id, created_user_id)
select ('7e000000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, 'Bench event ' || n,
       date_trunc('month', now()) - interval '6 months' + (n * 4.38 / %3) * interval '1 hour',
       date_trunc('month', now()) - interval '6 months' + (n * 4.38 / %3 + 1) * interval '1 hour', n % 10 = 0,
       '8BC34A', '%1', '%2'
from generate_series(1, 2000 * %3) n;
insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id)
select ('7e100000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, 'Bench series ' || n,
       date_trunc('month', now()) - interval '1 year' + ((n - 1) % 300 + 1) * interval '1 day' + interval '8 hours',
       date_trunc('month', now()) - interval '1 year' + ((n - 1) % 300 + 1) * interval '1 day' + interval '9 hours',
       '00aad6', '%1', '%2'
from generate_series(1, 300 * %3) n;
insert into public.event_recurrences (event_id, recurrence_type, interval_count, monthly_by_day, weekly_days)
select ('7e100000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid,
       case when k <= 150 then 'weekly' else 'monthly' end, 1, false,
       case when k <= 150 then array[k % 7, (k + 3) % 7] end
from generate_series(1, 300 * %3) n, lateral (select (n - 1) % 300 + 1 as k) kind;
insert into public.event_users (event_id, user_id)
select id, '%2' from public.events where title like 'Bench %' and (substring(title from '\d+$')::int) % 3 = 0;
analyze;
)SQL")
        .arg(kSatoGroup, kAliceMember)
        .arg(bench::benchScale());
}

// The stand-in's connections read the filled month a few times, four at once, before the clock. A
// hosted backend's connections have read months of these functions countless times; a stand-in's,
// just after the benchmark's bulk insert and vacuum, plan and size their first reads of the new rows
// (each connection's first reads of the month took 70-130 ms, later ones 30-50 ms), which is no wait
// of a member's. The client's own side stays as cold as it was: its first switch still reads first.
void primeStandInConnections(CalendarPageFixture &fx) {
    const QByteArray body = fx.sql(QStringLiteral(
        "select json_build_object('input_group_id', '%1', 'input_user_id', '%2', 'input_timezone_offset', 9,"
        " 'input_start_date', date_trunc('month', now()) - interval '7 days',"
        " 'input_end_date', date_trunc('month', now()) + interval '42 days');").arg(kSatoGroup, kAliceMember)).toUtf8();
    const QString token = fx.backend->accessToken(QStringLiteral("alice@kivelo.test"));
    QNetworkRequest request(QUrl(fx.backend->env().url + QStringLiteral("/rest/v1/rpc/get_recurring_events_v5")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", fx.backend->env().anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkAccessManager network;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int i = 0; i < 4; ++i) replies.emplace_back(network.post(request, body));
        (void)QTest::qWaitFor(
            [&] { return std::all_of(replies.begin(), replies.end(), [](const auto &r) { return r->isFinished(); }); },
            60000);
    }
}

// From building the page: its first paint, its paint with the demo month, the end of its load.
Switch switchToPage(ProviderContainer &container, std::unique_ptr<QWidget> &window) {
    Switch out;
    // Shown and painted before the clock, as the client's window is before any page switch.
    window = shownPageWindow(QSize(1280, 800));
    bench::UserWait wait(window.get());
    QElapsedTimer timer;
    timer.start();
    auto *page = test::switchToPage<DesktopCalendarPage>(*window, container);
    page->calendarView()->repaint();
    out.built = timer.nsecsElapsed() / 1e6;
    double monthAt = -1;
    double loadedAt = -1;
    out.settled = bench::settleOrFail(
        wait, page,
        [&] {
            if (monthAt < 0 && holdsDemoMonth(page->calendarView())) monthAt = timer.nsecsElapsed() / 1e6;
            if (loadedAt < 0 && monthAt >= 0 && !page->calendarView()->isLoading()) loadedAt = timer.nsecsElapsed() / 1e6;
            return loadedAt >= 0;
        },
        60000);
    out.month = monthAt;
    out.loaded = loadedAt;
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::payFirstFont();
    QString error;
    CalendarPageFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.restoreSeed();
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSatoGroup, kAliceMember);
    fx.sql(fillSql());
    // The month's read checks every row it expands; fresh from the insert, each row's transaction is
    // looked up on its first read and its page written again.
    bench::vacuumUntilAllVisible(fx, {QStringLiteral("public.events"), QStringLiteral("public.event_recurrences"),
                                      QStringLiteral("public.event_users")});
    primeStandInConnections(fx);
    bench::answerErrorsIfAsked();
    bench::UserWaits waits("calendar page");

    std::vector<Switch> cold;
    std::vector<Switch> warm;
    for (int run = 0; run < 5; ++run) {
        ProviderContainer container;
        // Settings read first, as they are by the time anyone opens the page.
        container.read(desktopCalendarPageProvider);
        (void)QTest::qWaitFor([&] { return container.notifier(desktopCalendarPageProvider).settingsLoaded(); }, 5000);
        std::unique_ptr<QWidget> window;
        cold.push_back(switchToPage(container, window));
        if (!waits.add(QStringLiteral("page switch, nothing loaded (built to the month painted with all its events)"),
                       cold.back().settled)) {
            return 1;
        }
        window.reset();
        for (int again = 0; again < 3; ++again) {
            warm.push_back(switchToPage(container, window));
            if (!waits.add(QStringLiteral("page switch, month held (built to the month painted with all its events)"),
                           warm.back().settled)) {
                return 1;
            }
            window.reset();
        }
    }

    ProviderContainer container;
    std::unique_ptr<QWidget> window;
    (void)switchToPage(container, window);
    auto *page = window->findChild<DesktopCalendarPage *>();
    // Load the months around once (four ahead, four back).
    for (int i = 0; i < 4; ++i) {
        page->showNextMonth();
        (void)QTest::qWaitFor([&] { return !page->calendarView()->isLoading(); }, 60000);
    }
    for (int i = 0; i < 8; ++i) {
        page->showPreviousMonth();
        (void)QTest::qWaitFor([&] { return !page->calendarView()->isLoading(); }, 60000);
    }
    std::vector<double> steps;
    for (int i = 0; i < 16; ++i) {
        bench::UserWait wait(page->calendarView());
        QElapsedTimer timer;
        timer.start();
        if (i < 8) {
            page->showNextMonth();
        } else {
            page->showPreviousMonth();
        }
        page->calendarView()->repaint();
        steps.push_back(timer.nsecsElapsed() / 1e6);
        // The reload of the range the step asked for: outside the step's own figure, inside what
        // the member waits for.
        if (!waits.add(QStringLiteral("month step, months loaded before (click to the month painted after its reload)"),
                       bench::settleOrFail(wait, page, [&] { return !page->calendarView()->isLoading(); }, 60000))) {
            return 1;
        }
    }

    auto row = [](const char *what, const std::vector<Switch> &runs, double Switch::*field) {
        std::vector<double> v;
        for (const Switch &r : runs) v.push_back(r.*field);
        std::printf("| %s | %.1f ms | %.1f ms |\n", what, median(v), *std::max_element(v.begin(), v.end()));
    };
    std::printf("| | median | slowest |\n|---|---|---|\n");
    row("page switch, nothing loaded (5 runs): page painted", cold, &Switch::built);
    row("page switch, nothing loaded: demo month painted", cold, &Switch::month);
    row("page switch, nothing loaded: range load finished", cold, &Switch::loaded);
    row("page switch, month held (15 runs): page painted", warm, &Switch::built);
    row("page switch, month held: demo month painted", warm, &Switch::month);
    row("page switch, month held: range reload finished", warm, &Switch::loaded);
    std::printf("| month step, months loaded (16 steps) | %.2f ms | %.2f ms |\n", median(steps),
                *std::max_element(steps.begin(), steps.end()));
    waits.print();
    fx.sql(QStringLiteral("delete from public.events where title like 'Bench %';"));
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
