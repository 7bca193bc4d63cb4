/*
 * Builds the values behind the calendar's providers: the appointment source, the selected day's
 * sorted events, and the lists fetched for upcoming events, members and colours. The appointment
 * source reaches the page's filters and holidays through hooks, and its changed signal makes the
 * day list be worked out again.
 */
#include "state/calendar/calendar_state.h"
#include "foundation/core/app_clock.h"

#include <algorithm>

namespace kivelo {

namespace {

QCoro::Task<QList<Event>> holidayEventsOf(DesktopCalendarPageNotifier *page, Timestamp start, Timestamp end) {
    // The page may be destroyed while the holidays are being fetched; the guard is checked before
    // the page is used again, and an empty list is returned if it has gone.
    ObjectGuard guard(page);
    const QList<Holiday> holidays = co_await page->fetchHolidays(start, end);
    QList<Event> events;
    if (!guard) co_return events;
    for (const auto &holiday : holidays) events.append(page->convertHolidayToEvent(holiday));
    co_return events;
}

} // namespace

std::shared_ptr<DesktopAppointmentDataSource> buildAppointmentDataSource(Ref &ref) {
    auto source = ref.watch(calendarDataSourceProvider);
    // The page notifier lives as long as the container; it is looked up at each use.
    ProviderContainer *container = &ref.container();
    // The hooks capture the container and not ref, which is only borrowed for this call. Filters
    // are read when a hook runs, so the source applies those in force at that moment.
    DesktopAppointmentDataSource::PageHooks hooks;
    hooks.hiddenColors = [container] { return container->read(desktopCalendarPageProvider).colorFilters; };
    hooks.hiddenMemberIds = [container] { return container->read(desktopCalendarPageProvider).userFilters; };
    hooks.holidayEvents = [container](Timestamp start, Timestamp end) {
        return holidayEventsOf(&container->notifier(desktopCalendarPageProvider), start, end);
    };
    // While this is false, a load asks for the holidays after the events instead of beside them.
    hooks.holidaysKnown = [container] { return container->notifier(desktopCalendarPageProvider).settingsLoaded(); };
    hooks.pageDisposed = [] { return false; };
    return std::make_shared<DesktopAppointmentDataSource>(source, std::move(hooks));
}

QList<Event> sortedForDayList(QList<Event> events) {
    // A timed event at 09:00, an all-day one and a timed one at 08:00 come out as all-day, 08:00,
    // 09:00. Equal events keep their incoming order.
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
        if (a.allDay() != b.allDay()) return a.allDay();
        return a.startDatetime() < b.startDatetime();
    });
    return events;
}

QList<Event> buildSelectedDateEvents(Ref &ref) {
    const Timestamp selected = ref.watch(selectedDateProvider);
    const auto source = ref.watch(appointmentDataSourceProvider);
    ProviderContainer *container = &ref.container();
    auto connection = std::make_shared<QMetaObject::Connection>(
        QObject::connect(source.get(), &DesktopAppointmentDataSource::changed, source.get(),
                         [container] { container->invalidate(selectedDateEventsProvider); }));
    // Ends this build's connection, since the source can outlive the build and would otherwise
    // gather one more with each.
    ref.onDispose([connection] { QObject::disconnect(*connection); });
    return sortedForDayList(source->getEventsForDate(selected.toLocal().date()));
}

QCoro::Task<QList<Event>> loadUpcomingEvents(Ref ref) {
    auto repository = ref.watch(calendarRepositoryProvider);
    const QDate today = AppClock::today();
    const Timestamp start = Timestamp::local(today.year(), today.month(), today.day());
    // The span is 7 × 86,400 seconds in microseconds, counted from midnight, so the hours of today
    // already past are included.
    co_return co_await repository->getEvents(start, start.addMicroseconds(604'800'000'000LL));
}

QCoro::Task<QList<User>> loadGroupMembers(Ref ref) {
    auto source = ref.watch(calendarDataSourceProvider);
    co_return co_await source->fetchGroupMembers();
}

QCoro::Task<QList<EventColor>> loadEventColors(Ref ref) {
    auto source = ref.watch(calendarDataSourceProvider);
    co_return co_await source->fetchEventColors();
}

} // namespace kivelo
