#include "model/core/chore/chore_category.h"

#include "foundation/core/record_fields.h"
#include <QHash>

namespace kivelo {

namespace {

using F = ChoreCategory::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "ChoreCategory",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("name", &F::name, "name", Read::required),
    record::field("labelKey", &F::labelKey, "label_key", Read::nullable),
    record::field("icon", &F::icon, "icon", Read::nullable),
    record::field("color", &F::color, "color", Read::nullable),
    record::field("defaultPoints", &F::defaultPoints, "default_points", Read::orDefault | Read::anyNumber),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault | Read::anyNumber),
    record::field("isPreset", &F::isPreset, "is_preset", Read::orDefault),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

ChoreCategory::ChoreCategory(Fields fields) : _f(std::move(fields)) {}

ChoreCategory ChoreCategory::fromJson(const QJsonObject &json) { return ChoreCategory(kFields.readNamed(json)); }
QString ChoreCategory::localizedName() const { return localizedName(_f.name); }

QString ChoreCategory::localizedName(const QString &name) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("cleaning"), QStringLiteral("掃除")}, {QStringLiteral("laundry"), QStringLiteral("洗濯")},
        {QStringLiteral("cooking"), QStringLiteral("料理")}, {QStringLiteral("shopping"), QStringLiteral("買い物")},
        {QStringLiteral("childcare"), QStringLiteral("育児")}, {QStringLiteral("education"), QStringLiteral("教育")},
        {QStringLiteral("pet"), QStringLiteral("ペット")}, {QStringLiteral("garbage"), QStringLiteral("ゴミ出し")},
        {QStringLiteral("other"), QStringLiteral("その他")}};
    return labels.value(name.toLower(), name);
}

OrderedJsonObject ChoreCategory::toJson() const { return kFields.toJson(_f); }
QString ChoreCategory::toString() const { return kFields.toString(_f); }
bool ChoreCategory::operator==(const ChoreCategory &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreCategory &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
