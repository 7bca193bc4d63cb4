/*
 * Runs reading, writing, text form, equality and hash off the one table kFields, so a field added
 * there reaches all five at once. A JSON object passes through the table into Fields and from
 * there into the record. copyWith names its fields by hand and has to be extended separately.
 */
#include "example_record.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ExampleRecord::Fields;
using record::Read;

// One row per field: text-form name, member, JSON key, reader rule. Defaults come from Fields.
const auto kFields = record::describe<F>(
    "ExampleRecord",
    record::field("id", &F::id, "id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("memo", &F::memo, "memo", Read::nullable),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault),
    record::field("isDone", &F::isDone, "is_done", Read::orDefault),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("dueAt", &F::dueAt, "due_at", Read::nullable));

} // namespace

ExampleRecord::ExampleRecord(Fields fields) : _f(std::move(fields)) {}

// The braces fill Fields by position, so this order must match its declaration; swapping id and
// title, both QString, would still compile.
ExampleRecord::ExampleRecord(QString id, QString title, std::optional<QString> memo, int sortOrder,
                             bool isDone, Timestamp createdAt, std::optional<Timestamp> dueAt)
    : _f{std::move(id), std::move(title), std::move(memo), sortOrder, isDone, createdAt, dueAt} {}

ExampleRecord ExampleRecord::fromJson(const QJsonObject &json) { return ExampleRecord(kFields.read(json)); }
OrderedJsonObject ExampleRecord::toJson() const { return kFields.toJson(_f); }
QString ExampleRecord::toString() const { return kFields.toString(_f); }
bool ExampleRecord::operator==(const ExampleRecord &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ExampleRecord &record, size_t seed) { return kFields.hash(record.fields(), seed); }

// For memo and dueAt, value_or removes only the outer optional: an empty outer one keeps the
// field, one that holds an empty optional clears it. id and createdAt are not in Changes, so a
// copy keeps them.
ExampleRecord ExampleRecord::copyWith(const Changes &c) const {
    Fields f = _f;
    f.title = c.title.value_or(f.title);
    f.memo = c.memo.value_or(f.memo);
    f.sortOrder = c.sortOrder.value_or(f.sortOrder);
    f.isDone = c.isDone.value_or(f.isDone);
    f.dueAt = c.dueAt.value_or(f.dueAt);
    return ExampleRecord(std::move(f));
}

} // namespace kivelo
