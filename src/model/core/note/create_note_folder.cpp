#include "model/core/note/create_note_folder.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = CreateNoteFolder::Fields;

// Written, never read.
const auto kFields = record::describe<F>(
    "CreateNoteFolder",
    record::written("id", &F::id, "id"),
    record::written("name", &F::name, "name"),
    record::written("emoji", &F::emoji, "emoji"),
    record::written("groupId", &F::groupId, "group_id"));

} // namespace

CreateNoteFolder::CreateNoteFolder(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject CreateNoteFolder::toJson() const { return kFields.toJson(_f); }
QString CreateNoteFolder::toString() const { return kFields.toString(_f); }
bool CreateNoteFolder::operator==(const CreateNoteFolder &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const CreateNoteFolder &input, size_t seed) { return kFields.hash(input.fields(), seed); }

} // namespace kivelo
