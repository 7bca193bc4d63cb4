#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QString>

#include <optional>

namespace kivelo {

// What the creation dialog hands over for a new album: always all five keys, nulls included. The
// data source adds the group and the creating member itself.
class CreateAlbum {
public:
    struct Fields {
        std::optional<QString> parentAlbumId = {};
        QString title = {};
        std::optional<QString> description = {};
        std::optional<QString> coverImageId = {};
        int sortOrder = 0;
    };

    explicit CreateAlbum(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const CreateAlbum &other) const;

    const Fields &fields() const { return _f; }
    const std::optional<QString> &parentAlbumId() const { return _f.parentAlbumId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const std::optional<QString> &coverImageId() const { return _f.coverImageId; }
    int sortOrder() const { return _f.sortOrder; }

private:
    Fields _f;
};

// An album edit: title and description, both always written; no description clears the stored one.
class UpdateAlbum {
public:
    struct Fields {
        QString title = {};
        std::optional<QString> description = {};
    };

    explicit UpdateAlbum(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const UpdateAlbum &other) const;

    const Fields &fields() const { return _f; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }

private:
    Fields _f;
};

} // namespace kivelo
