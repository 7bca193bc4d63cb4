#include "model/core/note/note.h"

#include "foundation/core/record_fields.h"
#include "model/core/note/note_list_reader.h"

namespace kivelo {

namespace {

using F = Note::Fields;
using record::Read;

NoteFolder readFolder(const JsonReader &r, const QString &key) {
    const QJsonObject folder = r.object(key);
    try {
        return NoteFolder::fromJson(folder);
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

QList<NoteImages> readImages(const JsonReader &r, const QString &key) {
    return note_detail::readList<NoteImages>(r, key);
}

const auto kFields = record::describe<F>(
    "Note",
    record::field("id", &F::id, "id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("content", &F::content, "content", Read::nullable),
    record::field("folderId", &F::folderId, "folder_id", Read::nullable),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable),
    record::field("createdUserId", &F::createdUserId, "created_user_id", Read::required),
    record::field("isPrivate", &F::isPrivate, "is_private", Read::orDefault),
    record::field("folder", &F::folder, "folder", Read::nullable, readFolder),
    record::field("noteImages", &F::noteImages, "note_images", Read::orDefault, readImages));

} // namespace

Note::Note(Fields fields) : _f(std::move(fields)) {}

Note Note::fromJson(const QJsonObject &json) { return Note(kFields.readNamed(json)); }
OrderedJsonObject Note::toJson() const { return kFields.toJson(_f); }
QString Note::toString() const { return kFields.toString(_f); }
bool Note::operator==(const Note &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const Note &note, size_t seed) { return kFields.hash(note.fields(), seed); }

Note Note::copyWithNoteImages(QList<NoteImages> images) const {
    Fields f = _f;
    f.noteImages = std::move(images);
    return Note(std::move(f));
}

Note Note::copyWithContent(std::optional<QString> content) const {
    Fields f = _f;
    f.content = std::move(content);
    return Note(std::move(f));
}

} // namespace kivelo
