#pragma once

#include "model/core/todo/todo_category.h"
#include "reactive/reactive.h"

#include "widgets/dialog_frame.h"
#include <QPointer>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace kivelo {

class ReorderableColumn;

// Lists the group's todo categories and adds, renames and deletes them. The entries carry drag
// handles, but no order of todo categories is stored: after a drop the list shows the stored
// order again.
class CategoryManageDialog : public DialogFrame {
    Q_OBJECT

public:
    CategoryManageDialog(ProviderContainer &container, QWidget *parent);

private:
    void render();
    QWidget *buildCategoryItem(const TodoCategory &category);

    static QCoro::Task<void> showAddCategoryDialog(CategoryManageDialog *self);
    static QCoro::Task<void> showEditCategoryDialog(CategoryManageDialog *self, TodoCategory category);
    static QCoro::Task<void> confirmDeleteCategory(CategoryManageDialog *self, TodoCategory category);
    static QCoro::Task<bool> writeAndReload(QPointer<CategoryManageDialog> self, QString id, QString name);

    WidgetRef _ref;
    QVBoxLayout *_body;
    QWidget *_content = nullptr;
};

// Shows the manager modally; completes when it closes.
QCoro::Task<void> showCategoryManageDialog(QWidget *parent, ProviderContainer &container);

} // namespace kivelo
