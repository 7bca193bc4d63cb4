/*
 * Turns the input for a new note into JSON, text, equality and a hash through one field table. Its
 * rows use record::written and carry no read rule, and the class accordingly has no fromJson. A
 * member added to Fields needs a row here, or it will not be sent.
 */
#include "model/core/note/create_note.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using CreateNoteFields = CreateNote::Fields;

// Written, never read.
const auto kCreateNoteFields = record::describe<CreateNoteFields>(
    "CreateNote",
    record::written("id", &CreateNoteFields::id, "id"),
    record::written("title", &CreateNoteFields::title, "title"),
    record::written("content", &CreateNoteFields::content, "content"),
    record::written("folderId", &CreateNoteFields::folderId, "folder_id"),
    record::written("groupId", &CreateNoteFields::groupId, "group_id"),
    record::written("createdUserId", &CreateNoteFields::createdUserId, "created_user_id"),
    record::written("isPrivate", &CreateNoteFields::isPrivate, "is_private"));

} // namespace

CreateNote::CreateNote(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject CreateNote::toJson() const { return kCreateNoteFields.toJson(_f); }
QString CreateNote::toString() const { return kCreateNoteFields.toString(_f); }
bool CreateNote::operator==(const CreateNote &other) const { return kCreateNoteFields.equal(_f, other._f); }
// Must cover no field that operator== ignores, which sharing the table ensures.
size_t qHash(const CreateNote &input, size_t seed) { return kCreateNoteFields.hash(input.fields(), seed); }

} // namespace kivelo
