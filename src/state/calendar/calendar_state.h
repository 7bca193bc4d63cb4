#pragma once

#include "data/calendar_data_source.h"
#include "reactive/reactive.h"
#include "repository/calendar_repository.h"
#include "state/calendar/desktop_appointment_data_source.h"
#include "state/calendar/desktop_calendar_page_notifier.h"

#include <QDate>
#include <QList>

#include <memory>

namespace kivelo {

// The calendar view's appointment source: one for the life of the container, reading the page's
// filters and holiday countries when it needs them.
std::shared_ptr<DesktopAppointmentDataSource> buildAppointmentDataSource(Ref &ref);
inline const Provider<std::shared_ptr<DesktopAppointmentDataSource>> appointmentDataSourceProvider{
    &buildAppointmentDataSource, {.keepAlive = true, .name = QStringLiteral("appointmentDataSourceProvider")}};

// The selected day and the month on show; both start at today.
inline const StateProvider<Timestamp> selectedDateProvider{[](Ref &) { return Timestamp::now(); },
                                                           {.keepAlive = true, .name = QStringLiteral("selectedDateProvider")}};
inline const StateProvider<Timestamp> displayedMonthProvider{
    [](Ref &) { return Timestamp::now(); }, {.keepAlive = true, .name = QStringLiteral("displayedMonthProvider")}};

// The selected day's shown events, all-day ones first, then by start. Follows every change of
// the shown list (a load, a filter, a deletion), not only a change of the day.
QList<Event> buildSelectedDateEvents(Ref &ref);
inline const Provider<QList<Event>> selectedDateEventsProvider{
    &buildSelectedDateEvents, {.keepAlive = true, .name = QStringLiteral("selectedDateEventsProvider")}};
// The day-list order on its own.
QList<Event> sortedForDayList(QList<Event> events);

// The next seven days from today's midnight (the dashboard).
QCoro::Task<QList<Event>> loadUpcomingEvents(Ref ref);
inline const FutureProvider<QList<Event>> upcomingEventsProvider{&loadUpcomingEvents,
                                                                {.name = QStringLiteral("upcomingEventsProvider")}};

QCoro::Task<QList<User>> loadGroupMembers(Ref ref);
inline const FutureProvider<QList<User>> groupMembersProvider{&loadGroupMembers,
                                                             {.name = QStringLiteral("groupMembersProvider")}};

QCoro::Task<QList<EventColor>> loadEventColors(Ref ref);
inline const FutureProvider<QList<EventColor>> eventColorsProvider{&loadEventColors,
                                                                  {.name = QStringLiteral("eventColorsProvider")}};

} // namespace kivelo
