/*
 * Reads events from JSON and builds the body for writing one. A table of fields per class drives
 * JSON, text, equality and hashing, and for Event the reading too. Event::fromJson does no
 * local-time conversion of its own: withLocalTimes is a separate step that yields a new Event.
 * CreateEvent goes the other way and turns its times to UTC only while writing.
 */
#include "model/core/calendar/event.h"

#include "foundation/core/local_time_batch.h"
#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using EventFields = Event::Fields;
using C = CreateEvent::Fields;
using record::Read;

// The three list readers differ only in the element's fromJson, so what counts as a valid alert,
// user or note is decided by that type.
QList<EventAlert> readAlerts(const JsonReader &r, const QString &key) { return r.list(key, &EventAlert::fromJson); }
QList<User> readUsers(const JsonReader &r, const QString &key) { return r.list(key, &User::fromJson); }
QList<EventNote> readNotes(const JsonReader &r, const QString &key) { return r.list(key, &EventNote::fromJson); }
EventRecurrence readRule(const JsonReader &r, const QString &key) {
    try {
        return EventRecurrence::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        // Rethrown with the key of the enclosing object, so that the error tells where in the
        // event the rule sits and not only which part of the rule failed. Other kinds of exception
        // pass through unchanged.
        throw e.nestedIn(key);
    }
}

// The read mode follows the member's type: plain texts and times are required, std::optional
// members are nullable, and flags and lists are orDefault. Keep the two in step when adding a
// field. The lists and the recurrence rule also name a reader from above, as their elements are
// records themselves.
const auto kEventFields = record::describe<EventFields>(
    "Event",
    record::field("id", &EventFields::id, "id", Read::required),
    record::field("title", &EventFields::title, "title", Read::required),
    record::field("description", &EventFields::description, "description", Read::nullable),
    record::field("startDatetime", &EventFields::startDatetime, "start_datetime", Read::required),
    record::field("endDatetime", &EventFields::endDatetime, "end_datetime", Read::nullable),
    record::field("allDay", &EventFields::allDay, "all_day", Read::orDefault),
    record::field("color", &EventFields::color, "color", Read::required),
    record::field("createdAt", &EventFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &EventFields::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &EventFields::deletedAt, "deleted_at", Read::nullable),
    record::field("groupId", &EventFields::groupId, "group_id", Read::required),
    record::field("createdUserId", &EventFields::createdUserId, "created_user_id", Read::required),
    record::field("isPrivate", &EventFields::isPrivate, "is_private", Read::orDefault),
    record::field("eventAlerts", &EventFields::eventAlerts, "event_alerts", Read::orDefault, readAlerts),
    record::field("joinedUsers", &EventFields::joinedUsers, "joined_users", Read::orDefault, readUsers),
    record::field("notes", &EventFields::notes, "notes", Read::orDefault, readNotes),
    record::field("isRecurringEvent", &EventFields::isRecurringEvent, "is_recurring_event", Read::orDefault),
    record::field("recurrenceInfo", &EventFields::recurrenceInfo, "recurrence_info", Read::nullable, readRule),
    record::field("location", &EventFields::location, "location", Read::nullable),
    record::field("isHoliday", &EventFields::isHoliday, "is_holiday", Read::orDefault),
    record::field("isOriginalOccurrence", &EventFields::isOriginalOccurrence, "is_original_occurrence", Read::orDefault),
    record::field("externalEventId", &EventFields::externalEventId, "external_event_id", Read::nullable),
    record::field("externalCalendarId", &EventFields::externalCalendarId, "external_calendar_id", Read::nullable));

