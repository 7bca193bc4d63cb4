#include "model/core/mood/mood_comment.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

User readUser(const JsonReader &r, const QString &key) {
    try {
        return User::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

using F = MoodComment::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "MoodComment",
    record::field("id", &F::id, "id", Read::required),
    record::field("dailyMoodId", &F::dailyMoodId, "daily_mood_id", Read::required),
    record::field("userId", &F::userId, "user_id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("content", &F::content, "content", Read::required),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::required),
    record::field("user", &F::user, "user", Read::nullable, readUser));

} // namespace

MoodComment::MoodComment(Fields fields) : _f(std::move(fields)) {}
MoodComment MoodComment::fromJson(const QJsonObject &json) { return MoodComment(kFields.readNamed(json)); }
OrderedJsonObject MoodComment::toJson() const { return kFields.toJson(_f); }
QString MoodComment::toString() const { return kFields.toString(_f); }
bool MoodComment::operator==(const MoodComment &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const MoodComment &comment, size_t seed) { return kFields.hash(comment.fields(), seed); }

} // namespace kivelo
