#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/note/note_folder.h"
#include "model/core/note/note_images.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// A note: its title, its stored document (`content`, delta JSON or older plain text), its folder
// and pictures when read along. Every reader of notes (the note list, the calendar's linked notes,
// the dashboard) goes through fromJson.
class Note {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> content = {};
        std::optional<QString> folderId = {};
        QString groupId = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
        QString createdUserId = {};
        bool isPrivate = false;
        std::optional<NoteFolder> folder = {};
        QList<NoteImages> noteImages = {};

        bool operator==(const Fields &) const = default;
    };

    explicit Note(Fields fields);

    static Note fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Note &other) const;

    // A copy with the fields `change` sets, any of them.
    template<typename Change>
    Note copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return Note(std::move(f));
    }
    Note copyWithNoteImages(QList<NoteImages> images) const;
    Note copyWithContent(std::optional<QString> content) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &content() const { return _f.content; }
    const std::optional<QString> &folderId() const { return _f.folderId; }
    const QString &groupId() const { return _f.groupId; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }
    const QString &createdUserId() const { return _f.createdUserId; }
    bool isPrivate() const { return _f.isPrivate; }
    const std::optional<NoteFolder> &folder() const { return _f.folder; }
    const QList<NoteImages> &noteImages() const { return _f.noteImages; }

private:
    Fields _f;
};

size_t qHash(const Note &note, size_t seed = 0);

} // namespace kivelo
