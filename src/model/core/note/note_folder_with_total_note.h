/*
 * Holds a folder list and a note total with no setters; to change one, copy fields(), alter the
 * copy and construct a new object.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "model/core/note/note_folder.h"

#include <QJsonObject>
#include <QList>

namespace kivelo {

// The folder panel's answer: the group's folders with their counts and the count of all notes.
class NoteFolderWithTotalNote {
public:
    struct Fields {
        QList<NoteFolder> noteFolders = {};
        int totalNote = 0;

        bool operator==(const Fields &) const = default;
    };

    // Equal to a value made from Fields{}: no folders and a total of 0.
    NoteFolderWithTotalNote();
    explicit NoteFolderWithTotalNote(Fields fields);

    static NoteFolderWithTotalNote fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const NoteFolderWithTotalNote &other) const;

    const Fields &fields() const { return _f; }
    // The reference points into this object, so don't keep it beyond the object's life.
    const QList<NoteFolder> &noteFolders() const { return _f.noteFolders; }
    int totalNote() const { return _f.totalNote; }

private:
    Fields _f;
};

size_t qHash(const NoteFolderWithTotalNote &value, size_t seed = 0);

} // namespace kivelo
