#pragma once

#include "model/core/shopping/shopping_list_item.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class ReorderableList;

// Asks for a shopping category's name, to add one or to rename `category`. Saving (the button or
// Enter in the field) hands the trimmed name to `onSave`, which answers whether the write went
// through; the dialog closes only then, and otherwise stays open with the name and the reason. A
// blank name is never sent.
class ShoppingCategoryEditDialog : public DialogFrame {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<bool>(QString)>;
    ShoppingCategoryEditDialog(std::optional<ShoppingListCategory> category, OnSave onSave, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QPushButton *saveButton() const { return _save; }
    QString errorText() const;

private:
    static QCoro::Task<void> save(ShoppingCategoryEditDialog *self);
    void setSaving(bool saving);

    bool _adding;
    OnSave _onSave;
    bool _saving = false;
    QLineEdit *_name;
    QLabel *_error;
    QPushButton *_cancel;
    QPushButton *_save;
};

// Lists the group's shopping categories in their order; the user drags them into a new order
// (stored as the whole order), adds, renames and deletes them.
class ShoppingCategoryManageDialog : public DialogFrame {
    Q_OBJECT

public:
    ShoppingCategoryManageDialog(ProviderContainer &container, QWidget *parent);

    ReorderableList *list() const { return _list; }
    // A drop: the row at `oldIndex` goes to the gap `newIndex` (counted before the move).
    void reorder(int oldIndex, int newIndex);

private:
    void render();
    QWidget *buildTile(const ShoppingListCategory &category);
    static QCoro::Task<void> add(ShoppingCategoryManageDialog *self);
    static QCoro::Task<void> rename(ShoppingCategoryManageDialog *self, ShoppingListCategory category);
    static QCoro::Task<void> remove(ShoppingCategoryManageDialog *self, ShoppingListCategory category);
    static QCoro::Task<void> writeOrder(ShoppingCategoryManageDialog *self, QList<ShoppingListCategory> order);
    static QCoro::Task<bool> writeName(QPointer<ShoppingCategoryManageDialog> self, QString id, QString name);

    WidgetRef _ref;
    QVBoxLayout *_body;
    QWidget *_content = nullptr;
    ReorderableList *_list = nullptr;
    QList<ShoppingListCategory> _shown;
    bool _writingOrder = false;
};

// Shows the manager modally over `parent`; completes when it closes.
QCoro::Task<void> showShoppingCategoryManageDialog(QWidget *parent, ProviderContainer &container);

} // namespace kivelo
