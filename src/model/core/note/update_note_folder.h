/*
 * Carries the values of one folder edit, fixed at construction and read through accessors.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// What editing a folder writes; the order is the stored folder's.
class UpdateNoteFolder {
public:
    struct Fields {
        QString id = {};
        QString name = {};
        // Plain text, although NoteFolder::emoji is optional: code that copies a stored folder
        // must choose a string for nullopt.
        QString emoji = {};
        QString groupId = {};
        // Copy this from the stored folder; left unset, the edit carries position 0.
        int order = 0;
        Timestamp updatedAt = {};

        bool operator==(const Fields &) const = default;
    };

    explicit UpdateNoteFolder(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const UpdateNoteFolder &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    const QString &emoji() const { return _f.emoji; }
    const QString &groupId() const { return _f.groupId; }
    int order() const { return _f.order; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const UpdateNoteFolder &input, size_t seed = 0);

} // namespace kivelo
