#pragma once

#include "data/preferences_service.h"
#include "model/core/account/user.h"
#include "model/core/calendar/event.h"
#include "model/core/calendar/event_alert.h"
#include "model/core/calendar/event_color.h"
#include "model/core/calendar/event_recurrence.h"
#include "model/core/calendar/holiday.h"
#include "reactive/provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class SupabaseClient;

// The calendar's only access to the backend: the group's events expanded into occurrences (a
// database function, with a plain read of the stored rows when it fails), one occurrence with all
// its details, public holidays, an event's alerts and rule, the group's colour labels and members;
// event writes with their members, alerts and rule; deleting a whole event or part of a series;
// label writes. Group-scoped calls read the current group (and member) id from the preferences when
// they run. Instants go out as UTC ("…000Z"); events come back in local time.
class CalendarDataSource {
public:
    explicit CalendarDataSource(PreferencesService preferences = {}, SupabaseClient *client = nullptr);

    // The occurrences of the group's events overlapping [start, end], by start. Without a group,
    // none (no request). When the expanding function fails, the stored rows of the range (no
    // repetitions); a failure of that read is thrown.
    QCoro::Task<QList<Event>> fetchCalendarEvents(Timestamp start, Timestamp end);
    // One event on the day of `selectedDate` (a repeating event's occurrence of that day) with its
    // members, alerts, rule and notes; none when the backend has none. When the function fails, the
    // stored row; none when that fails too.
    QCoro::Task<std::optional<Event>> fetchEvent(QString eventId, Timestamp selectedDate);
    // The stored row itself (for a series: its first occurrence); none when it is not readable.
    QCoro::Task<std::optional<Event>> fetchStoredEvent(QString eventId);

    // Holidays of the countries (two-letter codes) that start and end within [start, end]. A
    // failure is thrown.
    QCoro::Task<QList<Holiday>> fetchHolidays(Timestamp start, Timestamp end, QStringList countryCodes);
    // The event's rule, read leniently (an unknown type is daily); none on any failure.
    QCoro::Task<std::optional<EventRecurrence>> fetchEventRecurrence(QString eventId);
    // The event's live alerts; empty on any failure.
    QCoro::Task<QList<EventAlert>> fetchEventAlerts(QString eventId);
    // The group's live labels by position; empty without a group or on any failure.
    QCoro::Task<QList<EventColor>> fetchEventColors();
    // The group's live label of that colour, whatever the case and "#" of either side; none without
    // a group, for no or several matches, or on any failure.
    QCoro::Task<std::optional<EventColor>> fetchEventColorByColorCode(QString colorCode);
    // The group's live members, oldest first, each with its preset avatar; empty without a group or
    // on any failure.
    QCoro::Task<QList<User>> fetchGroupMembers();

    // Stores the event row, then its members, alerts and rule. A failure is thrown; the event row
    // stays, and sending the same values again completes the create.
    QCoro::Task<void> createFullEvent(CreateEvent event, QList<EventAlert> alerts, QList<EventUser> users,
                                      std::optional<EventRecurrence> recurrence);
    // Updates the event row (its creator and creation time stay) and makes its members, alerts and
    // rule exactly the given ones. New rows are stored before the old ones are removed, so a failure
    // part-way leaves the old ones in place rather than none. A failure (also: the row was not
    // there to update) is thrown.
    QCoro::Task<void> updateFullEvent(CreateEvent event, QList<EventAlert> alerts, QList<EventUser> users,
                                      std::optional<EventRecurrence> recurrence);
    // Deletes a whole event, or for a repeating event with a mode: only the occurrence starting at
    // `occurrenceStart` (a skipped occurrence), or that occurrence and all later ones (the rule
    // ends the day before). A missing rule is looked up before a scoped delete, so the mode is never
    // silently widened to the whole series. A failure is thrown.
    QCoro::Task<void> deleteEvent(QString eventId, std::optional<EventRecurrence> recurrenceInfo,
                                  bool isOriginalOccurrence, std::optional<RecurrenceDeleteMode> mode,
                                  Timestamp occurrenceStart);

    // The stored label; none on any failure.
    QCoro::Task<std::optional<EventColor>> createEventColor(EventColor eventColor);
    // True when the label was there and was saved.
    QCoro::Task<bool> updateEventColor(EventColor eventColor);
    QCoro::Task<bool> deleteEventColor(QString id);
    // Gives the labels the positions 0, 1, ... in list order, one request at a time. False at the
    // first failure (the earlier positions stay saved); true for an empty list.
    QCoro::Task<bool> updateEventColorSortOrder(QStringList ids);

