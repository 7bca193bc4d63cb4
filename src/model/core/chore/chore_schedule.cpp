#include "model/core/chore/chore_schedule.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChoreSchedule::Fields;
using record::Read;

ChoreCategory readCategory(const JsonReader &r, const QString &key) {
    try {
        return ChoreCategory::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

QList<ChoreScheduleAssignee> readAssignees(const JsonReader &r, const QString &key) {
    return r.list(key, &ChoreScheduleAssignee::fromJson);
}

// Whole numbers only: an element of another kind fails the read and names its place.
QList<int> readIntegers(const JsonReader &r, const QString &key) {
    const QJsonArray items = r.array(key);
    QList<int> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject holder;
        holder.insert(QStringLiteral("v"), items.at(i));
        try {
            out.append(JsonReader(holder).integer(QStringLiteral("v")));
        } catch (const RecordFormatException &e) {
            throw RecordFormatException(QStringLiteral("%1[%2]").arg(key).arg(i), e.problem());
        }
    }
    return out;
}

QList<QString> readTexts(const JsonReader &r, const QString &key) { return r.stringList(key); }

const auto kFields = record::describe<F>(
    "ChoreSchedule",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("description", &F::description, "description", Read::nullable),
    record::field("points", &F::points, "points", Read::required),
    record::field("categoryId", &F::categoryId, "category_id", Read::nullable),
    record::field("category", &F::category, "category", Read::nullable, readCategory),
    record::field("recurrenceType", &F::recurrenceType, "recurrence_type", Read::orDefault, readChoreRecurrenceType),
    record::field("recurrenceInterval", &F::recurrenceInterval, "recurrence_interval", Read::orDefault),
    record::field("weeklyDays", &F::weeklyDays, "weekly_days", Read::orDefault, readIntegers),
    record::field("monthlyDays", &F::monthlyDays, "monthly_days", Read::orDefault, readIntegers),
    record::field("assignedToAll", &F::assignedToAll, "assigned_to_all", Read::orDefault),
    record::field("assignees", &F::assignees, "assignees", Read::orDefault, readAssignees),
    record::field("rotateAssignees", &F::rotateAssignees, "rotate_assignees", Read::orDefault),
    record::field("rotationOrder", &F::rotationOrder, "rotation_order", Read::orDefault, readTexts),
    record::field("currentRotationIndex", &F::currentRotationIndex, "current_rotation_index", Read::orDefault),
    record::field("scheduledHour", &F::scheduledHour, "scheduled_hour", Read::nullable),
    record::field("scheduledMinute", &F::scheduledMinute, "scheduled_minute", Read::nullable),
    record::field("isActive", &F::isActive, "is_active", Read::orDefault),
    record::field("notificationEnabled", &F::notificationEnabled, "notification_enabled", Read::orDefault),
    record::field("createdBy", &F::createdBy, "created_by", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

ChoreSchedule::ChoreSchedule(Fields fields) : _f(std::move(fields)) {}

ChoreSchedule ChoreSchedule::fromJson(const QJsonObject &json) { return ChoreSchedule(kFields.readNamed(json)); }
OrderedJsonObject ChoreSchedule::toJson() const { return kFields.toJson(_f); }
QString ChoreSchedule::toString() const { return kFields.toString(_f); }
bool ChoreSchedule::operator==(const ChoreSchedule &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreSchedule &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
