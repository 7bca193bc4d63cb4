#include "model/core/media/app_image.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = AppImage::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "AppImage",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("filePath", &F::filePath, "file_path", Read::required),
    record::field("size", &F::size, "size", Read::required | Read::anyNumber),
    record::field("type", &F::type, "type", Read::required),
    record::field("uploadedAt", &F::uploadedAt, "uploaded_at", Read::required),
    record::field("uploadedByUserId", &F::uploadedByUserId, "uploaded_by_user_id", Read::required),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable),
    record::field("url", &F::url, "url", Read::nullable),
    record::field("storageProvider", &F::storageProvider, "storage_provider", Read::nullable),
    record::field("storageBucket", &F::storageBucket, "storage_bucket", Read::nullable),
    record::field("width", &F::width, "width", Read::nullable | Read::anyNumber),
    record::field("height", &F::height, "height", Read::nullable | Read::anyNumber),
    record::field("mimeType", &F::mimeType, "mime_type", Read::nullable));

} // namespace

AppImage::AppImage(Fields fields) : _f(std::move(fields)) {}

AppImage AppImage::fromJson(const QJsonObject& json) { return AppImage(kFields.readNamed(json)); }
OrderedJsonObject AppImage::toJson() const { return kFields.toJson(_f); }
QString AppImage::toString() const { return kFields.toString(_f); }
bool AppImage::operator==(const AppImage& other) const { return kFields.equal(_f, other._f); }
size_t qHash(const AppImage& image, size_t seed) { return kFields.hash(image.fields(), seed); }

AppImage AppImage::copyWithUrl(std::optional<QString> url) const {
    Fields f = _f;
    f.url = std::move(url);
    return AppImage(std::move(f));
}

bool AppImage::isVideo() const { return _f.mimeType && _f.mimeType->startsWith(QStringLiteral("video/")); }

} // namespace kivelo
