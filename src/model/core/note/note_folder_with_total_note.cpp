/*
 * Reads and writes a folder list together with a note total. fromJson gives the object to the
 * table, which uses readFolders for "note_folders"; from there the shared list reader calls
 * NoteFolder::fromJson on each element.
 */
#include "model/core/note/note_folder_with_total_note.h"

#include "foundation/core/record_fields.h"
#include "model/core/note/note_list_reader.h"

namespace kivelo {

namespace {

using NoteFolderWithTotalNoteFields = NoteFolderWithTotalNote::Fields;
using record::Read;

// One bad element fails the whole list: with the key "note_folders", a number at index 2 throws
// with the path "note_folders[2]".
QList<NoteFolder> readFolders(const JsonReader &r, const QString &key) {
    return note_detail::readList<NoteFolder>(r, key);
}

// totalNote comes from its own key and is not added up from the folders' counts, so the two can
// differ.
const auto kNoteFolderWithTotalNoteFields = record::describe<NoteFolderWithTotalNoteFields>(
    "NoteFolderWithTotalNote",
    record::field("noteFolders", &NoteFolderWithTotalNoteFields::noteFolders, "note_folders", Read::orDefault, readFolders),
    record::field("totalNote", &NoteFolderWithTotalNoteFields::totalNote, "total_note", Read::orDefault | Read::anyNumber));

} // namespace

NoteFolderWithTotalNote::NoteFolderWithTotalNote() = default;
NoteFolderWithTotalNote::NoteFolderWithTotalNote(Fields fields) : _f(std::move(fields)) {}

NoteFolderWithTotalNote NoteFolderWithTotalNote::fromJson(const QJsonObject &json) {
    return NoteFolderWithTotalNote(kNoteFolderWithTotalNoteFields.readNamed(json));
}
OrderedJsonObject NoteFolderWithTotalNote::toJson() const { return kNoteFolderWithTotalNoteFields.toJson(_f); }
QString NoteFolderWithTotalNote::toString() const { return kNoteFolderWithTotalNoteFields.toString(_f); }
bool NoteFolderWithTotalNote::operator==(const NoteFolderWithTotalNote &other) const {
    return kNoteFolderWithTotalNoteFields.equal(_f, other._f);
}
size_t qHash(const NoteFolderWithTotalNote &value, size_t seed) { return kNoteFolderWithTotalNoteFields.hash(value.fields(), seed); }

} // namespace kivelo
