#include "model/core/album/album.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = Album::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "Album",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("parentAlbumId", &F::parentAlbumId, "parent_album_id", Read::nullable),
    record::field("title", &F::title, "title", Read::required),
    record::field("description", &F::description, "description", Read::nullable),
    record::field("emoji", &F::emoji, "emoji", Read::nullable),
    record::field("coverImageId", &F::coverImageId, "cover_image_id", Read::nullable),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault),
    record::field("isFavorite", &F::isFavorite, "is_favorite", Read::orDefault),
    record::field("isArchived", &F::isArchived, "is_archived", Read::orDefault),
    record::field("createdByUserId", &F::createdByUserId, "created_by_user_id", Read::required),
    record::field("updatedByUserId", &F::updatedByUserId, "updated_by_user_id", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

Album::Album(Fields fields) : _f(std::move(fields)) {}

Album Album::fromJson(const QJsonObject &json) { return Album(kFields.readNamed(json)); }
OrderedJsonObject Album::toJson() const { return kFields.toJson(_f); }
QString Album::toString() const { return kFields.toString(_f); }
bool Album::operator==(const Album &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const Album &album, size_t seed) { return kFields.hash(album.fields(), seed); }

} // namespace kivelo
