#include "model/core/calendar/event_alert.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = EventAlert::Fields;
using U = EventUser::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "EventAlert",
    record::field("id", &F::id, "id", Read::required),
    record::field("eventId", &F::eventId, "event_id", Read::required),
    record::field("alertTime", &F::alertTime, "alert_time", Read::required | Read::anyNumber),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &F::deletedAt, "deleted_at", Read::nullable));

const auto kUserFields = record::describe<U>("EventUser", record::written("eventId", &U::eventId, "event_id"),
                                             record::written("userId", &U::userId, "user_id"));

} // namespace

EventAlert::EventAlert(Fields fields) : _f(std::move(fields)) {}
EventAlert EventAlert::fromJson(const QJsonObject &json) { return EventAlert(kFields.readNamed(json)); }
OrderedJsonObject EventAlert::toJson() const { return kFields.toJson(_f); }
QString EventAlert::toString() const { return kFields.toString(_f); }
bool EventAlert::operator==(const EventAlert &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const EventAlert &alert, size_t seed) { return kFields.hash(alert.fields(), seed); }

EventUser::EventUser(Fields fields) : _f(std::move(fields)) {}
OrderedJsonObject EventUser::toJson() const { return kUserFields.toJson(_f); }
QString EventUser::toString() const { return kUserFields.toString(_f); }
bool EventUser::operator==(const EventUser &other) const { return kUserFields.equal(_f, other._f); }
size_t qHash(const EventUser &user, size_t seed) { return kUserFields.hash(user.fields(), seed); }

} // namespace kivelo
