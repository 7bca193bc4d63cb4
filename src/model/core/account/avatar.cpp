/*
 * Reads an avatar from JSON and writes, prints, compares and hashes it through a single field
 * table. Each of these operations hands the private field struct to that table, so a field added
 * to the struct takes part in none of them until it gets a table entry.
 */
#include "model/core/account/avatar.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using AvatarFields = Avatar::Fields;
using record::Read;

const auto kAvatarFields = record::describe<AvatarFields>(
    "Avatar",
    record::field("id", &AvatarFields::id, "id", Read::required),
    record::field("name", &AvatarFields::name, "name", Read::required),
    record::field("url", &AvatarFields::url, "url", Read::required),
    record::field("sort", &AvatarFields::sort, "sort", Read::orDefault | Read::anyNumber),
    record::field("createdAt", &AvatarFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &AvatarFields::updatedAt, "updated_at", Read::required));

} // namespace

Avatar::Avatar(Fields fields) : _f(std::move(fields)) {}

// The values fill Fields by position, so this order must match the declaration order there; id,
// name and url share one type, and a swap would still compile.
Avatar::Avatar(QString id, QString name, QString url, int sort, Timestamp createdAt, Timestamp updatedAt)
    : _f{std::move(id), std::move(name), std::move(url), sort, createdAt, updatedAt} {}

Avatar Avatar::fromJson(const QJsonObject& json) { return Avatar(kAvatarFields.readNamed(json)); }
OrderedJsonObject Avatar::toJson() const { return kAvatarFields.toJson(_f); }
QString Avatar::toString() const { return kAvatarFields.toString(_f); }
bool Avatar::operator==(const Avatar& other) const { return kAvatarFields.equal(_f, other._f); }
size_t qHash(const Avatar& avatar, size_t seed) { return kAvatarFields.hash(avatar.fields(), seed); }

}  // namespace kivelo
