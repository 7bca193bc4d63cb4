/*
 * Reads and writes chore categories and gives them their display names. A record passes through
 * one field list for JSON, printing, equality and hashing, while the display name is looked up
 * apart from it in a fixed table. The label is never stored, so toJson still writes the name as it
 * was read.
 */
#include "model/core/chore/chore_category.h"

#include "foundation/core/record_fields.h"
#include <QHash>

namespace kivelo {

namespace {

using ChoreCategoryFields = ChoreCategory::Fields;
using record::Read;

const auto kChoreCategoryFields = record::describe<ChoreCategoryFields>(
    "ChoreCategory",
    record::field("id", &ChoreCategoryFields::id, "id", Read::required),
    record::field("groupId", &ChoreCategoryFields::groupId, "group_id", Read::required),
    record::field("name", &ChoreCategoryFields::name, "name", Read::required),
    record::field("labelKey", &ChoreCategoryFields::labelKey, "label_key", Read::nullable),
    record::field("icon", &ChoreCategoryFields::icon, "icon", Read::nullable),
    record::field("color", &ChoreCategoryFields::color, "color", Read::nullable),
    record::field("defaultPoints", &ChoreCategoryFields::defaultPoints, "default_points", Read::orDefault | Read::anyNumber),
    record::field("sortOrder", &ChoreCategoryFields::sortOrder, "sort_order", Read::orDefault | Read::anyNumber),
    record::field("isPreset", &ChoreCategoryFields::isPreset, "is_preset", Read::orDefault),
    record::field("createdAt", &ChoreCategoryFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &ChoreCategoryFields::updatedAt, "updated_at", Read::nullable));

} // namespace

ChoreCategory::ChoreCategory(Fields fields) : _f(std::move(fields)) {}

ChoreCategory ChoreCategory::fromJson(const QJsonObject &json) { return ChoreCategory(kChoreCategoryFields.readNamed(json)); }
// Goes by the name alone; labelKey plays no part in the lookup.
QString ChoreCategory::localizedName() const { return localizedName(_f.name); }

QString ChoreCategory::localizedName(const QString &name) {
    // Built on the first call and shared by later ones. Keys must be in lower case, because the
    // lookup lowers the name first and an entry such as "Pet" would never match.
    static const QHash<QString, QString> labels{
        {QStringLiteral("cleaning"), QStringLiteral("掃除")}, {QStringLiteral("laundry"), QStringLiteral("洗濯")},
        {QStringLiteral("cooking"), QStringLiteral("料理")}, {QStringLiteral("shopping"), QStringLiteral("買い物")},
        {QStringLiteral("childcare"), QStringLiteral("育児")}, {QStringLiteral("education"), QStringLiteral("教育")},
        {QStringLiteral("pet"), QStringLiteral("ペット")}, {QStringLiteral("garbage"), QStringLiteral("ゴミ出し")},
        {QStringLiteral("other"), QStringLiteral("その他")}};
    // The fallback is the name as given, not its lowered form: "Pet" finds "pet" and gives "ペット",
    // while "Garden" has no entry and stays "Garden". Spaces are not trimmed, so " pet" comes back
    // unchanged too.
    return labels.value(name.toLower(), name);
}

OrderedJsonObject ChoreCategory::toJson() const { return kChoreCategoryFields.toJson(_f); }
QString ChoreCategory::toString() const { return kChoreCategoryFields.toString(_f); }
// Compares the stored fields, not the labels: categories named "pet" and "Pet" show the same
// label, yet their names differ.
bool ChoreCategory::operator==(const ChoreCategory &other) const { return kChoreCategoryFields.equal(_f, other._f); }
size_t qHash(const ChoreCategory &value, size_t seed) { return kChoreCategoryFields.hash(value.fields(), seed); }

} // namespace kivelo
