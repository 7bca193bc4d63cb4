/*
 * Gives a folder edit its JSON, text form, equality and hash from one table of written fields.
 * Data goes one way, from Fields through the constructor to toJson. A new member needs an entry in
 * the table as well, or it is left out of the JSON and two edits that differ just in it compare
 * equal.
 */
#include "model/core/note/update_note_folder.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using UpdateNoteFolderFields = UpdateNoteFolder::Fields;

// Written, never read.
const auto kUpdateNoteFolderFields = record::describe<UpdateNoteFolderFields>(
    "UpdateNoteFolder",
    record::written("id", &UpdateNoteFolderFields::id, "id"),
    record::written("name", &UpdateNoteFolderFields::name, "name"),
    record::written("emoji", &UpdateNoteFolderFields::emoji, "emoji"),
    record::written("groupId", &UpdateNoteFolderFields::groupId, "group_id"),
    record::written("order", &UpdateNoteFolderFields::order, "order"),
    record::written("updatedAt", &UpdateNoteFolderFields::updatedAt, "updated_at"));

} // namespace

UpdateNoteFolder::UpdateNoteFolder(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject UpdateNoteFolder::toJson() const { return kUpdateNoteFolderFields.toJson(_f); }
QString UpdateNoteFolder::toString() const { return kUpdateNoteFolderFields.toString(_f); }
bool UpdateNoteFolder::operator==(const UpdateNoteFolder &other) const { return kUpdateNoteFolderFields.equal(_f, other._f); }
size_t qHash(const UpdateNoteFolder &input, size_t seed) { return kUpdateNoteFolderFields.hash(input.fields(), seed); }

} // namespace kivelo
