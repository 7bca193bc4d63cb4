#include "model/core/note/update_note_folder.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = UpdateNoteFolder::Fields;

// Written, never read.
const auto kFields = record::describe<F>(
    "UpdateNoteFolder",
    record::written("id", &F::id, "id"),
    record::written("name", &F::name, "name"),
    record::written("emoji", &F::emoji, "emoji"),
    record::written("groupId", &F::groupId, "group_id"),
    record::written("order", &F::order, "order"),
    record::written("updatedAt", &F::updatedAt, "updated_at"));

} // namespace

UpdateNoteFolder::UpdateNoteFolder(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject UpdateNoteFolder::toJson() const { return kFields.toJson(_f); }
QString UpdateNoteFolder::toString() const { return kFields.toString(_f); }
bool UpdateNoteFolder::operator==(const UpdateNoteFolder &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const UpdateNoteFolder &input, size_t seed) { return kFields.hash(input.fields(), seed); }

} // namespace kivelo
