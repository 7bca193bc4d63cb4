/*
 * Wraps one picture for JSON, using a table with a single nested record. fromJson reads the object
 * under "app_image" as an AppImage, and both constructors end in the same Fields.
 */
#include "model/core/note/note_images.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using NoteImagesFields = NoteImages::Fields;
using record::Read;

const auto kNoteImagesFields = record::describe<NoteImagesFields>(
    "NoteImages", record::field("appImage", &NoteImagesFields::appImage, "app_image", Read::required, record::nested<AppImage>));

} // namespace

NoteImages::NoteImages(Fields fields) : _f(std::move(fields)) {}
// The braces fill Fields by position, so a member declared ahead of appImage would be handed this
// argument instead.
NoteImages::NoteImages(AppImage appImage) : _f{std::move(appImage)} {}

NoteImages NoteImages::fromJson(const QJsonObject &json) { return NoteImages(kNoteImagesFields.readNamed(json)); }
OrderedJsonObject NoteImages::toJson() const { return kNoteImagesFields.toJson(_f); }
QString NoteImages::toString() const { return kNoteImagesFields.toString(_f); }
bool NoteImages::operator==(const NoteImages &other) const { return kNoteImagesFields.equal(_f, other._f); }
size_t qHash(const NoteImages &image, size_t seed) { return kNoteImagesFields.hash(image.fields(), seed); }

} // namespace kivelo
