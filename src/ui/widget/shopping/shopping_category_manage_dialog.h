#pragma once

#include "model/core/shopping/shopping_list_item.h"
#include "ui/components/category_manager.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivelo {

// Asks for a shopping category's name, to add one or to rename `category`. Saving (the button or
// Enter in the field) hands the trimmed name to `onSave`, which answers whether the write went
// through; the dialog closes only then, and otherwise stays open with the name and the reason. A
// blank name is never sent.
class ShoppingCategoryEditDialog : public CategoryEditor {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<bool>(QString)>;
    ShoppingCategoryEditDialog(std::optional<ShoppingListCategory> category, OnSave onSave, QWidget *parent);
};

// Lists the group's shopping categories in their order; the user drags them into a new order
// (stored as the whole order), adds, renames and deletes them.
class ShoppingCategoryManageDialog : public CategoryManager {
    Q_OBJECT

public:
    ShoppingCategoryManageDialog(ProviderContainer &container, QWidget *parent);

    // A drop: the row at `oldIndex` goes to the gap `newIndex` (counted before the move).
    void reorder(int oldIndex, int newIndex);
};

// Shows the manager modally over `parent`; completes when it closes.
QCoro::Task<void> showShoppingCategoryManageDialog(QWidget *parent, ProviderContainer &container);

} // namespace kivelo
