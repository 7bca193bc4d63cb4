#include "model/core/account/avatar.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = Avatar::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "Avatar",
    record::field("id", &F::id, "id", Read::required),
    record::field("name", &F::name, "name", Read::required),
    record::field("url", &F::url, "url", Read::required),
    record::field("sort", &F::sort, "sort", Read::orDefault | Read::anyNumber),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::required));

} // namespace

Avatar::Avatar(Fields fields) : _f(std::move(fields)) {}

Avatar::Avatar(QString id, QString name, QString url, int sort, Timestamp createdAt, Timestamp updatedAt)
    : _f{std::move(id), std::move(name), std::move(url), sort, createdAt, updatedAt} {}

Avatar Avatar::fromJson(const QJsonObject& json) { return Avatar(kFields.readNamed(json)); }
OrderedJsonObject Avatar::toJson() const { return kFields.toJson(_f); }
QString Avatar::toString() const { return kFields.toString(_f); }
bool Avatar::operator==(const Avatar& other) const { return kFields.equal(_f, other._f); }
size_t qHash(const Avatar& avatar, size_t seed) { return kFields.hash(avatar.fields(), seed); }

}  // namespace kivelo
