/*
 * Hands calendar reads and deletions to the data source and returns its tasks as they are.
 */
#include "repository/calendar_repository.h"

namespace kivelo {

CalendarRepository::CalendarRepository(std::shared_ptr<CalendarDataSource> dataSource)
    : _dataSource(std::move(dataSource)) {}

// An optional result lets the caller tell a missing event from a failed call.
QCoro::Task<std::optional<Event>> CalendarRepository::getEvent(QString eventId, Timestamp selectedDate) {
    return _dataSource->fetchEvent(std::move(eventId), selectedDate);
}

QCoro::Task<QList<Event>> CalendarRepository::getEvents(Timestamp start, Timestamp end) {
    return _dataSource->fetchCalendarEvents(start, end);
}

// The recurrence details, the mode and the occurrence start go on together; no combination of them
// is checked or corrected here, so the caller must pass a consistent set.
QCoro::Task<void> CalendarRepository::deleteEvent(QString eventId, std::optional<EventRecurrence> recurrenceInfo,
                                                  bool isOriginalOccurrence, std::optional<RecurrenceDeleteMode> mode,
                                                  Timestamp occurrenceStart) {
    return _dataSource->deleteEvent(std::move(eventId), std::move(recurrenceInfo), isOriginalOccurrence, mode,
                                    occurrenceStart);
}

} // namespace kivelo
