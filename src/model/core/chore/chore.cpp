#include "model/core/chore/chore.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = Chore::Fields;
using record::Read;

ChoreCategory readCategory(const JsonReader &r, const QString &key) {
    try {
        return ChoreCategory::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

QList<ChoreAssignee> readAssignees(const JsonReader &r, const QString &key) {
    return r.list(key, &ChoreAssignee::fromJson);
}

const auto kFields = record::describe<F>(
    "Chore",
    record::field("id", &F::id, "id", Read::required),
    record::field("scheduleId", &F::scheduleId, "schedule_id", Read::nullable),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("description", &F::description, "description", Read::nullable),
    record::field("points", &F::points, "points", Read::required),
    record::field("dueDate", &F::dueDate, "due_date", Read::required),
    record::field("scheduledHour", &F::scheduledHour, "scheduled_hour", Read::nullable),
    record::field("scheduledMinute", &F::scheduledMinute, "scheduled_minute", Read::nullable),
    record::field("status", &F::status, "status", Read::orDefault, readChoreStatus),
    record::field("completedAt", &F::completedAt, "completed_at", Read::nullable),
    record::field("completedBy", &F::completedBy, "completed_by", Read::nullable),
    record::field("completedByUserJson", &F::completedByUserJson, "completed_by_user", Read::nullable),
    record::field("categoryId", &F::categoryId, "category_id", Read::nullable),
    record::field("category", &F::category, "category", Read::nullable, readCategory),
    record::field("assignees", &F::assignees, "assignees", Read::orDefault, readAssignees),
    record::field("assignedToAll", &F::assignedToAll, "assigned_to_all", Read::orDefault),
    record::field("createdBy", &F::createdBy, "created_by", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

Chore::Chore(Fields fields) : _f(std::move(fields)) {}

Chore Chore::fromJson(const QJsonObject &json) { return Chore(kFields.readNamed(json)); }
std::optional<QString> Chore::scheduledTimeLabel() const {
    if (!_f.scheduledHour) {
        return std::nullopt;
    }
    return QStringLiteral("%1:%2").arg(*_f.scheduledHour).arg(_f.scheduledMinute.value_or(0), 2, 10, QLatin1Char('0'));
}

OrderedJsonObject Chore::toJson() const { return kFields.toJson(_f); }
QString Chore::toString() const { return kFields.toString(_f); }
bool Chore::operator==(const Chore &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const Chore &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
