/*
 * Declares a comment as a plain value, built from JSON or from filled Fields and then read through
 * const accessors. There are no setters, so a change means building a new comment from altered
 * Fields.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/account/user.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// A member's comment on a mood (a row of `mood_comments`), with its author embedded.
class MoodComment {
public:
    struct Fields {
        QString id = {};
        QString dailyMoodId = {};
        QString userId = {};
        QString groupId = {};
        QString content = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<User> user = {};
    };

    explicit MoodComment(Fields fields);
    static MoodComment fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const MoodComment &other) const;

    // This and the other reference accessors point into the comment, so do not keep a reference
    // taken from a temporary.
    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &dailyMoodId() const { return _f.dailyMoodId; }
    const QString &userId() const { return _f.userId; }
    const QString &groupId() const { return _f.groupId; }
    const QString &content() const { return _f.content; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    // Can be empty even though userId is set, because reading requires only the id; check it
    // before use.
    const std::optional<User> &user() const { return _f.user; }

private:
    Fields _f;
};
size_t qHash(const MoodComment &comment, size_t seed = 0);

} // namespace kivelo
