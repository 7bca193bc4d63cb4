/*
 * Declares the value sent to create a note; it is filled through Fields and not changed by any
 * member function afterwards.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// What a new note writes: the empty title, no content, not private (the note state builds it).
class CreateNote {
public:
    // The caller supplies the id and the group and user ids; left out, they stay empty strings,
    // and nothing here checks them.
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> content = {};
        std::optional<QString> folderId = {};
        QString groupId = {};
        QString createdUserId = {};
        bool isPrivate = false;

        // Compares the members directly, so a new member counts here at once, but in CreateNote's
        // own comparison only once the table has a row for it.
        bool operator==(const Fields &) const = default;
    };

    explicit CreateNote(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const CreateNote &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &content() const { return _f.content; }
    const std::optional<QString> &folderId() const { return _f.folderId; }
    const QString &groupId() const { return _f.groupId; }
    const QString &createdUserId() const { return _f.createdUserId; }
    bool isPrivate() const { return _f.isPrivate; }

private:
    Fields _f;
};

size_t qHash(const CreateNote &input, size_t seed = 0);

} // namespace kivelo