// The order here is the order of the keys written. Alerts, joined users, notes and recurrence have
// no entry, so setting them takes something other than this body.
const auto kCreateFields = record::describe<C>(
    "CreateEvent",
    record::written("id", &C::id, "id"),
    record::written("title", &C::title, "title"),
    record::written("description", &C::description, "description"),
    record::written("startDatetime", &C::startDatetime, "start_datetime"),
    record::written("endDatetime", &C::endDatetime, "end_datetime"),
    record::written("allDay", &C::allDay, "all_day"),
    record::written("color", &C::color, "color"),
    record::written("createdAt", &C::createdAt, "created_at"),
    record::written("updatedAt", &C::updatedAt, "updated_at"),
    record::written("groupId", &C::groupId, "group_id"),
    record::written("createdUserId", &C::createdUserId, "created_user_id"),
    record::written("isPrivate", &C::isPrivate, "is_private"),
    record::written("location", &C::location, "location"));

} // namespace

QString toString(RecurrenceDeleteMode mode) {
    switch (mode) {
    case RecurrenceDeleteMode::thisEventOnly: return QStringLiteral("RecurrenceDeleteMode.thisEventOnly");
    case RecurrenceDeleteMode::thisAndFutureEvents: return QStringLiteral("RecurrenceDeleteMode.thisAndFutureEvents");
    case RecurrenceDeleteMode::allEvents: return QStringLiteral("RecurrenceDeleteMode.allEvents");
    }
    // Reached only when the mode holds a value outside the enumerators. The switch has no default,
    // which lets a compiler warn when a new mode is not handled.
    return QStringLiteral("RecurrenceDeleteMode.allEvents");
}

Event::Event(Fields fields) : _f(std::move(fields)) {}
Event Event::fromJson(const QJsonObject &json) { return Event(kEventFields.readNamed(json)); }
// Hands the times over as they are held, with no step to UTC as in CreateEvent::toJson.
OrderedJsonObject Event::toJson() const { return kEventFields.toJson(_f); }
QString Event::toString() const { return kEventFields.toString(_f); }
bool Event::operator==(const Event &other) const { return kEventFields.equal(_f, other._f); }
// Hashes through the table that operator== compares with; with a different choice of fields, equal
// events could hash apart and be missed in a QHash.
size_t qHash(const Event &event, size_t seed) { return kEventFields.hash(event.fields(), seed); }

Event Event::withLocalTimes() const {
    LocalTimeBatch batch;
    // The other overload empties the event it is called on, so it gets a temporary copy and this
    // event stays as it was.
    return Event(*this).withLocalTimes(batch);
}

Event Event::withLocalTimes(LocalTimeBatch &batch) && {
    // The fields are moved out, so the event this was called on must not be read afterwards;
    // callers with a named event have to write std::move.
    Fields f = std::move(_f);
    // Five times at most are converted. Whatever the alerts, users, notes and recurrence rule
    // contain stays untouched.
    f.startDatetime = batch.toLocal(f.startDatetime);
    // An event without an end keeps none; reading the empty optional would be undefined.
    if (f.endDatetime) f.endDatetime = batch.toLocal(*f.endDatetime);
    f.createdAt = batch.toLocal(f.createdAt);
    f.updatedAt = batch.toLocal(f.updatedAt);
    if (f.deletedAt) f.deletedAt = batch.toLocal(*f.deletedAt);
    return Event(std::move(f));
}

CreateEvent::CreateEvent(Fields fields) : _f(std::move(fields)) {}
OrderedJsonObject CreateEvent::toJson() const {
    // Works on a copy, so fields(), toString and equality still see the times as given. A start of
    // 09:00 at +09:00 is written as 00:00 UTC of the same day.
    Fields utc = _f;
    utc.startDatetime = utc.startDatetime.toUtc();
    utc.endDatetime = utc.endDatetime.toUtc();
    utc.createdAt = utc.createdAt.toUtc();
    utc.updatedAt = utc.updatedAt.toUtc();
    return kCreateFields.toJson(utc);
}
QString CreateEvent::toString() const { return kCreateFields.toString(_f); }
bool CreateEvent::operator==(const CreateEvent &other) const { return kCreateFields.equal(_f, other._f); }
size_t qHash(const CreateEvent &event, size_t seed) { return kCreateFields.hash(event.fields(), seed); }

} // namespace kivelo
