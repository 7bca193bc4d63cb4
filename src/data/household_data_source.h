#pragma once

#include "data/preferences_service.h"
#include "foundation/core/timestamp.h"
#include "model/core/household/balance_history.h"
#include "model/core/household/default_budget.h"
#include "model/core/household/book_entry.h"
#include "model/core/household/book_category.h"
#include "model/core/household/fixed_expense.h"
#include "model/core/household/monthly_expense_and_budget.h"
#include "model/core/household/monthly_income_and_budget.h"
#include "reactive/provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class SupabaseClient;

// The household budget's access to the backend: the budget period's category totals, the balance
// history and the four-month trends (backend functions), the entries of one category and period,
// single entries, the categories, fixed expenses and budgets of a book, and the book settings.
//
// Every call reads the current group (and, where the book needs it, the member) from the
// preferences when it runs. The group's book has no member; a personal book is the member's own.
// A call that lacks the ids it needs returns its empty result and sends nothing: in particular a
// personal book without a saved member lists nothing rather than the group's book. Backend
// failures and rows that do not read are thrown to the caller.
//
// Budget periods are given by their first instant and their last included second (23:59:59 local,
// as the label shows it); entry lists take every instant before the next second, so an entry
// stamped 23:59:59.5 on a closing day belongs to its period, as in the backend's totals.
class HouseholdDataSource {
public:
    explicit HouseholdDataSource(PreferencesService preferences = {}, SupabaseClient *client = nullptr);

    QCoro::Task<QList<MonthlyExpenseAndBudget>> fetchMonthlyExpensesAndBudgets(Timestamp start, Timestamp end,
                                                                              bool isGroup);
    QCoro::Task<QList<MonthlyIncomeAndBudget>> fetchMonthlyIncomesAndBudgets(Timestamp start, Timestamp end,
                                                                            bool isGroup);
    // closingDate as stored (none: not set; 0: month end).
    QCoro::Task<QList<BalanceHistory>> fetchBalanceHistory(std::optional<int> closingDate, bool isGroup);
    // The backend's rows ({month, total_expense}), latest month first.
    QCoro::Task<QList<QJsonObject>> fetchPastMonthsExpenseTotals(QString expenseCategoryId);
    QCoro::Task<QList<QJsonObject>> fetchPastMonthsIncomeTotals(QString incomeCategoryId);
    QCoro::Task<std::optional<int>> fetchClosingDate();

    // The category's entries of the period, newest first.
    QCoro::Task<QList<Expense>> fetchExpensesForMonth(QString expenseCategoryId, Timestamp start, Timestamp end);
    QCoro::Task<QList<Income>> fetchIncomesForMonth(QString incomeCategoryId, Timestamp start, Timestamp end);
    // One entry by its id with its category (and receipts), or none.
    QCoro::Task<std::optional<Expense>> fetchExpense(QString id);
    QCoro::Task<std::optional<Income>> fetchIncome(QString id);

    QCoro::Task<QList<ExpenseCategory>> fetchExpenseCategories(bool isGroup);
    QCoro::Task<QList<IncomeCategory>> fetchIncomeCategories(bool isGroup);
    QCoro::Task<QList<FixedExpense>> fetchFixedExpenses(bool isGroup);
    // The budgets of both books of the group.
    QCoro::Task<QList<DefaultBudget>> fetchDefaultBudgets();

    // Writes. A write that needs the group (and the member, for rows recording who wrote them)
    // sends nothing without it. Changes and deletions by id name the row only.
    // A create's `id` is the one its form keeps for every attempt (insertOnce: sent again, it stores
    // the row once, with the fields of the latest attempt); empty, a new one is made.
    // Stores a new expense under `id` and answers that id; none when nothing was sent.
    QCoro::Task<std::optional<QString>> createExpense(Timestamp date, QString categoryId, QString name,
                                                      std::optional<QString> note, std::optional<QString> payerId,
                                                      double amount, QString id = {});
    // Leaves the payer, the recorder and the creation time as they are.
    QCoro::Task<void> updateExpense(QString id, QString categoryId, QString name, double amount, Timestamp date,
                                    std::optional<QString> note);
    // The row only.
    QCoro::Task<void> deleteExpense(QString id);
    // Links the pictures to the expense in one request, in list order; nothing for an empty list.
    QCoro::Task<void> insertExpenseImages(QString expenseId, QStringList imageIds);
    // Removes the links of these pictures; nothing for an empty list.
    QCoro::Task<void> deleteExpenseImages(QStringList imageIds);

    QCoro::Task<void> createIncome(Timestamp date, QString categoryId, QString name, std::optional<QString> note,
                                   double amount, QString id = {});
    QCoro::Task<void> updateIncome(QString id, QString categoryId, QString name, double amount, Timestamp date,
                                   std::optional<QString> note);
    QCoro::Task<void> deleteIncome(QString id);

    // Adds a category at position sortOrder of the book.
    QCoro::Task<void> createExpenseCategory(std::optional<QString> emoji, QString name, int sortOrder, bool isGroup,
                                            QString id = {});
    QCoro::Task<void> createIncomeCategory(std::optional<QString> emoji, QString name, int sortOrder, bool isGroup,
                                           QString id = {});
    QCoro::Task<void> updateExpenseCategory(QString id, QString name, std::optional<QString> emoji);
    QCoro::Task<void> updateIncomeCategory(QString id, QString name, std::optional<QString> emoji);
    // Soft deletions: the entries of the category stay.
    QCoro::Task<void> deleteExpenseCategory(QString id);
    QCoro::Task<void> deleteIncomeCategory(QString id);
    // Stores the sort order of each category as the caller numbered it, in one request.
    QCoro::Task<void> updateExpenseCategorySortOrder(QList<ExpenseCategory> categories);

