/*
 * Extracts a three-field summary from member rows, singly or as a list. The kept fields go through
 * a field table; further columns are then read purely to validate the row, so a summary can fail
 * over data it does not contain.
 */
#include "model/core/account/user_summary.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using UserSummaryFields = UserSummary::Fields;
using record::Read;

const auto kUserSummaryFields = record::describe<UserSummaryFields>(
    "UserSummary",
    record::field("id", &UserSummaryFields::id, "id", Read::required),
    record::field("userId", &UserSummaryFields::userId, "user_id", Read::nullable),
    record::field("name", &UserSummaryFields::name, "name", Read::nullable));

} // namespace

UserSummary::UserSummary(Fields fields) : _f(std::move(fields)) {}

// userId and name have the same type, so a call that swaps them still compiles.
UserSummary::UserSummary(QString id, std::optional<QString> userId, std::optional<QString> name)
    : _f{std::move(id), std::move(userId), std::move(name)} {}

UserSummary UserSummary::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    // Runs before the checks below, so a bad `id` is reported ahead of a bad `created_at`.
    Fields f = kUserSummaryFields.read(r);
    // Checked so a member row of the wrong shape is noticed here, but not kept.
    r.stringOrNull(QStringLiteral("group_id"));
    r.stringOrNull(QStringLiteral("email"));
    r.timestamp(QStringLiteral("created_at"));
    r.booleanOrNull(QStringLiteral("is_admin"));
    return UserSummary(std::move(f));
}

QList<UserSummary> UserSummary::fromList(const QJsonArray& list) {
    QList<UserSummary> result;
    result.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue item = list.at(i);
        if (!item.isObject()) {
            // One non-object, say at index 1, throws with the key "[1]" and discards the entries
            // already read.
            throw RecordFormatException(QStringLiteral("[%1]").arg(i), JsonReader::mismatch("object", item));
        }
        result.append(fromJson(item.toObject()));
    }
    return result;
}

}  // namespace kivelo
