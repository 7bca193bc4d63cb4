#include "model/core/todo/todo_category.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = TodoCategory::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "TodoCategory",
    record::field("id", &F::id, "id", Read::required),
    record::field("name", &F::name, "name", Read::required),
    record::field("color", &F::color, "color", Read::nullable),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::required | Read::anyNumber));

} // namespace

TodoCategory::TodoCategory(Fields fields) : _f(std::move(fields)) {}

TodoCategory::TodoCategory(QString id, QString name, std::optional<QString> color, QString groupId, int sortOrder)
    : _f{std::move(id), std::move(name), std::move(color), std::move(groupId), sortOrder} {}

TodoCategory TodoCategory::fromJson(const QJsonObject &json) { return TodoCategory(kFields.readNamed(json)); }
OrderedJsonObject TodoCategory::toJson() const { return kFields.toJson(_f); }
QString TodoCategory::toString() const { return kFields.toString(_f); }
bool TodoCategory::operator==(const TodoCategory &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const TodoCategory &category, size_t seed) { return kFields.hash(category.fields(), seed); }

} // namespace kivelo
