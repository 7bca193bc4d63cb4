/*
 * Reads and writes a recorded mood together with its author and picture links, using one field
 * table for the link and one for the mood. DailyMood::fromJson goes through the mood table, which
 * calls User::fromJson for the author and DailyMoodImage::fromJson for each link, and that in turn
 * reads the embedded picture. A link holds its fields directly, while a mood keeps them behind a
 * shared pointer to const.
 */
#include "model/core/mood/daily_mood.h"

#include "foundation/core/record_fields.h"
#include "foundation/core/household_zone.h"

namespace kivelo {

namespace {

// Serves as the field reader for any record type with a static fromJson; here it reads the author
// and the picture.
template<typename Record>
Record readEmbedded(const JsonReader &r, const QString &key) {
    try {
        return Record::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        // Passes the failure on with the outer key added, since the inner record knows only its
        // own keys.
        throw e.nestedIn(key);
    }
}

// Gives the list reader the same reader-and-key shape as readEmbedded, so that the table can take
// it.
QList<DailyMoodImage> readLinks(const JsonReader &r, const QString &key) {
    return r.list(key, &DailyMoodImage::fromJson);
}

using I = DailyMoodImage::Fields;
using DailyMoodFields = DailyMood::Fields;
using record::Read;

// Only the two ids must be present. Unlike the shopping link, this one does not require
// display_order, which starts at 0 in Fields.
const auto kImageFields = record::describe<I>(
    "DailyMoodImage",
    record::field("dailyMoodId", &I::dailyMoodId, "daily_mood_id", Read::required),
    record::field("imageId", &I::imageId, "image_id", Read::required),
    record::field("displayOrder", &I::displayOrder, "display_order", Read::orDefault | Read::anyNumber),
    record::field("createdAt", &I::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &I::updatedAt, "updated_at", Read::nullable),
    record::field("image", &I::image, "image", Read::nullable, readEmbedded<AppImage>));

// The defaults for is_private and mood_images come from Fields: false and an empty list.
const auto kDailyMoodFields = record::describe<DailyMoodFields>(
    "DailyMood",
    record::field("id", &DailyMoodFields::id, "id", Read::required),
    record::field("userId", &DailyMoodFields::userId, "user_id", Read::required),
    record::field("groupId", &DailyMoodFields::groupId, "group_id", Read::required),
    record::field("moodType", &DailyMoodFields::moodType, "mood_type", Read::required | Read::anyNumber),
    record::field("diaryText", &DailyMoodFields::diaryText, "diary_text", Read::nullable),
    record::field("isPrivate", &DailyMoodFields::isPrivate, "is_private", Read::orDefault),
    record::field("recordedAt", &DailyMoodFields::recordedAt, "recorded_at", Read::required),
    record::field("createdAt", &DailyMoodFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &DailyMoodFields::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &DailyMoodFields::deletedAt, "deleted_at", Read::nullable),
    record::field("user", &DailyMoodFields::user, "user", Read::nullable, readEmbedded<User>),
    record::field("moodImages", &DailyMoodFields::moodImages, "mood_images", Read::orDefault, readLinks));

} // namespace

DailyMoodImage::DailyMoodImage(Fields fields) : _f(std::move(fields)) {}
DailyMoodImage DailyMoodImage::fromJson(const QJsonObject &json) { return DailyMoodImage(kImageFields.readNamed(json)); }
OrderedJsonObject DailyMoodImage::toJson() const { return kImageFields.toJson(_f); }
QString DailyMoodImage::toString() const { return kImageFields.toString(_f); }
bool DailyMoodImage::operator==(const DailyMoodImage &other) const { return kImageFields.equal(_f, other._f); }
size_t qHash(const DailyMoodImage &link, size_t seed) { return kImageFields.hash(link.fields(), seed); }

// Allocates default fields instead of leaving the pointer null, because the accessors dereference
// it unchecked. A mood that has been moved from does hold null and must be assigned again before
// it is read.
DailyMood::DailyMood() : _f(std::make_shared<const Fields>()) {}
DailyMood::DailyMood(Fields fields) : _f(std::make_shared<const Fields>(std::move(fields))) {}
DailyMood DailyMood::fromJson(const QJsonObject &json) { return DailyMood(kDailyMoodFields.readNamed(json)); }
OrderedJsonObject DailyMood::toJson() const { return kDailyMoodFields.toJson(*_f); }
QString DailyMood::toString() const { return kDailyMoodFields.toString(*_f); }
// Copies share one pointer and compare equal at once; moods read separately are compared field by
// field.
bool DailyMood::operator==(const DailyMood &other) const { return _f == other._f || kDailyMoodFields.equal(*_f, *other._f); }
size_t qHash(const DailyMood &mood, size_t seed) { return kDailyMoodFields.hash(mood.fields(), seed); }

// The result can be shorter than moodImages, so positions in the two lists need not match: with
// three links of which the second has no picture, index 1 holds the third link's picture.
QList<AppImage> DailyMood::images() const {
    QList<AppImage> out;
    for (const DailyMoodImage &link : _f->moodImages) {
        if (link.image()) {
            out.append(*link.image());
        }
    }
    return out;
}

// The zone is HouseholdZone's choice; the stored moment stays unchanged.
QDateTime DailyMood::recordedAtLocal() const { return HouseholdZone::toLocal(_f->recordedAt.toDateTime()); }

} // namespace kivelo
