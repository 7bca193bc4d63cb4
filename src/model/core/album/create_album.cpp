/*
 * Carries the values of a new album and of an album edit to their JSON form. Each class keeps its
 * fields in one struct that the constructor moves in unchecked, and JSON, text and equality all
 * pass through a single table per class.
 */
#include "model/core/album/create_album.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using C = CreateAlbum::Fields;
using U = UpdateAlbum::Fields;

// A member added to Fields counts in the JSON, the text and equality only once it is listed here.
const auto kCreateFields = record::describe<C>(
    "CreateAlbum",
    record::written("parentAlbumId", &C::parentAlbumId, "parent_album_id"),
    record::written("title", &C::title, "title"),
    record::written("description", &C::description, "description"),
    record::written("coverImageId", &C::coverImageId, "cover_image_id"),
    record::written("sortOrder", &C::sortOrder, "sort_order"));

// An edit has no entry for parent, cover or sort order, so it cannot send them.
const auto kUpdateFields = record::describe<U>(
    "UpdateAlbum",
    record::written("title", &U::title, "title"),
    record::written("description", &U::description, "description"));

} // namespace

CreateAlbum::CreateAlbum(Fields fields) : _f(std::move(fields)) {}
OrderedJsonObject CreateAlbum::toJson() const { return kCreateFields.toJson(_f); }
QString CreateAlbum::toString() const { return kCreateFields.toString(_f); }
bool CreateAlbum::operator==(const CreateAlbum &other) const { return kCreateFields.equal(_f, other._f); }

UpdateAlbum::UpdateAlbum(Fields fields) : _f(std::move(fields)) {}
OrderedJsonObject UpdateAlbum::toJson() const { return kUpdateFields.toJson(_f); }
QString UpdateAlbum::toString() const { return kUpdateFields.toString(_f); }
bool UpdateAlbum::operator==(const UpdateAlbum &other) const { return kUpdateFields.equal(_f, other._f); }

} // namespace kivelo
