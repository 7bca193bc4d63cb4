#pragma once

#include "data/create_once.h"
#include "model/core/shopping/shopping_list_item.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kivelo {

// The one dialog for shopping items. Add mode (no item): several names at once, one category for
// all, whether to notify the others. Edit mode: one item's name, memo, category and pictures, or
// deleting it. Picture removals and additions are collected and reach the backend only when Save
// is pressed. A save that fails keeps the dialog open with everything entered (pictures marked
// for removal and files added included) and says why; nothing is shown as saved unless it was.
class ShoppingItemFormDialog : public DialogFrame {
    Q_OBJECT

public:
    // How files are picked (the platform's file dialog unless a test sets another).
    using FilePicker = std::function<QStringList(QWidget *parent)>;
    static void setFilePicker(FilePicker picker);

    ShoppingItemFormDialog(ProviderContainer &container, std::optional<ShoppingListItem> item,
                           std::optional<ShoppingListCategory> defaultCategory, QWidget *parent);

    bool isEditing() const { return _item.has_value(); }
    bool isSaving() const { return _saving; }
    bool isLoadingPictures() const { return _loadingPictures; }
    QWidget *nameField() const;
    QPlainTextEdit *memoField() const { return _memo; }
    QComboBox *categoryBox() const { return _category; }
    QCheckBox *notifyBox() const { return _notify; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *deleteButton() const { return _delete; }
    std::optional<QString> selectedCategoryId() const { return _categoryId; }
    // The pictures on show: stored ones not marked for removal, then the files added.
    int visiblePictureCount() const;
    const QStringList &newImageFiles() const { return _newFiles; }
    const QList<ShoppingListItemImage> &imagesToDelete() const { return _toDelete; }
    QString errorText() const;

    // The same as the picture strip's buttons.
    void markForRemoval(const QString &imageId);
    void removeNewFile(int index);
    void addFiles(const QStringList &paths);

private:
    QString nameText() const;
    void renderCategories();
    void renderPictures();
    void setSaving(bool saving);
    void showError(const QString &text);
    bool hasUnsavedInput() const;
    void fitBody();

    static QCoro::Task<void> loadPictures(ShoppingItemFormDialog *self);
    static QCoro::Task<void> save(ShoppingItemFormDialog *self);
    static QCoro::Task<void> deleteItem(ShoppingItemFormDialog *self);

    WidgetRef _ref;
    std::optional<ShoppingListItem> _item;
    std::optional<QString> _categoryId;
    bool _saving = false;
    // The new items' ids, the same for every Add of this form.
    CreateOnce _create;
    bool _loadingPictures = false;
    QList<ShoppingListItemImage> _existing;
    QStringList _newFiles;
    QList<ShoppingListItemImage> _toDelete;

    QScrollArea *_scroll = nullptr;
    QWidget *_body = nullptr;
    QPlainTextEdit *_names = nullptr;
    QLineEdit *_name = nullptr;
    QPlainTextEdit *_memo = nullptr;
    QComboBox *_category = nullptr;
    QWidget *_categoryStandIn = nullptr;
    QVBoxLayout *_categoryArea = nullptr;
    QVBoxLayout *_pictureArea = nullptr;
    QWidget *_pictures = nullptr;
    QCheckBox *_notify = nullptr;
    QLabel *_error = nullptr;
    QPushButton *_delete = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
};

// Shows the dialog modally over `parent`; completes when it closes.
QCoro::Task<void> showShoppingItemFormDialog(QWidget *parent, ProviderContainer &container,
                                             std::optional<ShoppingListItem> item,
                                             std::optional<ShoppingListCategory> defaultCategory);

} // namespace kivelo
