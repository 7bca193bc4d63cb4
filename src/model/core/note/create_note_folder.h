/*
 * Declares the value sent to create a note folder, carrying its own id, name, emoji and group.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// What a new folder writes; the backend places it after the group's last folder.
class CreateNoteFolder {
public:
    // All four members are plain strings, so an emoji that was not chosen is an empty string and
    // not an absent value.
    struct Fields {
        QString id = {};
        QString name = {};
        QString emoji = {};
        QString groupId = {};

        bool operator==(const Fields &) const = default;
    };

    // Takes the fields by value, so a caller can move them in.
    explicit CreateNoteFolder(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const CreateNoteFolder &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    const QString &emoji() const { return _f.emoji; }
    const QString &groupId() const { return _f.groupId; }

private:
    Fields _f;
};

size_t qHash(const CreateNoteFolder &input, size_t seed = 0);

} // namespace kivelo
