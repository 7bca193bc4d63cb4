#pragma once

#include "data/create_once.h"
#include "model/core/album/album.h"
#include "widgets/dialog_frame.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kivelo {

class ProviderContainer;

// Asks for a name and an optional description and creates an album: a top-level one without a
// parent, else a child album of that parent. Closes itself after a successful create and then
// hands the new album to `onCreated`; a failure keeps the input and says why.
class AlbumCreationDialog : public DialogFrame {
    Q_OBJECT

public:
    AlbumCreationDialog(ProviderContainer &container, std::optional<QString> parentAlbumId,
                        std::function<void(const Album &)> onCreated, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QPlainTextEdit *descriptionField() const { return _description; }
    QPushButton *createButton() const { return _create; }

private:
    static QCoro::Task<void> create(AlbumCreationDialog *dialog);
    void setCreating(bool creating);

    ProviderContainer &_container;
    std::optional<QString> _parentAlbumId;
    // The new album's id, the same for every Create of this dialog.
    CreateOnce _newAlbum;
    std::function<void(const Album &)> _onCreated;
    QLineEdit *_name;
    QPlainTextEdit *_description;
    QPushButton *_cancel;
    QPushButton *_create;
};

// The album's title and description for editing, with Save and Delete. The owner does the work in
// `onSave` / `onDelete` and closes the dialog on success.
class AlbumEditDialog : public DialogFrame {
    Q_OBJECT

public:
    AlbumEditDialog(const Album &album, std::function<void(QString title, std::optional<QString> description)> onSave,
                    std::function<void()> onDelete, QWidget *parent);

    QLineEdit *titleField() const { return _title; }
    QPlainTextEdit *descriptionField() const { return _description; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *deleteButton() const { return _delete; }

private:
    QLineEdit *_title;
    QPlainTextEdit *_description;
    QPushButton *_save;
    QPushButton *_delete;
};

// A field style shared by the album dialogs: filled, rounded, without a border line.
void styleAlbumField(QWidget *field);

} // namespace kivelo
