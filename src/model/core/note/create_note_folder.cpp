/*
 * Writes the input for a new note folder as JSON and derives its text, equality and hash from the
 * same four-row table. The table has no row for a position, since the backend chooses it. There is
 * no reading side.
 */
#include "model/core/note/create_note_folder.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using CreateNoteFolderFields = CreateNoteFolder::Fields;

// Written, never read.
const auto kCreateNoteFolderFields = record::describe<CreateNoteFolderFields>(
    "CreateNoteFolder",
    record::written("id", &CreateNoteFolderFields::id, "id"),
    record::written("name", &CreateNoteFolderFields::name, "name"),
    record::written("emoji", &CreateNoteFolderFields::emoji, "emoji"),
    record::written("groupId", &CreateNoteFolderFields::groupId, "group_id"));

} // namespace

CreateNoteFolder::CreateNoteFolder(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject CreateNoteFolder::toJson() const { return kCreateNoteFolderFields.toJson(_f); }
QString CreateNoteFolder::toString() const { return kCreateNoteFolderFields.toString(_f); }
bool CreateNoteFolder::operator==(const CreateNoteFolder &other) const { return kCreateNoteFolderFields.equal(_f, other._f); }
// Equality and hash share the table, so a new row reaches both together.
size_t qHash(const CreateNoteFolder &input, size_t seed) { return kCreateNoteFolderFields.hash(input.fields(), seed); }

} // namespace kivelo
