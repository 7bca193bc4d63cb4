/*
 * Reads and writes event alerts, and writes the rows that tie a user to an event. Both classes
 * leave JSON, text, equality and hashing to a table of fields, so these cover the same list of
 * members. Only EventAlert can be read back.
 */
#include "model/core/calendar/event_alert.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using EventAlertFields = EventAlert::Fields;
using U = EventUser::Fields;
using record::Read;

// Read modes combine as flags: alertTime must be present and is also read with anyNumber. The
// three record times are nullable, so an alert without them is still accepted.
const auto kEventAlertFields = record::describe<EventAlertFields>(
    "EventAlert",
    record::field("id", &EventAlertFields::id, "id", Read::required),
    record::field("eventId", &EventAlertFields::eventId, "event_id", Read::required),
    record::field("alertTime", &EventAlertFields::alertTime, "alert_time", Read::required | Read::anyNumber),
    record::field("createdAt", &EventAlertFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &EventAlertFields::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &EventAlertFields::deletedAt, "deleted_at", Read::nullable));

// Entries made with written carry no read mode, as EventUser has no fromJson.
const auto kUserFields = record::describe<U>("EventUser", record::written("eventId", &U::eventId, "event_id"),
                                             record::written("userId", &U::userId, "user_id"));

} // namespace

EventAlert::EventAlert(Fields fields) : _f(std::move(fields)) {}
EventAlert EventAlert::fromJson(const QJsonObject &json) { return EventAlert(kEventAlertFields.readNamed(json)); }
OrderedJsonObject EventAlert::toJson() const { return kEventAlertFields.toJson(_f); }
QString EventAlert::toString() const { return kEventAlertFields.toString(_f); }
bool EventAlert::operator==(const EventAlert &other) const { return kEventAlertFields.equal(_f, other._f); }
// Must go on using the table operator== uses, or equal alerts could get different hashes.
size_t qHash(const EventAlert &alert, size_t seed) { return kEventAlertFields.hash(alert.fields(), seed); }

EventUser::EventUser(Fields fields) : _f(std::move(fields)) {}
OrderedJsonObject EventUser::toJson() const { return kUserFields.toJson(_f); }
QString EventUser::toString() const { return kUserFields.toString(_f); }
bool EventUser::operator==(const EventUser &other) const { return kUserFields.equal(_f, other._f); }
size_t qHash(const EventUser &user, size_t seed) { return kUserFields.hash(user.fields(), seed); }

} // namespace kivelo
