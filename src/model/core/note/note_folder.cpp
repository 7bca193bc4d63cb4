#include "model/core/note/note_folder.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = NoteFolder::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "NoteFolder",
    record::field("id", &F::id, "id", Read::required),
    record::field("name", &F::name, "name", Read::required),
    record::field("emoji", &F::emoji, "emoji", Read::nullable),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("noteCount", &F::noteCount, "note_count", Read::orDefault | Read::anyNumber),
    record::field("order", &F::order, "order", Read::orDefault | Read::anyNumber),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

NoteFolder::NoteFolder(Fields fields) : _f(std::move(fields)) {}

NoteFolder NoteFolder::fromJson(const QJsonObject &json) { return NoteFolder(kFields.readNamed(json)); }
OrderedJsonObject NoteFolder::toJson() const { return kFields.toJson(_f); }
QString NoteFolder::toString() const { return kFields.toString(_f); }
bool NoteFolder::operator==(const NoteFolder &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const NoteFolder &folder, size_t seed) { return kFields.hash(folder.fields(), seed); }

} // namespace kivelo
