#include "model/core/chore/chore_reward.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChoreReward::Fields;
using record::Read;

AppImage readImage(const JsonReader &r, const QString &key) {
    try {
        return AppImage::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

const auto kFields = record::describe<F>(
    "ChoreReward",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("description", &F::description, "description", Read::nullable),
    record::field("points", &F::points, "points", Read::required | Read::anyNumber),
    record::field("icon", &F::icon, "icon", Read::nullable),
    record::field("imageId", &F::imageId, "image_id", Read::nullable),
    record::field("image", &F::image, "image", Read::nullable, readImage),
    record::field("isActive", &F::isActive, "is_active", Read::orDefault),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault | Read::anyNumber),
    record::field("createdBy", &F::createdBy, "created_by", Read::nullable),
    record::field("createdByUserJson", &F::createdByUserJson, "created_by_user", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

ChoreReward::ChoreReward(Fields fields) : _f(std::move(fields)) {}

ChoreReward ChoreReward::fromJson(const QJsonObject &json) { return ChoreReward(kFields.readNamed(json)); }
ChoreReward ChoreReward::fromListRow(const QJsonObject &json) {
    try {
        const JsonReader r(json);
        // The table's rules, then the two numbers again without truncation.
        Fields f = kFields.read(r);
        f.points = r.integer(QStringLiteral("points"));
        f.sortOrder = r.integer(QStringLiteral("sort_order"), 0);
        f.image = std::nullopt;
        return ChoreReward(std::move(f));
    } catch (const RecordFormatException &e) {
        throw kFields.named(e);
    }
}

OrderedJsonObject ChoreReward::toJson() const { return kFields.toJson(_f); }
QString ChoreReward::toString() const { return kFields.toString(_f); }
bool ChoreReward::operator==(const ChoreReward &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreReward &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
