/*
 * Reads a category from its row and writes, prints, compares and hashes it through one field
 * table. Unlike a sub-task or an assignee, it takes its owner's id, group_id, from the row itself,
 * so nothing is filled in after reading.
 */
#include "model/core/todo/todo_category.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using TodoCategoryFields = TodoCategory::Fields;
using record::Read;

// color is the one field that may be null. sort_order must be there but need not be whole: 2.7 in
// the row becomes 2.
const auto kTodoCategoryFields = record::describe<TodoCategoryFields>(
    "TodoCategory",
    record::field("id", &TodoCategoryFields::id, "id", Read::required),
    record::field("name", &TodoCategoryFields::name, "name", Read::required),
    record::field("color", &TodoCategoryFields::color, "color", Read::nullable),
    record::field("groupId", &TodoCategoryFields::groupId, "group_id", Read::required),
    record::field("sortOrder", &TodoCategoryFields::sortOrder, "sort_order", Read::required | Read::anyNumber));

} // namespace

TodoCategory::TodoCategory(Fields fields) : _f(std::move(fields)) {}

TodoCategory::TodoCategory(QString id, QString name, std::optional<QString> color, QString groupId, int sortOrder)
    : _f{std::move(id), std::move(name), std::move(color), std::move(groupId), sortOrder} {}

// This goes through readNamed, where sub-tasks and assignees use read; a bad row fails here,
// before a category exists.
TodoCategory TodoCategory::fromJson(const QJsonObject &json) { return TodoCategory(kTodoCategoryFields.readNamed(json)); }
OrderedJsonObject TodoCategory::toJson() const { return kTodoCategoryFields.toJson(_f); }
QString TodoCategory::toString() const { return kTodoCategoryFields.toString(_f); }
bool TodoCategory::operator==(const TodoCategory &other) const { return kTodoCategoryFields.equal(_f, other._f); }
size_t qHash(const TodoCategory &category, size_t seed) { return kTodoCategoryFields.hash(category.fields(), seed); }

} // namespace kivelo
