#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One album of a household (a row of `albums`). An album with a parent is a child album of that
// album; one without is a top-level album. The screens compare albums by id.
class Album {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        std::optional<QString> parentAlbumId = {};
        QString title = {};
        std::optional<QString> description = {};
        std::optional<QString> emoji = {};
        std::optional<QString> coverImageId = {};
        int sortOrder = 0;
        bool isFavorite = false;
        bool isArchived = false;
        QString createdByUserId = {};
        std::optional<QString> updatedByUserId = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit Album(Fields fields);

    // Strict reader: a missing id, group, title or creator, a value of another type or a date
    // that does not parse throws RecordFormatException naming the key.
    static Album fromJson(const QJsonObject &json);
    // All fourteen keys in field order, nulls included.
    OrderedJsonObject toJson() const;
    QString toString() const;
    // No value equality: code that compares albums compares their ids.

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const std::optional<QString> &parentAlbumId() const { return _f.parentAlbumId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const std::optional<QString> &emoji() const { return _f.emoji; }
    const std::optional<QString> &coverImageId() const { return _f.coverImageId; }
    int sortOrder() const { return _f.sortOrder; }
    bool isFavorite() const { return _f.isFavorite; }
    bool isArchived() const { return _f.isArchived; }
    const QString &createdByUserId() const { return _f.createdByUserId; }
    const std::optional<QString> &updatedByUserId() const { return _f.updatedByUserId; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};


} // namespace kivelo
