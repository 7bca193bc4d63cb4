/*
 * Offers calendar calls over a shared data source, and a provider that builds the repository from
 * the watched source. The provider is kept alive.
 */
#pragma once

#include "data/calendar_data_source.h"
#include "reactive/provider.h"

#include <memory>

namespace kivelo {

// The three calendar calls of the page and the upcoming-events value, forwarded unchanged.
class CalendarRepository {
public:
    // Must not be null: the calls use the pointer unchecked.
    explicit CalendarRepository(std::shared_ptr<CalendarDataSource> dataSource);

    QCoro::Task<std::optional<Event>> getEvent(QString eventId, Timestamp selectedDate);
    QCoro::Task<QList<Event>> getEvents(Timestamp start, Timestamp end);
    QCoro::Task<void> deleteEvent(QString eventId, std::optional<EventRecurrence> recurrenceInfo,
                                  bool isOriginalOccurrence, std::optional<RecurrenceDeleteMode> mode,
                                  Timestamp occurrenceStart);

    const std::shared_ptr<CalendarDataSource> &dataSource() const { return _dataSource; }

private:
    std::shared_ptr<CalendarDataSource> _dataSource;
};

// A shared_ptr compares by address, so a rebuild, which makes a new object, counts as a change to
// listeners even if the data source is the same.
inline const Provider<std::shared_ptr<CalendarRepository>> calendarRepositoryProvider{
    [](Ref &ref) { return std::make_shared<CalendarRepository>(ref.watch(calendarDataSourceProvider)); },
    {.keepAlive = true, .name = QStringLiteral("calendarRepositoryProvider")}};

} // namespace kivelo