    // The expanding function's answer as events in local time; a failure names the row and key,
    // e.g. "[3].color … (reading Event)".
    static QList<Event> eventsFromRpcRows(const QJsonArray &rows);
    // The same from the answer's body as it came. A row that repeats the last row read of its
    // event apart from its times (the occurrences of a series) is not parsed: it takes that row's
    // fields with its own times. Every other row is parsed and read as above; a body that is not
    // an array of rows is read whole as above (and fails as there).
    static QList<Event> eventsFromRpcBody(const QByteArray &body);
    // A row of the plain events read (members under joined_users[].user, notes under
    // notes[].note, alerts and rules as lists) in the shape the Event reader takes.
    static QJsonObject eventRowFromTable(const QJsonObject &row);
    // The rule row written with an event. Its end goes out as the picker gives it: the household's
    // midnight of the last day, local and without offset. Read in any session zone from 15 hours
    // west of UTC to the household's own, that text names an instant on the same household day,
    // which is the day the backend reckons the series' end by.
    static QJsonObject recurrenceRow(const EventRecurrence &rule);

private:
    static QCoro::Task<QList<Event>> runFetchEvents(CalendarDataSource self, Timestamp start, Timestamp end);
    static QCoro::Task<QList<Event>> runFetchStoredEvents(CalendarDataSource self, QString groupId, Timestamp start,
                                                          Timestamp end);
    static QCoro::Task<std::optional<Event>> runFetchEvent(CalendarDataSource self, QString eventId,
                                                           Timestamp selectedDate);
    static QCoro::Task<std::optional<Event>> runFetchStoredEvent(CalendarDataSource self, QString eventId);
    static QCoro::Task<QList<Holiday>> runFetchHolidays(CalendarDataSource self, Timestamp start, Timestamp end,
                                                        QStringList countryCodes);
    static QCoro::Task<std::optional<EventRecurrence>> runFetchRule(CalendarDataSource self, QString eventId);
    static QCoro::Task<QList<EventAlert>> runFetchAlerts(CalendarDataSource self, QString eventId);
    static QCoro::Task<QList<EventColor>> runFetchColors(CalendarDataSource self);
    static QCoro::Task<std::optional<EventColor>> runFetchColorByCode(CalendarDataSource self, QString colorCode);
    static QCoro::Task<QList<User>> runFetchMembers(CalendarDataSource self);
    static QCoro::Task<void> runCreate(CalendarDataSource self, CreateEvent event, QList<EventAlert> alerts,
                                       QList<EventUser> users, std::optional<EventRecurrence> recurrence);
    static QCoro::Task<void> runUpdate(CalendarDataSource self, CreateEvent event, QList<EventAlert> alerts,
                                       QList<EventUser> users, std::optional<EventRecurrence> recurrence);
    static QCoro::Task<void> runDelete(CalendarDataSource self, QString eventId,
                                       std::optional<EventRecurrence> recurrenceInfo, bool isOriginalOccurrence,
                                       std::optional<RecurrenceDeleteMode> mode, Timestamp occurrenceStart);
    static QCoro::Task<std::optional<EventColor>> runCreateColor(CalendarDataSource self, EventColor eventColor);
    static QCoro::Task<bool> runUpdateColor(CalendarDataSource self, EventColor eventColor);
    static QCoro::Task<bool> runDeleteColor(CalendarDataSource self, QString id);
    static QCoro::Task<bool> runReorderColors(CalendarDataSource self, QStringList ids);
    static QCoro::Task<void> patchOne(CalendarDataSource self, QString table, QString id, QJsonObject patch);
    SupabaseClient *client() const;
    // The events read, in local time; the rows left out are logged.
    static QList<Event> inLocalTimes(QList<Event> events, const QStringList &problems);

    PreferencesService _preferences;
    SupabaseClient *_client;
};

// The data source of the running client (the process-wide backend client), kept.
inline const Provider<std::shared_ptr<CalendarDataSource>> calendarDataSourceProvider{
    [](Ref &ref) { return std::make_shared<CalendarDataSource>(ref.watch(preferencesServiceProvider), nullptr); },
    {.keepAlive = true, .name = QStringLiteral("calendarDataSourceProvider")}};

} // namespace kivelo
