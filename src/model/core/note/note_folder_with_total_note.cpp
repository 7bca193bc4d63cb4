#include "model/core/note/note_folder_with_total_note.h"

#include "foundation/core/record_fields.h"
#include "model/core/note/note_list_reader.h"

namespace kivelo {

namespace {

using F = NoteFolderWithTotalNote::Fields;
using record::Read;

QList<NoteFolder> readFolders(const JsonReader &r, const QString &key) {
    return note_detail::readList<NoteFolder>(r, key);
}

const auto kFields = record::describe<F>(
    "NoteFolderWithTotalNote",
    record::field("noteFolders", &F::noteFolders, "note_folders", Read::orDefault, readFolders),
    record::field("totalNote", &F::totalNote, "total_note", Read::orDefault | Read::anyNumber));

} // namespace

NoteFolderWithTotalNote::NoteFolderWithTotalNote() = default;
NoteFolderWithTotalNote::NoteFolderWithTotalNote(Fields fields) : _f(std::move(fields)) {}

NoteFolderWithTotalNote NoteFolderWithTotalNote::fromJson(const QJsonObject &json) {
    return NoteFolderWithTotalNote(kFields.readNamed(json));
}
OrderedJsonObject NoteFolderWithTotalNote::toJson() const { return kFields.toJson(_f); }
QString NoteFolderWithTotalNote::toString() const { return kFields.toString(_f); }
bool NoteFolderWithTotalNote::operator==(const NoteFolderWithTotalNote &other) const {
    return kFields.equal(_f, other._f);
}
size_t qHash(const NoteFolderWithTotalNote &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
