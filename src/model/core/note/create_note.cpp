#include "model/core/note/create_note.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = CreateNote::Fields;

// Written, never read.
const auto kFields = record::describe<F>(
    "CreateNote",
    record::written("id", &F::id, "id"),
    record::written("title", &F::title, "title"),
    record::written("content", &F::content, "content"),
    record::written("folderId", &F::folderId, "folder_id"),
    record::written("groupId", &F::groupId, "group_id"),
    record::written("createdUserId", &F::createdUserId, "created_user_id"),
    record::written("isPrivate", &F::isPrivate, "is_private"));

} // namespace

CreateNote::CreateNote(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject CreateNote::toJson() const { return kFields.toJson(_f); }
QString CreateNote::toString() const { return kFields.toString(_f); }
bool CreateNote::operator==(const CreateNote &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const CreateNote &input, size_t seed) { return kFields.hash(input.fields(), seed); }

} // namespace kivelo
