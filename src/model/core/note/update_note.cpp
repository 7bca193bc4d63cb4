/*
 * Gives a note save its JSON, text form, equality and hash from one table. The caller fills Fields
 * and constructs the object, and toJson then maps members such as folderId to keys such as
 * "folder_id". There is no fromJson, so the entries carry no rules for missing keys.
 */
#include "model/core/note/update_note.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using UpdateNoteFields = UpdateNote::Fields;

// Written, never read.
const auto kUpdateNoteFields = record::describe<UpdateNoteFields>(
    "UpdateNote",
    record::written("id", &UpdateNoteFields::id, "id"),
    record::written("title", &UpdateNoteFields::title, "title"),
    record::written("content", &UpdateNoteFields::content, "content"),
    record::written("folderId", &UpdateNoteFields::folderId, "folder_id"),
    record::written("updatedAt", &UpdateNoteFields::updatedAt, "updated_at"),
    record::written("groupId", &UpdateNoteFields::groupId, "group_id"),
    record::written("createdUserId", &UpdateNoteFields::createdUserId, "created_user_id"),
    record::written("updatedUserId", &UpdateNoteFields::updatedUserId, "updated_user_id"),
    record::written("isPrivate", &UpdateNoteFields::isPrivate, "is_private"));

} // namespace

UpdateNote::UpdateNote(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject UpdateNote::toJson() const { return kUpdateNoteFields.toJson(_f); }
QString UpdateNote::toString() const { return kUpdateNoteFields.toString(_f); }
bool UpdateNote::operator==(const UpdateNote &other) const { return kUpdateNoteFields.equal(_f, other._f); }
// Uses the same table as operator==, since QHash and QSet need equal values to have equal hashes.
size_t qHash(const UpdateNote &input, size_t seed) { return kUpdateNoteFields.hash(input.fields(), seed); }

} // namespace kivelo
