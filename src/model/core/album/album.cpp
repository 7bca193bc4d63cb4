/*
 * Reads an album row strictly into typed fields and writes it back as JSON or text, all through
 * one field table. There is neither equality nor a hash here, so the table serves just these three
 * uses.
 */
#include "model/core/album/album.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using AlbumFields = Album::Fields;
using record::Read;

// Both dates are nullable, so a row without `created_at` still reads, whereas one without `title`
// throws. An absent `sort_order` gives 0 and absent flags give false, the initial values in
// Fields. Entry order is also the key order of toJson.
const auto kAlbumFields = record::describe<AlbumFields>(
    "Album",
    record::field("id", &AlbumFields::id, "id", Read::required),
    record::field("groupId", &AlbumFields::groupId, "group_id", Read::required),
    record::field("parentAlbumId", &AlbumFields::parentAlbumId, "parent_album_id", Read::nullable),
    record::field("title", &AlbumFields::title, "title", Read::required),
    record::field("description", &AlbumFields::description, "description", Read::nullable),
    record::field("emoji", &AlbumFields::emoji, "emoji", Read::nullable),
    record::field("coverImageId", &AlbumFields::coverImageId, "cover_image_id", Read::nullable),
    record::field("sortOrder", &AlbumFields::sortOrder, "sort_order", Read::orDefault),
    record::field("isFavorite", &AlbumFields::isFavorite, "is_favorite", Read::orDefault),
    record::field("isArchived", &AlbumFields::isArchived, "is_archived", Read::orDefault),
    record::field("createdByUserId", &AlbumFields::createdByUserId, "created_by_user_id", Read::required),
    record::field("updatedByUserId", &AlbumFields::updatedByUserId, "updated_by_user_id", Read::nullable),
    record::field("createdAt", &AlbumFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &AlbumFields::updatedAt, "updated_at", Read::nullable));

} // namespace

Album::Album(Fields fields) : _f(std::move(fields)) {}

Album Album::fromJson(const QJsonObject &json) { return Album(kAlbumFields.readNamed(json)); }
OrderedJsonObject Album::toJson() const { return kAlbumFields.toJson(_f); }
QString Album::toString() const { return kAlbumFields.toString(_f); }

} // namespace kivelo
