#pragma once

#include "ui/components/category_manager.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivelo {

// The categories of the current book, of one kind: add, rename (name and emoji), delete (the
// entries stay) and, for expense categories, drag into a new order that is stored as every
// category's position from 0. A write that fails says why.
class HouseholdCategoryManageDialog : public CategoryManager {
    Q_OBJECT

public:
    HouseholdCategoryManageDialog(ProviderContainer &container, bool isExpense, QWidget *parent);

    bool isExpense() const { return _isExpense; }
    ReorderableList *reorderList() const { return list(); }

    // The drop of the row at `from` into the gap `gap` (gaps counted before the move).
    QCoro::Task<void> reorder(int from, int gap) { return reorderRows(from, gap); }

private:
    bool _isExpense;
};

// The add / edit form of one category: its name (required, kept as typed) and its emoji (none when
// left empty).
class HouseholdCategoryEditDialog : public CategoryEditor {
    Q_OBJECT

public:
    // No id: a new category of the current book at the end of its list.
    HouseholdCategoryEditDialog(ProviderContainer &container, bool isExpense, std::optional<QString> id, QString name,
                                std::optional<QString> emoji, QWidget *parent);
};

// Invalidates what shows the categories of one kind (the lists and the month's rows).
void invalidateHouseholdCategories(const WidgetRef &ref, bool isExpense);

} // namespace kivelo
