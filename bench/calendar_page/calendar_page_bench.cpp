// The calendar page with the demo month: the time from switching to the page (building it) until
// the calendar is painted with the month's events, first with nothing loaded (the backend answers
// on the way) and again with the container's data source already holding the month, as when the
// user comes back to the page; then month navigation once the months are loaded: each step from
// the button's action until the new month is painted.

#include "calendar_page/calendar_page_fixture.h"
#include "design_system/app_style.h"
#include "state/calendar/calendar_state.h"
#include "ui/page/desktop_calendar_page.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/calendar/calendar_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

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
};

// From building the page: its first paint, its paint with the demo month, the end of its load.
Switch switchToPage(ProviderContainer &container, std::unique_ptr<QWidget> &window) {
    Switch out;
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QElapsedTimer timer;
    timer.start();
    auto *page = new DesktopCalendarPage(container, window.get());
    layout->addWidget(page);
    window->show();
    page->calendarView()->repaint();
    out.built = timer.nsecsElapsed() / 1e6;
    if (!QTest::qWaitFor([&] { return holdsDemoMonth(page->calendarView()); }, 10000)) return out;
    page->calendarView()->repaint();
    out.month = timer.nsecsElapsed() / 1e6;
    if (!QTest::qWaitFor([&] { return !page->calendarView()->isLoading(); }, 10000)) return out;
    out.loaded = timer.nsecsElapsed() / 1e6;
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    AppStyle::install();
    QString error;
    CalendarPageFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.restoreSeed();
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSatoGroup, kAliceMember);

    std::vector<Switch> cold;
    std::vector<Switch> warm;
    for (int run = 0; run < 5; ++run) {
        ProviderContainer container;
        // Settings read first, as they are by the time anyone opens the page.
        container.read(desktopCalendarPageProvider);
        (void)QTest::qWaitFor([&] { return container.notifier(desktopCalendarPageProvider).settingsLoaded(); }, 5000);
        std::unique_ptr<QWidget> window;
        cold.push_back(switchToPage(container, window));
        window.reset();
        for (int again = 0; again < 3; ++again) {
            warm.push_back(switchToPage(container, window));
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
        (void)QTest::qWaitFor([&] { return !page->calendarView()->isLoading(); }, 10000);
    }
    for (int i = 0; i < 8; ++i) {
        page->showPreviousMonth();
        (void)QTest::qWaitFor([&] { return !page->calendarView()->isLoading(); }, 10000);
    }
    std::vector<double> steps;
    for (int i = 0; i < 16; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (i < 8) {
            page->showNextMonth();
        } else {
            page->showPreviousMonth();
        }
        page->calendarView()->repaint();
        steps.push_back(timer.nsecsElapsed() / 1e6);
        // The reload of the range the step asked for, outside the measured step.
        (void)QTest::qWaitFor([&] { return !page->calendarView()->isLoading(); }, 10000);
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
    return 0;
}