    QCoro::Task<void> createFixedExpense(QString name, double amount, QString categoryId, int dayOfMonth,
                                         std::optional<Timestamp> endDate, std::optional<QString> note,
                                         bool isGroup, QString id = {});
    // A cleared end date is stored as null.
    QCoro::Task<void> updateFixedExpense(QString id, QString name, double amount, QString categoryId, int dayOfMonth,
                                         std::optional<Timestamp> endDate, std::optional<QString> note);
    QCoro::Task<void> deleteFixedExpense(QString id);

    // Sets the category's standing budget (one row per category of the group, overwritten).
    QCoro::Task<void> updateDefaultBudget(QString expenseCategoryId, bool isGroup, double amount);
    // 0: month end.
    QCoro::Task<void> updateClosingDate(int closingDate);


    // The select of both expense reads: the expense, its category and its receipt pictures.
    static const QString kExpenseSelect;

private:
    struct Ids {
        std::optional<QString> group;
        std::optional<QString> member;
        // The member a book's rows and functions name: none for the group's book.
        std::optional<QString> book(bool isGroup) const;
    };
    // The saved group id, then (when asked) the saved member id.
    static QCoro::Task<Ids> bookIds(HouseholdDataSource self, bool readMember);
    static QCoro::Task<QList<MonthlyExpenseAndBudget>> runMonthlyExpenses(HouseholdDataSource self, Timestamp start,
                                                                          Timestamp end, bool isGroup);
    static QCoro::Task<QList<MonthlyIncomeAndBudget>> runMonthlyIncomes(HouseholdDataSource self, Timestamp start,
                                                                        Timestamp end, bool isGroup);
    static QCoro::Task<QList<BalanceHistory>> runBalanceHistory(HouseholdDataSource self,
                                                                std::optional<int> closingDate, bool isGroup);
    static QCoro::Task<QList<QJsonObject>> runPastMonths(HouseholdDataSource self, QString function,
                                                         QString categoryParameter, QString categoryId);
    static QCoro::Task<std::optional<int>> runClosingDate(HouseholdDataSource self);
    static QCoro::Task<QList<Expense>> runExpensesForMonth(HouseholdDataSource self, QString categoryId,
                                                           Timestamp start, Timestamp end);
    static QCoro::Task<QList<Income>> runIncomesForMonth(HouseholdDataSource self, QString categoryId,
                                                         Timestamp start, Timestamp end);
    static QCoro::Task<std::optional<Expense>> runExpense(HouseholdDataSource self, QString id);
    static QCoro::Task<std::optional<Income>> runIncome(HouseholdDataSource self, QString id);
    static QCoro::Task<QJsonArray> runBookRows(HouseholdDataSource self, QString table, QString order, bool isGroup,
                                               bool liveOnly);
    static QCoro::Task<QList<ExpenseCategory>> runExpenseCategories(HouseholdDataSource self, bool isGroup);
    static QCoro::Task<QList<IncomeCategory>> runIncomeCategories(HouseholdDataSource self, bool isGroup);
    static QCoro::Task<QList<FixedExpense>> runFixedExpenses(HouseholdDataSource self, bool isGroup);
    static QCoro::Task<QList<DefaultBudget>> runDefaultBudgets(HouseholdDataSource self);
    // What a new row needs besides its fields.
    enum class Owner { group, recorder, book, bookAndRecorder };
    // False when the ids it needs are missing (nothing sent).
    static QCoro::Task<bool> runInsert(HouseholdDataSource self, QString table, QJsonObject row, Owner owner,
                                       bool isGroup);
    static QCoro::Task<void> runInsertOnly(HouseholdDataSource self, QString table, QJsonObject row, Owner owner,
                                           bool isGroup);
    static QCoro::Task<std::optional<QString>> runCreateExpense(HouseholdDataSource self, QJsonObject row);
    static QCoro::Task<void> runPatch(HouseholdDataSource self, QString table, QString id, QJsonObject values);
    static QCoro::Task<void> runDelete(HouseholdDataSource self, QString table, QString id);
    static QCoro::Task<void> runInsertLinks(HouseholdDataSource self, QString expenseId, QStringList imageIds);
    static QCoro::Task<void> runDeleteLinks(HouseholdDataSource self, QStringList imageIds);
    static QCoro::Task<void> runSortOrder(HouseholdDataSource self, QList<ExpenseCategory> categories);
    static QCoro::Task<void> runUpdateDefaultBudget(HouseholdDataSource self, QString expenseCategoryId, bool isGroup,
                                                    double amount);
    static QCoro::Task<void> runUpdateClosingDate(HouseholdDataSource self, int closingDate);
    SupabaseClient *client() const;

    PreferencesService _preferences;
    SupabaseClient *_client;
};

// The data source of the running client (the process-wide backend client), kept.
inline const Provider<std::shared_ptr<HouseholdDataSource>> householdDataSourceProvider{
    [](Ref &ref) { return std::make_shared<HouseholdDataSource>(ref.watch(preferencesServiceProvider), nullptr); },
    {.keepAlive = true, .name = QStringLiteral("householdDataSourceProvider")}};

} // namespace kivelo
