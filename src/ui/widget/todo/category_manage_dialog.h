#pragma once

#include "ui/components/category_manager.h"

#include <qcoro/qcorotask.h>

namespace kivelo {

// Lists the group's todo categories and adds, renames and deletes them. The entries carry drag
// handles, but no order of todo categories is stored: after a drop the list shows the stored
// order again.
class CategoryManageDialog : public CategoryManager {
    Q_OBJECT

public:
    CategoryManageDialog(ProviderContainer &container, QWidget *parent);
};

// Shows the manager modally; completes when it closes.
QCoro::Task<void> showCategoryManageDialog(QWidget *parent, ProviderContainer &container);

} // namespace kivelo
