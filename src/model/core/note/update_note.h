/*
 * Carries the values of one note save, with read access once it is built. Each member of Fields
 * has a default, so one that is forgotten goes through as empty text, nullopt or false without a
 * compiler error.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// What saving a note writes. The creator and the privacy flag are those of the stored note.
class UpdateNote {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        QString content = {};
        // nullopt and an empty string are different values here and compare as unequal.
        std::optional<QString> folderId = {};
        Timestamp updatedAt = {};
        QString groupId = {};
        QString createdUserId = {};
        QString updatedUserId = {};
        bool isPrivate = false;

        // Compares the members directly, while UpdateNote::operator== goes through the field
        // table, where a new member counts once it is listed.
        bool operator==(const Fields &) const = default;
    };

    explicit UpdateNote(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const UpdateNote &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const QString &content() const { return _f.content; }
    const std::optional<QString> &folderId() const { return _f.folderId; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const QString &groupId() const { return _f.groupId; }
    const QString &createdUserId() const { return _f.createdUserId; }
    const QString &updatedUserId() const { return _f.updatedUserId; }
    bool isPrivate() const { return _f.isPrivate; }

private:
    Fields _f;
};

size_t qHash(const UpdateNote &input, size_t seed = 0);

} // namespace kivelo
