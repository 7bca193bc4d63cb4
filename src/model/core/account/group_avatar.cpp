#include "model/core/account/group_avatar.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = GroupAvatar::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "GroupAvatar",
    record::field("id", &F::id, "id", Read::required),
    record::field("name", &F::name, "name", Read::orDefault),
    record::field("url", &F::url, "url", Read::orDefault));

} // namespace

GroupAvatar::GroupAvatar(Fields fields) : _f(std::move(fields)) {}

GroupAvatar::GroupAvatar(QString id, QString name, QString url) : _f{std::move(id), std::move(name), std::move(url)} {}

GroupAvatar GroupAvatar::fromJson(const QJsonObject& json) {
    GroupAvatar avatar(kFields.read(json));
    JsonReader(json).stringOrNull(QStringLiteral("type"));
    return avatar;
}

OrderedJsonObject GroupAvatar::toJson() const { return kFields.toJson(_f); }
QString GroupAvatar::toString() const { return kFields.toString(_f); }
bool GroupAvatar::operator==(const GroupAvatar& other) const { return kFields.equal(_f, other._f); }
size_t qHash(const GroupAvatar& avatar, size_t seed) { return kFields.hash(avatar.fields(), seed); }

}  // namespace kivelo
