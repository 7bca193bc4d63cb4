#pragma once

#include "model/core/household/book_entry.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kivelo {

struct ExpenseReceiptChanges;
struct NewExpenseAttempts;

// The form of one expense or income: a new one (name, amount, date, category; for an expense also
// the payer and receipt pictures), or a stored one to change or delete. Required values are
// checked before anything is sent; a write that fails keeps the dialog open with everything
// entered and says why; a second press while a write runs does nothing, and a new expense keeps
// one id for all its attempts, so it is never stored twice.
class HouseholdEntryDialog : public DialogFrame {
    Q_OBJECT

public:
    // How receipt files are picked (the platform's file dialog unless a test sets another).
    using FilePicker = std::function<QStringList(QWidget *parent)>;
    static void setFilePicker(FilePicker picker);

    // A new expense or income, with the category chosen at first (or none).
    HouseholdEntryDialog(ProviderContainer &container, bool isExpense, std::optional<QString> initialCategoryId,
                         QWidget *parent);
    // A stored expense to change; `onUpdated` after a save, `onDeleted` after the deletion.
    HouseholdEntryDialog(ProviderContainer &container, Expense expense, std::function<void()> onUpdated,
                         std::function<void()> onDeleted, QWidget *parent);
    HouseholdEntryDialog(ProviderContainer &container, Income income, std::function<void()> onUpdated,
                         std::function<void()> onDeleted, QWidget *parent);
    ~HouseholdEntryDialog() override;

    bool isExpense() const { return _isExpense; }
    bool isEditing() const { return _editing; }
    bool isSaving() const { return _saving; }
    QLineEdit *nameField() const { return _name; }
    QLineEdit *amountField() const { return _amount; }
    QComboBox *categoryBox() const { return _category; }
    QComboBox *payerBox() const { return _payer; }
    QPlainTextEdit *noteField() const { return _note; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *deleteButton() const { return _delete; }
    QDate date() const;
    void setDate(const QDate &day);
    // The receipts on show: stored ones not marked for removal, then the picked files.
    int receiptCount() const;
    QStringList pickedFiles() const;
    // The same as the picture strip's buttons; a file that cannot be used is refused with a message.
    void addFiles(const QStringList &paths);
    void removePickedFile(int index);
    void markStoredForRemoval(const QString &imageId);

    // Register / Save, and the deletion after its confirmation (for tests: the same as the buttons).
    QCoro::Task<void> submit();
    QCoro::Task<void> confirmDelete();

private:
    void build();
    void renderCategories();
    void renderPayers();
    void renderReceipts();
    void setSaving(bool saving);
    void fitBody();
    QString saveText() const;
    std::optional<QString> selectedCategory() const;
    static QCoro::Task<void> runSubmit(HouseholdEntryDialog *self);
    static QCoro::Task<void> runDelete(HouseholdEntryDialog *self);
    static QCoro::Task<void> pickDate(HouseholdEntryDialog *self);

    WidgetRef _ref;
    bool _isExpense;
    bool _editing = false;
    std::optional<Expense> _expense;
    std::optional<Income> _income;
    std::function<void()> _onUpdated;
    std::function<void()> _onDeleted;
    std::optional<QString> _initialCategoryId;
    // The id a new expense is stored under, the same for every attempt of this dialog.
    // The expense a failed attempt of this form stored, so that registering again stores it once.
    std::shared_ptr<NewExpenseAttempts> _attempts;
    QString _initialAmountText;
    QDateTime _date;
    bool _saving = false;
    bool _deleting = false;
    bool _categoryChosen = false;
    std::shared_ptr<ExpenseReceiptChanges> _receipts;

    QWidget *_scroll = nullptr;
    QWidget *_body = nullptr;
    QLineEdit *_name = nullptr;
    QLineEdit *_amount = nullptr;
    QPushButton *_dateButton = nullptr;
    QComboBox *_category = nullptr;
    QWidget *_categoryStatus = nullptr;
    QComboBox *_payer = nullptr;
    QWidget *_payerRow = nullptr;
    QPlainTextEdit *_note = nullptr;
    QWidget *_receiptStrip = nullptr;
    QHBoxLayout *_receiptRow = nullptr;
    QPushButton *_save = nullptr;
    QPushButton *_delete = nullptr;
};

// The four forms of the household under their own names; one implementation serves them all,
// since an expense and an income differ only in a few rows.

// A new expense, with the category chosen at first (or none).
class ExpenseFormPanel : public HouseholdEntryDialog {
    Q_OBJECT

public:
    ExpenseFormPanel(ProviderContainer &container, std::optional<QString> initialCategoryId, QWidget *parent)
        : HouseholdEntryDialog(container, true, std::move(initialCategoryId), parent) {}
};

// A new income, with the category chosen at first (or none).
class IncomeFormPanel : public HouseholdEntryDialog {
    Q_OBJECT

public:
    IncomeFormPanel(ProviderContainer &container, std::optional<QString> initialCategoryId, QWidget *parent)
        : HouseholdEntryDialog(container, false, std::move(initialCategoryId), parent) {}
};

// A stored expense to change or delete.
class ExpenseEditDialog : public HouseholdEntryDialog {
    Q_OBJECT

public:
    ExpenseEditDialog(ProviderContainer &container, Expense expense, std::function<void()> onUpdated,
                      std::function<void()> onDeleted, QWidget *parent)
        : HouseholdEntryDialog(container, std::move(expense), std::move(onUpdated), std::move(onDeleted), parent) {}
};

// A stored income to change or delete.
class IncomeEditDialog : public HouseholdEntryDialog {
    Q_OBJECT

public:
    IncomeEditDialog(ProviderContainer &container, Income income, std::function<void()> onUpdated,
                     std::function<void()> onDeleted, QWidget *parent)
        : HouseholdEntryDialog(container, std::move(income), std::move(onUpdated), std::move(onDeleted), parent) {}
};

} // namespace kivelo
