#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// A household's note folder. Embedded in a note it carries no count or order (both read as 0).
class NoteFolder {
public:
    struct Fields {
        QString id = {};
        QString name = {};
        std::optional<QString> emoji = {};
        QString groupId = {};
        int noteCount = 0;
        int order = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};

        bool operator==(const Fields &) const = default;
    };

    explicit NoteFolder(Fields fields);

    // A `note_folders` row, an element of the folder function's list or a note's embedded folder.
    static NoteFolder fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const NoteFolder &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    const std::optional<QString> &emoji() const { return _f.emoji; }
    const QString &groupId() const { return _f.groupId; }
    int noteCount() const { return _f.noteCount; }
    int order() const { return _f.order; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const NoteFolder &folder, size_t seed = 0);

} // namespace kivelo
