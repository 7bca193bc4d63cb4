/*
 * Reads, writes, compares and copies notes, with one field table behind all but the copying.
 * fromJson fills Fields through the table, including the nested folder and the picture list. The
 * copy methods leave the original note untouched and return a new one.
 */
#include "model/core/note/note.h"

#include "foundation/core/record_fields.h"
#include "model/core/note/note_list_reader.h"

namespace kivelo {

namespace {

using NoteFields = Note::Fields;
using record::Read;

// Fixes the element type of the shared list reader, so that it fits the table as a field reader.
QList<NoteImages> readImages(const JsonReader &r, const QString &key) {
    return note_detail::readList<NoteImages>(r, key);
}

// The title must be present, but content may be null. Without is_private or note_images, a note
// keeps the defaults of Fields: not private and no pictures.
const auto kNoteFields = record::describe<NoteFields>(
    "Note",
    record::field("id", &NoteFields::id, "id", Read::required),
    record::field("title", &NoteFields::title, "title", Read::required),
    record::field("content", &NoteFields::content, "content", Read::nullable),
    record::field("folderId", &NoteFields::folderId, "folder_id", Read::nullable),
    record::field("groupId", &NoteFields::groupId, "group_id", Read::required),
    record::field("createdAt", &NoteFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &NoteFields::updatedAt, "updated_at", Read::nullable),
    record::field("createdUserId", &NoteFields::createdUserId, "created_user_id", Read::required),
    record::field("isPrivate", &NoteFields::isPrivate, "is_private", Read::orDefault),
    record::field("folder", &NoteFields::folder, "folder", Read::nullable, record::nested<NoteFolder>),
    record::field("noteImages", &NoteFields::noteImages, "note_images", Read::orDefault, readImages));

} // namespace

Note::Note(Fields fields) : _f(std::move(fields)) {}

Note Note::fromJson(const QJsonObject &json) { return Note(kNoteFields.readNamed(json)); }
OrderedJsonObject Note::toJson() const { return kNoteFields.toJson(_f); }
QString Note::toString() const { return kNoteFields.toString(_f); }
bool Note::operator==(const Note &other) const { return kNoteFields.equal(_f, other._f); }
size_t qHash(const Note &note, size_t seed) { return kNoteFields.hash(note.fields(), seed); }

// Replaces the whole list and does not merge; an empty list drops all pictures.
Note Note::copyWithNoteImages(QList<NoteImages> images) const {
    Fields f = _f;
    f.noteImages = std::move(images);
    return Note(std::move(f));
}

// Passing std::nullopt clears the content; it does not mean "keep", as an empty optional does in
// AppImage::Changes. The copy keeps the old updatedAt.
Note Note::copyWithContent(std::optional<QString> content) const {
    Fields f = _f;
    f.content = std::move(content);
    return Note(std::move(f));
}

} // namespace kivelo
