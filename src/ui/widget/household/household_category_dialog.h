#pragma once

#include "model/core/household/book_category.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class ReorderableList;

// The categories of the current book, of one kind: add, rename (name and emoji), delete (the
// entries stay) and, for expense categories, drag into a new order that is stored as every
// category's position from 0. A write that fails says why and changes nothing on screen.
class HouseholdCategoryManageDialog : public DialogFrame {
    Q_OBJECT

public:
    HouseholdCategoryManageDialog(ProviderContainer &container, bool isExpense, QWidget *parent);

    bool isExpense() const { return _isExpense; }
    // The rows on show, as (id, name) pairs in order.
    QStringList shownIds() const;
    ReorderableList *reorderList() const { return _reorder; }

    // The drop of the row at `from` into the gap `gap` (gaps counted before the move).
    QCoro::Task<void> reorder(int from, int gap);

private:
    void render();
    QWidget *row(const QString &id, const QString &name, const std::optional<QString> &emoji, QWidget *parent);
    void openEditor(std::optional<QString> id, QString name, std::optional<QString> emoji);
    static QCoro::Task<void> runReorder(HouseholdCategoryManageDialog *self, int from, int gap);
    static QCoro::Task<void> runDelete(HouseholdCategoryManageDialog *self, QString id, QString name);

    WidgetRef _ref;
    bool _isExpense;
    QVBoxLayout *_listArea = nullptr;
    QWidget *_current = nullptr;
    ReorderableList *_reorder = nullptr;
    QStringList _ids;
};

// The add / edit form of one category: its name (required, kept as typed) and its emoji (none when
// left empty).
class HouseholdCategoryEditDialog : public DialogFrame {
    Q_OBJECT

public:
    // No id: a new category of the current book at the end of its list.
    HouseholdCategoryEditDialog(ProviderContainer &container, bool isExpense, std::optional<QString> id, QString name,
                       std::optional<QString> emoji, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *emojiField() const { return _emoji; }
    QPushButton *saveButton() const { return _save; }
    QCoro::Task<void> submit();

private:
    static QCoro::Task<void> runSubmit(HouseholdCategoryEditDialog *self);

    WidgetRef _ref;
    bool _isExpense;
    std::optional<QString> _id;
    QLineEdit *_name = nullptr;
    QLineEdit *_emoji = nullptr;
    QPushButton *_save = nullptr;
    bool _saving = false;
};

// Invalidates what shows the categories of one kind (the lists and the month's rows).
void invalidateHouseholdCategories(const WidgetRef &ref, bool isExpense);

} // namespace kivelo
