#include "model/core/note/note_images.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = NoteImages::Fields;
using record::Read;

AppImage readPicture(const JsonReader &r, const QString &key) {
    const QJsonObject picture = r.object(key);
    try {
        return AppImage::fromJson(picture);
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

const auto kFields = record::describe<F>(
    "NoteImages", record::field("appImage", &F::appImage, "app_image", Read::required, readPicture));

} // namespace

NoteImages::NoteImages(Fields fields) : _f(std::move(fields)) {}
NoteImages::NoteImages(AppImage appImage) : _f{std::move(appImage)} {}

NoteImages NoteImages::fromJson(const QJsonObject &json) { return NoteImages(kFields.readNamed(json)); }
OrderedJsonObject NoteImages::toJson() const { return kFields.toJson(_f); }
QString NoteImages::toString() const { return kFields.toString(_f); }
bool NoteImages::operator==(const NoteImages &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const NoteImages &image, size_t seed) { return kFields.hash(image.fields(), seed); }

} // namespace kivelo
