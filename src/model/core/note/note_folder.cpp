/*
 * Converts a folder between JSON and a NoteFolder value through one field table. Reading, writing,
 * the text form, equality and the hash all go through kNoteFolderFields, so a member added to
 * Fields has no part in them until it is listed there too. The constructor stores what it is
 * given, so the rules for required keys apply just to fromJson.
 */
#include "model/core/note/note_folder.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using NoteFolderFields = NoteFolder::Fields;
using record::Read;

// A folder embedded in a note comes without "note_count" and "order"; Read::orDefault is what lets
// it load with 0 for both.
const auto kNoteFolderFields = record::describe<NoteFolderFields>(
    "NoteFolder",
    record::field("id", &NoteFolderFields::id, "id", Read::required),
    record::field("name", &NoteFolderFields::name, "name", Read::required),
    record::field("emoji", &NoteFolderFields::emoji, "emoji", Read::nullable),
    record::field("groupId", &NoteFolderFields::groupId, "group_id", Read::required),
    record::field("noteCount", &NoteFolderFields::noteCount, "note_count", Read::orDefault | Read::anyNumber),
    record::field("order", &NoteFolderFields::order, "order", Read::orDefault | Read::anyNumber),
    record::field("createdAt", &NoteFolderFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &NoteFolderFields::updatedAt, "updated_at", Read::nullable));

} // namespace

NoteFolder::NoteFolder(Fields fields) : _f(std::move(fields)) {}

NoteFolder NoteFolder::fromJson(const QJsonObject &json) { return NoteFolder(kNoteFolderFields.readNamed(json)); }
OrderedJsonObject NoteFolder::toJson() const { return kNoteFolderFields.toJson(_f); }
QString NoteFolder::toString() const { return kNoteFolderFields.toString(_f); }
bool NoteFolder::operator==(const NoteFolder &other) const { return kNoteFolderFields.equal(_f, other._f); }
size_t qHash(const NoteFolder &folder, size_t seed) { return kNoteFolderFields.hash(folder.fields(), seed); }

} // namespace kivelo
