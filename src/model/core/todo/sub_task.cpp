#include "model/core/todo/sub_task.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using SubTaskFields = SubTask::Fields;
using record::Read;

const auto kSubTaskFields = record::describe<SubTaskFields>(
    "SubTask",
    record::field("id", &SubTaskFields::id, "id", Read::required),
    record::field("title", &SubTaskFields::title, "title", Read::required),
    record::field("isCompleted", &SubTaskFields::isCompleted, "completed", Read::orDefault),
    record::field("todoId", &SubTaskFields::todoId, "todo_id", Read::notRead), // always the enclosing todo's
    record::field("sortOrder", &SubTaskFields::sortOrder, "sort_order", Read::orDefault));

} // namespace

SubTask::SubTask(Fields fields) : _f(std::move(fields)) {}

SubTask::SubTask(QString id, QString title, bool isCompleted, QString todoId, int sortOrder)
    : _f{std::move(id), std::move(title), isCompleted, std::move(todoId), sortOrder} {}

SubTask SubTask::fromJson(const QJsonObject &json, const QString &todoId) {
    Fields f = kSubTaskFields.read(json);
    f.todoId = todoId;
    return SubTask(std::move(f));
}

OrderedJsonObject SubTask::toJson() const { return kSubTaskFields.toJson(_f); }
QString SubTask::toString() const { return kSubTaskFields.toString(_f); }
bool SubTask::operator==(const SubTask &other) const { return kSubTaskFields.equal(_f, other._f); }
size_t qHash(const SubTask &subTask, size_t seed) { return kSubTaskFields.hash(subTask.fields(), seed); }

} // namespace kivelo
