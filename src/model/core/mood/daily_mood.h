#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/account/user.h"
#include "model/core/media/app_image.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kivelo {

// The link of a mood to one stored picture (a row of `daily_mood_images`), with the picture when
// it was read along. It has no id of its own.
class DailyMoodImage {
public:
    struct Fields {
        QString dailyMoodId = {};
        QString imageId = {};
        int displayOrder = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
        std::optional<AppImage> image = {};
    };

    explicit DailyMoodImage(Fields fields);
    static DailyMoodImage fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const DailyMoodImage &other) const;

    const Fields &fields() const { return _f; }
    const QString &dailyMoodId() const { return _f.dailyMoodId; }
    const QString &imageId() const { return _f.imageId; }
    int displayOrder() const { return _f.displayOrder; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }
    const std::optional<AppImage> &image() const { return _f.image; }

private:
    Fields _f;
};
size_t qHash(const DailyMoodImage &link, size_t seed = 0);

// One recorded mood of one member (a row of `daily_moods`): the mood on the scale of mood_scale.h,
// an optional diary, the private flag (a private mood is seen by its author only) and the moment,
// read with its author and its picture links embedded.
class DailyMood {
public:
    struct Fields {
        QString id = {};
        QString userId = {};
        QString groupId = {};
        int moodType = 0;
        std::optional<QString> diaryText = {};
        bool isPrivate = false;
        Timestamp recordedAt = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
        std::optional<User> user = {};
        QList<DailyMoodImage> moodImages = {};
    };

    DailyMood();
    explicit DailyMood(Fields fields);
    static DailyMood fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const DailyMood &other) const;

    const Fields &fields() const { return *_f; }
    const QString &id() const { return _f->id; }
    const QString &userId() const { return _f->userId; }
    const QString &groupId() const { return _f->groupId; }
    int moodType() const { return _f->moodType; }
    const std::optional<QString> &diaryText() const { return _f->diaryText; }
    bool isPrivate() const { return _f->isPrivate; }
    const Timestamp &recordedAt() const { return _f->recordedAt; }
    const std::optional<Timestamp> &createdAt() const { return _f->createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f->updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f->deletedAt; }
    const std::optional<User> &user() const { return _f->user; }
    const QList<DailyMoodImage> &moodImages() const { return _f->moodImages; }

    // The stored pictures of the links that carry one, in the links' order.
    QList<AppImage> images() const;
    // The recorded moment in local time.
    QDateTime recordedAtLocal() const;

private:
    // Shared between copies: a month's moods are copied whole by every filter and view.
    std::shared_ptr<const Fields> _f;
};
size_t qHash(const DailyMood &mood, size_t seed = 0);

} // namespace kivelo
