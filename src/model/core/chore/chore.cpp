/*
 * Builds chores from rows with their embedded category and assignees, and keeps each one's fields
 * in a shared block that is not changed afterwards. Copies of a chore point to the same block,
 * which makes copying cheap and lets equality stop early. The content hash is taken once, in the
 * constructor, and stays valid because the block is const. One field list serves reading, writing,
 * printing, comparing and hashing.
 */
#include "model/core/chore/chore.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChoreFields = Chore::Fields;
using record::Read;

const auto kChoreFields = record::describe<ChoreFields>(
    "Chore",
    record::field("id", &ChoreFields::id, "id", Read::required),
    record::field("scheduleId", &ChoreFields::scheduleId, "schedule_id", Read::nullable),
    record::field("groupId", &ChoreFields::groupId, "group_id", Read::required),
    record::field("title", &ChoreFields::title, "title", Read::required),
    record::field("description", &ChoreFields::description, "description", Read::nullable),
    record::field("points", &ChoreFields::points, "points", Read::required),
    record::field("dueDate", &ChoreFields::dueDate, "due_date", Read::required),
    record::field("scheduledHour", &ChoreFields::scheduledHour, "scheduled_hour", Read::nullable),
    record::field("scheduledMinute", &ChoreFields::scheduledMinute, "scheduled_minute", Read::nullable),
    record::field("status", &ChoreFields::status, "status", Read::orDefault, readChoreStatus),
    record::field("completedAt", &ChoreFields::completedAt, "completed_at", Read::nullable),
    record::field("completedBy", &ChoreFields::completedBy, "completed_by", Read::nullable),
    record::field("completedByUserJson", &ChoreFields::completedByUserJson, "completed_by_user", Read::nullable),
    record::field("categoryId", &ChoreFields::categoryId, "category_id", Read::nullable),
    record::field("category", &ChoreFields::category, "category", Read::nullable, record::nested<ChoreCategory>),
    record::field("assignees", &ChoreFields::assignees, "assignees", Read::orDefault, record::nestedList<ChoreAssignee>),
    record::field("assignedToAll", &ChoreFields::assignedToAll, "assigned_to_all", Read::orDefault),
    record::field("createdBy", &ChoreFields::createdBy, "created_by", Read::nullable),
    record::field("createdAt", &ChoreFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &ChoreFields::updatedAt, "updated_at", Read::nullable));

} // namespace

// The hash is read from *_f because the argument has already been moved from. This relies on _f
// being declared before _contentHash in the class, since members are initialised in that order.
Chore::Chore(Fields fields)
    : _f(std::make_shared<const Fields>(std::move(fields))), _contentHash(kChoreFields.hash(*_f, 0)) {}

Chore Chore::fromJson(const QJsonObject &json) { return Chore(kChoreFields.readNamed(json)); }
std::optional<QString> Chore::scheduledTimeLabel() const {
    // Tests for presence, not for zero: hour 0 without a minute gives "0:00". A minute without an
    // hour is ignored.
    if (!_f->scheduledHour) {
        return std::nullopt;
    }
    // The minute is padded to two digits in base 10, the hour is not: 9 and 5 give "9:05".
    return QStringLiteral("%1:%2").arg(*_f->scheduledHour).arg(_f->scheduledMinute.value_or(0), 2, 10, QLatin1Char('0'));
}

OrderedJsonObject Chore::toJson() const { return kChoreFields.toJson(*_f); }
QString Chore::toString() const { return kChoreFields.toString(*_f); }
bool Chore::operator==(const Chore &other) const {
    // Copies share one block, so the pointer check settles them without walking the fields; chores
    // read separately fall through to the full comparison.
    return _f == other._f || kChoreFields.equal(*_f, *other._f);
}
// Hashes the fields anew because the stored contentHash holds for seed 0 only.
size_t qHash(const Chore &value, size_t seed) { return kChoreFields.hash(value.fields(), seed); }

} // namespace kivelo
