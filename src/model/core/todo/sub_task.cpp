#include "model/core/todo/sub_task.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = SubTask::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "SubTask",
    record::field("id", &F::id, "id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("isCompleted", &F::isCompleted, "completed", Read::orDefault),
    record::field("todoId", &F::todoId, "todo_id", Read::notRead), // always the enclosing todo's
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault));

} // namespace

SubTask::SubTask(Fields fields) : _f(std::move(fields)) {}

SubTask::SubTask(QString id, QString title, bool isCompleted, QString todoId, int sortOrder)
    : _f{std::move(id), std::move(title), isCompleted, std::move(todoId), sortOrder} {}

SubTask SubTask::fromJson(const QJsonObject &json, const QString &todoId) {
    Fields f = kFields.read(json);
    f.todoId = todoId;
    return SubTask(std::move(f));
}

OrderedJsonObject SubTask::toJson() const { return kFields.toJson(_f); }
QString SubTask::toString() const { return kFields.toString(_f); }
bool SubTask::operator==(const SubTask &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const SubTask &subTask, size_t seed) { return kFields.hash(subTask.fields(), seed); }

} // namespace kivelo
