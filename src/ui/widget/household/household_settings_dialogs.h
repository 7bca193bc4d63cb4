#pragma once

#include "data/create_once.h"
#include "model/core/household/book_category.h"
#include "model/core/household/fixed_expense.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QDate>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class AppTextButton;
class HouseholdDataSource;

// The standing monthly budget of each expense category of the book, edited in place row by row:
// a row saves on its own (0 is a budget; an empty or non-number text is refused).
class BudgetSettingDialog : public DialogFrame {
    Q_OBJECT

public:
    BudgetSettingDialog(ProviderContainer &container, std::function<void()> onSaved, QWidget *parent);

    // The row's shown amount ("¥12,000", or "Not set"); empty for an unknown category.
    QString shownBudget(const QString &categoryId) const;
    // The row's editing steps (the same as its chip, field and check button).
    void startEditing(const QString &categoryId);
    QLineEdit *amountField(const QString &categoryId) const;
    QCoro::Task<void> saveBudget(QString categoryId);

private:
    struct RowState {
        bool editing = false;
        bool saving = false;
        QString text;
        bool textSet = false;
    };
    void render();
    static QCoro::Task<void> runSave(BudgetSettingDialog *self, QString categoryId);

    WidgetRef _ref;
    std::function<void()> _onSaved;
    bool _isGroup;
    QVBoxLayout *_area = nullptr;
    QWidget *_current = nullptr;
    QHash<QString, RowState> _rows;
    QHash<QString, QString> _shown;
    QHash<QString, QLineEdit *> _fields;
};

// The group's closing day: month end or a day from 1 to 31, with an example of the resulting
// period. Save stays off until the stored day has loaded, so it never writes over a day the user
// did not see.
class ClosingDateSettingDialog : public DialogFrame {
    Q_OBJECT

public:
    ClosingDateSettingDialog(ProviderContainer &container, std::function<void()> onSaved, QWidget *parent);

    QComboBox *dayBox() const { return _day; }
    AppTextButton *saveButton() const { return _save; }
    QLabel *exampleLabel() const { return _example; }
    QCoro::Task<void> save();

private:
    void render();
    void showExample();
    static QCoro::Task<void> runSave(ClosingDateSettingDialog *self);

    WidgetRef _ref;
    std::function<void()> _onSaved;
    bool _taken = false;
    bool _saving = false;
    QComboBox *_day = nullptr;
    QWidget *_choice = nullptr;
    QWidget *_status = nullptr;
    QWidget *_exampleBox = nullptr;
    QLabel *_example = nullptr;
    AppTextButton *_save = nullptr;
};

// The book's fixed monthly expenses in two sections, those running and those ended (an end date
// before today); a card opens its form, Add an empty one.
class FixedExpenseManageDialog : public DialogFrame {
    Q_OBJECT

public:
    FixedExpenseManageDialog(ProviderContainer &container, std::function<void()> onSaved, QWidget *parent);

    // The names of the cards in the active and in the ended section.
    QStringList activeNames() const { return _active; }
    QStringList endedNames() const { return _ended; }
    void openForm(std::optional<FixedExpense> fixedExpense);

private:
    void render();

    WidgetRef _ref;
    std::function<void()> _onSaved;
    bool _isGroup;
    QVBoxLayout *_area = nullptr;
    QWidget *_current = nullptr;
    QStringList _active;
    QStringList _ended;
};

// Adds or changes one fixed expense: name, amount above 0, category, payment day 1 to 31, an
// optional end date (clearable) and a memo.
class FixedExpenseFormDialog : public DialogFrame {
    Q_OBJECT

public:
    FixedExpenseFormDialog(ProviderContainer &container, QList<ExpenseCategory> categories, bool isGroup,
                           std::optional<FixedExpense> fixedExpense, std::function<void()> onSaved, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *amountField() const { return _amount; }
    QComboBox *categoryBox() const { return _category; }
    QComboBox *dayBox() const { return _day; }
    QPlainTextEdit *memoField() const { return _memo; }
    std::optional<QDate> endDate() const { return _endDate; }
    void setEndDate(std::optional<QDate> date);
    QCoro::Task<void> save();
    QCoro::Task<void> remove();

private:
    static QCoro::Task<void> runSave(FixedExpenseFormDialog *self);
    static QCoro::Task<void> runRemove(FixedExpenseFormDialog *self);
    // Runs the write with saving shown; a failure is said and keeps the form as it is, a success
    // closes it and reports the change.
    static QCoro::Task<void> runWrite(FixedExpenseFormDialog *self,
                                      std::function<QCoro::Task<void>(HouseholdDataSource &)> write);
    static QCoro::Task<void> pickEndDate(FixedExpenseFormDialog *self);
    void setSaving(bool saving);

    WidgetRef _ref;
    bool _isGroup;
    std::optional<FixedExpense> _fixed;
    // The new fixed expense's id, the same for every save of this form.
    CreateOnce _create;
    std::function<void()> _onSaved;
    std::optional<QDate> _endDate;
    bool _saving = false;
    QLineEdit *_name = nullptr;
    QLineEdit *_amount = nullptr;
    QComboBox *_category = nullptr;
    QComboBox *_day = nullptr;
    QPushButton *_endButton = nullptr;
    QPushButton *_clearEnd = nullptr;
    QPlainTextEdit *_memo = nullptr;
    QPushButton *_save = nullptr;
};

// The three settings dialogs as the page opens them: over `window`, returning at once; `onSaved`
// runs after each save.
void showBudgetSettingDialog(QWidget *window, ProviderContainer &container, std::function<void()> onSaved);
void showClosingDateSettingDialog(QWidget *window, ProviderContainer &container, std::function<void()> onSaved);
void showFixedExpenseManageDialog(QWidget *window, ProviderContainer &container, std::function<void()> onSaved);

} // namespace kivelo
