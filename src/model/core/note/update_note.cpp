#include "model/core/note/update_note.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = UpdateNote::Fields;

// Written, never read.
const auto kFields = record::describe<F>(
    "UpdateNote",
    record::written("id", &F::id, "id"),
    record::written("title", &F::title, "title"),
    record::written("content", &F::content, "content"),
    record::written("folderId", &F::folderId, "folder_id"),
    record::written("updatedAt", &F::updatedAt, "updated_at"),
    record::written("groupId", &F::groupId, "group_id"),
    record::written("createdUserId", &F::createdUserId, "created_user_id"),
    record::written("updatedUserId", &F::updatedUserId, "updated_user_id"),
    record::written("isPrivate", &F::isPrivate, "is_private"));

} // namespace

UpdateNote::UpdateNote(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject UpdateNote::toJson() const { return kFields.toJson(_f); }
QString UpdateNote::toString() const { return kFields.toString(_f); }
bool UpdateNote::operator==(const UpdateNote &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const UpdateNote &input, size_t seed) { return kFields.hash(input.fields(), seed); }

} // namespace kivelo
