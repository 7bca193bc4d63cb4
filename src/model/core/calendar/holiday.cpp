/*
 * Turns holiday rows and the short form of event notes into value objects and back. Each of the
 * two classes has one field list, and its reading, writing, printing, equality and hash all go
 * through it. The classes share no state; they only follow the same pattern.
 */
#include "model/core/calendar/holiday.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using HolidayFields = Holiday::Fields;
using N = EventNote::Fields;
using record::Read;

// A bare date ("2025-03-20"), or a date-time as other backends send it.
Timestamp readDate(const JsonReader &r, const QString &key) { return r.timestamp(key); }

// Both dates are required and go through readDate, so the start and the end accept the same forms.
// A new member of Fields needs an entry here, or it is neither read nor written and two holidays
// that differ only in it compare as equal.
const auto kHolidayFields = record::describe<HolidayFields>(
    "Holiday",
    record::field("id", &HolidayFields::id, "id", Read::required),
    record::field("title", &HolidayFields::title, "title", Read::required),
    record::field("description", &HolidayFields::description, "description", Read::nullable),
    record::field("startDate", &HolidayFields::startDate, "start_date", Read::required, readDate),
    record::field("endDate", &HolidayFields::endDate, "end_date", Read::required, readDate),
    record::field("isAllDay", &HolidayFields::isAllDay, "is_all_day", Read::orDefault),
    record::field("language", &HolidayFields::language, "language", Read::required),
    record::field("country", &HolidayFields::country, "country", Read::required));

// Just the id and the title are described, so toJson gives back this short form and not a whole
// note row. A missing title is allowed, a missing id is not.
const auto kNoteFields = record::describe<N>("Note", record::field("id", &N::id, "id", Read::required),
                                             record::field("title", &N::title, "title", Read::nullable));

} // namespace

Holiday::Holiday(Fields fields) : _f(std::move(fields)) {}
Holiday Holiday::fromJson(const QJsonObject &json) { return Holiday(kHolidayFields.readNamed(json)); }
OrderedJsonObject Holiday::toJson() const { return kHolidayFields.toJson(_f); }
QString Holiday::toString() const { return kHolidayFields.toString(_f); }
bool Holiday::operator==(const Holiday &other) const { return kHolidayFields.equal(_f, other._f); }
size_t qHash(const Holiday &holiday, size_t seed) { return kHolidayFields.hash(holiday.fields(), seed); }

EventNote::EventNote(Fields fields) : _f(std::move(fields)) {}
EventNote EventNote::fromJson(const QJsonObject &json) { return EventNote(kNoteFields.readNamed(json)); }
OrderedJsonObject EventNote::toJson() const { return kNoteFields.toJson(_f); }
QString EventNote::toString() const { return kNoteFields.toString(_f); }
bool EventNote::operator==(const EventNote &other) const { return kNoteFields.equal(_f, other._f); }
size_t qHash(const EventNote &note, size_t seed) { return kNoteFields.hash(note.fields(), seed); }

} // namespace kivelo
