/*
 * Maps a chore schedule to and from its JSON row. One field table drives reading, writing, text,
 * equality and hashing, and local reader functions convert the array columns the table needs help
 * with. The embedded category and the assignees are read as records of their own and become part
 * of the schedule's value. Nothing here computes dates or advances the rotation; the values are
 * only carried.
 */
#include "model/core/chore/chore_schedule.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChoreScheduleFields = ChoreSchedule::Fields;
using record::Read;

// Whole numbers only: an element of another kind fails the read and names its place.
QList<int> readIntegers(const JsonReader &r, const QString &key) {
    // An empty array gives an empty list, as the loop then has nothing to check.
    const QJsonArray items = r.array(key);
    QList<int> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject holder;
        // JsonReader looks values up by key, so the element is wrapped in a one-key object. That
        // way array elements obey the same whole-number rule as ordinary fields.
        holder.insert(QStringLiteral("v"), items.at(i));
        try {
            out.append(JsonReader(holder).integer(QStringLiteral("v")));
        } catch (const RecordFormatException &e) {
            // Replaces the place in the error, which would otherwise name the helper key "v", and
            // keeps the problem text. For weekly_days holding [1, "x"], the element at i = 1 fails
            // and is reported as weekly_days[1].
            throw RecordFormatException(QStringLiteral("%1[%2]").arg(key).arg(i), e.problem());
        }
    }
    return out;
}

// Gives stringList the reader-and-key form that the table's reader argument takes.
QList<QString> readTexts(const JsonReader &r, const QString &key) { return r.stringList(key); }

// Read::nullable lines go with std::optional members; Read::required and Read::orDefault lines go
// with plain ones that have an initializer in Fields. The fields are read independently:
// weekly_days is read even when recurrence_type is monthly. An unknown recurrence_type becomes
// daily rather than failing, since readChoreRecurrenceType falls back to the first value.
const auto kChoreScheduleFields = record::describe<ChoreScheduleFields>(
    "ChoreSchedule",
    record::field("id", &ChoreScheduleFields::id, "id", Read::required),
    record::field("groupId", &ChoreScheduleFields::groupId, "group_id", Read::required),
    record::field("title", &ChoreScheduleFields::title, "title", Read::required),
    record::field("description", &ChoreScheduleFields::description, "description", Read::nullable),
    record::field("points", &ChoreScheduleFields::points, "points", Read::required),
    record::field("categoryId", &ChoreScheduleFields::categoryId, "category_id", Read::nullable),
    record::field("category", &ChoreScheduleFields::category, "category", Read::nullable, record::nested<ChoreCategory>),
    record::field("recurrenceType", &ChoreScheduleFields::recurrenceType, "recurrence_type", Read::orDefault, readChoreRecurrenceType),
    record::field("recurrenceInterval", &ChoreScheduleFields::recurrenceInterval, "recurrence_interval", Read::orDefault),
    record::field("weeklyDays", &ChoreScheduleFields::weeklyDays, "weekly_days", Read::orDefault, readIntegers),
    record::field("monthlyDays", &ChoreScheduleFields::monthlyDays, "monthly_days", Read::orDefault, readIntegers),
    record::field("assignedToAll", &ChoreScheduleFields::assignedToAll, "assigned_to_all", Read::orDefault),
    record::field("assignees", &ChoreScheduleFields::assignees, "assignees", Read::orDefault, record::nestedList<ChoreScheduleAssignee>),
    record::field("rotateAssignees", &ChoreScheduleFields::rotateAssignees, "rotate_assignees", Read::orDefault),
    record::field("rotationOrder", &ChoreScheduleFields::rotationOrder, "rotation_order", Read::orDefault, readTexts),
    record::field("currentRotationIndex", &ChoreScheduleFields::currentRotationIndex, "current_rotation_index", Read::orDefault),
    record::field("scheduledHour", &ChoreScheduleFields::scheduledHour, "scheduled_hour", Read::nullable),
    record::field("scheduledMinute", &ChoreScheduleFields::scheduledMinute, "scheduled_minute", Read::nullable),
    record::field("isActive", &ChoreScheduleFields::isActive, "is_active", Read::orDefault),
    record::field("notificationEnabled", &ChoreScheduleFields::notificationEnabled, "notification_enabled", Read::orDefault),
    record::field("createdBy", &ChoreScheduleFields::createdBy, "created_by", Read::nullable),
    record::field("createdAt", &ChoreScheduleFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &ChoreScheduleFields::updatedAt, "updated_at", Read::nullable));

} // namespace

ChoreSchedule::ChoreSchedule(Fields fields) : _f(std::move(fields)) {}

ChoreSchedule ChoreSchedule::fromJson(const QJsonObject &json) { return ChoreSchedule(kChoreScheduleFields.readNamed(json)); }
OrderedJsonObject ChoreSchedule::toJson() const { return kChoreScheduleFields.toJson(_f); }
QString ChoreSchedule::toString() const { return kChoreScheduleFields.toString(_f); }
bool ChoreSchedule::operator==(const ChoreSchedule &other) const { return kChoreScheduleFields.equal(_f, other._f); }
// Uses the table of operator==, so a field added there enters both together and equal schedules
// keep equal hashes.
size_t qHash(const ChoreSchedule &value, size_t seed) { return kChoreScheduleFields.hash(value.fields(), seed); }

} // namespace kivelo
