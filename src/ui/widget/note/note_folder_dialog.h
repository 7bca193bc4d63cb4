#pragma once

#include "data/create_once.h"
#include "model/core/note/note_folder.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QGridLayout;

namespace kivelo {

// Adds a note folder or edits `folder`: an emoji (chosen from a small picker that keeps the
// recently chosen ones) and a name. A failed save keeps the dialog open with what was typed.
class NoteFolderDialog : public DialogFrame {
    Q_OBJECT

public:
    NoteFolderDialog(ProviderContainer &container, std::optional<NoteFolder> folder, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QPushButton *emojiButton() const { return _emojiButton; }
    QPushButton *saveButton() const { return _save; }
    QWidget *picker() const { return _picker; }
    QString selectedEmoji() const { return _emoji; }
    void chooseEmoji(const QString &emoji);

private:
    void togglePicker();
    void showCategory(int index);
    static QCoro::Task<void> runSave(NoteFolderDialog *self);

    ProviderContainer &_container;
    std::optional<NoteFolder> _folder;
    QString _emoji;
    QLineEdit *_name = nullptr;
    QPushButton *_emojiButton = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
    QWidget *_picker = nullptr;
    QGridLayout *_grid = nullptr;
    QWidget *_gridHolder = nullptr;
    bool _saving = false;
    // The new folder's id, the same for every save of this dialog.
    CreateOnce _create;
};

// Opens the dialog over `parent`; completes when it closes.
QCoro::Task<void> showNoteFolderDialog(QWidget *parent, ProviderContainer &container, std::optional<NoteFolder> folder);
// The same for a new folder and for `folder`.
QCoro::Task<void> showAddNoteFolderDialog(QWidget *parent, ProviderContainer &container);
QCoro::Task<void> showEditNoteFolderDialog(QWidget *parent, ProviderContainer &container, NoteFolder folder);

} // namespace kivelo
