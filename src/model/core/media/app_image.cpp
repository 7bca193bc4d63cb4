/*
 * Describes a stored image or video and its row format. One constant table drives reading,
 * writing, printing, equality and hashing. copyWith stands apart from it: it lists the fields by
 * hand, so a new field must be added both to the table and to copyWith. isVideo derives its answer
 * from the MIME type alone.
 */
#include "model/core/media/app_image.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using AppImageFields = AppImage::Fields;
using record::Read;

// The upload time and uploader are required, while the created and updated times may be missing.
// Width and height are nullable, so callers must handle a picture of unknown size.
const auto kAppImageFields = record::describe<AppImageFields>(
    "AppImage",
    record::field("id", &AppImageFields::id, "id", Read::required),
    record::field("groupId", &AppImageFields::groupId, "group_id", Read::required),
    record::field("filePath", &AppImageFields::filePath, "file_path", Read::required),
    record::field("size", &AppImageFields::size, "size", Read::required | Read::anyNumber),
    record::field("type", &AppImageFields::type, "type", Read::required),
    record::field("uploadedAt", &AppImageFields::uploadedAt, "uploaded_at", Read::required),
    record::field("uploadedByUserId", &AppImageFields::uploadedByUserId, "uploaded_by_user_id", Read::required),
    record::field("createdAt", &AppImageFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &AppImageFields::updatedAt, "updated_at", Read::nullable),
    record::field("url", &AppImageFields::url, "url", Read::nullable),
    record::field("storageProvider", &AppImageFields::storageProvider, "storage_provider", Read::nullable),
    record::field("storageBucket", &AppImageFields::storageBucket, "storage_bucket", Read::nullable),
    record::field("width", &AppImageFields::width, "width", Read::nullable | Read::anyNumber),
    record::field("height", &AppImageFields::height, "height", Read::nullable | Read::anyNumber),
    record::field("mimeType", &AppImageFields::mimeType, "mime_type", Read::nullable));

} // namespace

AppImage::AppImage(Fields fields) : _f(std::move(fields)) {}

AppImage AppImage::fromJson(const QJsonObject& json) { return AppImage(kAppImageFields.readNamed(json)); }
OrderedJsonObject AppImage::toJson() const { return kAppImageFields.toJson(_f); }
QString AppImage::toString() const { return kAppImageFields.toString(_f); }
bool AppImage::operator==(const AppImage& other) const { return kAppImageFields.equal(_f, other._f); }
size_t qHash(const AppImage& image, size_t seed) { return kAppImageFields.hash(image.fields(), seed); }

namespace {
// Both arguments must agree on T. For a field that is itself a std::optional, the change is
// therefore a nested optional: an empty outer one keeps the old value, and an outer one holding an
// empty inner one clears the field.
template<typename T>
void apply(T& field, const std::optional<T>& change) {
    if (change) field = *change;
}
} // namespace

// Works on a copy, so this image stays unchanged. A field of Changes with no line here would be
// ignored without an error.
AppImage AppImage::copyWith(const Changes& c) const {
    Fields f = _f;
    apply(f.id, c.id);
    apply(f.groupId, c.groupId);
    apply(f.filePath, c.filePath);
    apply(f.size, c.size);
    apply(f.type, c.type);
    apply(f.uploadedAt, c.uploadedAt);
    apply(f.uploadedByUserId, c.uploadedByUserId);
    apply(f.createdAt, c.createdAt);
    apply(f.updatedAt, c.updatedAt);
    apply(f.url, c.url);
    apply(f.storageProvider, c.storageProvider);
    apply(f.storageBucket, c.storageBucket);
    apply(f.width, c.width);
    apply(f.height, c.height);
    apply(f.mimeType, c.mimeType);
    // Moves the finished copy into the new image, so its texts aren't copied a second time.
    return AppImage(std::move(f));
}

// A missing MIME type counts as not a video. The prefix test is case-sensitive: "video/mp4"
// passes, "Video/mp4" doesn't. The type field plays no part.
bool AppImage::isVideo() const { return _f.mimeType && _f.mimeType->startsWith(QStringLiteral("video/")); }

} // namespace kivelo
