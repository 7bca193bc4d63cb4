/*
 * Converts comments on a mood to and from JSON with one field table, which also drives printing,
 * equality and hashing. fromJson fills the fields, reading the author through readUser, and hands
 * them to the constructor.
 */
#include "model/core/mood/mood_comment.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

// Reads the embedded author; a format failure inside it is rethrown with the outer key added, so
// the message can be traced to its place in the comment.
User readUser(const JsonReader &r, const QString &key) {
    try {
        return User::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

using MoodCommentFields = MoodComment::Fields;
using record::Read;

// Both timestamps are required here, while a mood's own may be null. Only the embedded author may
// be absent.
const auto kMoodCommentFields = record::describe<MoodCommentFields>(
    "MoodComment",
    record::field("id", &MoodCommentFields::id, "id", Read::required),
    record::field("dailyMoodId", &MoodCommentFields::dailyMoodId, "daily_mood_id", Read::required),
    record::field("userId", &MoodCommentFields::userId, "user_id", Read::required),
    record::field("groupId", &MoodCommentFields::groupId, "group_id", Read::required),
    record::field("content", &MoodCommentFields::content, "content", Read::required),
    record::field("createdAt", &MoodCommentFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &MoodCommentFields::updatedAt, "updated_at", Read::required),
    record::field("user", &MoodCommentFields::user, "user", Read::nullable, readUser));

} // namespace

MoodComment::MoodComment(Fields fields) : _f(std::move(fields)) {}
MoodComment MoodComment::fromJson(const QJsonObject &json) { return MoodComment(kMoodCommentFields.readNamed(json)); }
OrderedJsonObject MoodComment::toJson() const { return kMoodCommentFields.toJson(_f); }
QString MoodComment::toString() const { return kMoodCommentFields.toString(_f); }
bool MoodComment::operator==(const MoodComment &other) const { return kMoodCommentFields.equal(_f, other._f); }
// Shares the table with operator==, keeping hash and equality in step.
size_t qHash(const MoodComment &comment, size_t seed) { return kMoodCommentFields.hash(comment.fields(), seed); }

} // namespace kivelo
