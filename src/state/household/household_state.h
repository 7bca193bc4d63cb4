#pragma once

#include "data/household_data_source.h"
#include "model/core/household/balance_history.h"
#include "model/core/household/book_entry.h"
#include "model/core/household/book_category.h"
#include "model/core/household/fixed_expense.h"
#include "model/core/household/monthly_expense_and_budget.h"
#include "model/core/household/monthly_income_and_budget.h"
#include "reactive/reactive.h"
#include "state/household/household_period.h"

#include <QDate>
#include <QHash>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

namespace kivelo {

// The household page's views, in side-panel order.
enum class HouseholdViewMode { expense, income, balance };

// What the content area shows: the view's category lists, one category of the shown month, or one
// entry (with the state to go back to).
struct HouseholdContentState {
    enum class Kind { list, categoryDetail, itemDetail };
    Kind kind = Kind::list;
    // Category detail: the category, its emoji (never empty: the lists put in a default) and its
    // budget of the month (expenses only).
    QString categoryId;
    QString categoryName;
    QString emoji;
    std::optional<double> budget;
    bool isExpense = true;
    // Item detail: the entry and the state it was opened from.
    QString itemId;
    std::shared_ptr<const HouseholdContentState> previousState;

    static HouseholdContentState list() { return {}; }
    static HouseholdContentState categoryDetail(QString categoryId, QString categoryName, QString emoji,
                                                std::optional<double> budget, bool isExpense);
    static HouseholdContentState itemDetail(QString itemId, bool isExpense, HouseholdContentState previous);
};

// One month of a category's four-month trend; a null or missing total reads as 0.
struct MonthlyExpenseTotal {
    Timestamp month;
    double total = 0.0;
    static MonthlyExpenseTotal fromJson(const QJsonObject &json);
};
struct MonthlyIncomeTotal {
    Timestamp month;
    double total = 0.0;
    static MonthlyIncomeTotal fromJson(const QJsonObject &json);
};

// The key of a category's entries of one month in one book: equal for the same category, the same
// year and month (day ignored) and the same book.
struct ExpenseForMonthParam {
    QString categoryId;
    QDate month;
    bool isGroup = true;
    bool operator==(const ExpenseForMonthParam &other) const {
        return categoryId == other.categoryId && month.year() == other.month.year() &&
               month.month() == other.month.month() && isGroup == other.isGroup;
    }
};
using IncomeForMonthParam = ExpenseForMonthParam;
inline size_t qHash(const ExpenseForMonthParam &key, size_t seed = 0) {
    return ::qHash(key.categoryId, seed) ^ ::qHash(key.month.year()) ^ ::qHash(key.month.month()) ^
           ::qHash(key.isGroup);
}

namespace HouseholdTotals {
// The month rows sorted by their category's position in `categories`; rows of categories not in
// the list go last (the order among equal keys is kept).
template<typename Row, typename Category>
QList<Row> sortedByCategory(QList<Row> rows, const QList<Category> &categories) {
    QHash<QString, int> order;
    for (const Category &c : categories) order.insert(c.id(), c.sortOrder());
    std::stable_sort(rows.begin(), rows.end(), [&order](const Row &a, const Row &b) {
        return order.value(a.categoryId(), 999999) < order.value(b.categoryId(), 999999);
    });
    return rows;
}
double totalExpense(const QList<MonthlyExpenseAndBudget> &rows);
double totalBudget(const QList<MonthlyExpenseAndBudget> &rows);
double totalIncome(const QList<MonthlyIncomeAndBudget> &rows);
} // namespace HouseholdTotals

// Navigation of the household page; kept while the program runs.
extern const StateProvider<QDate> householdShowingMonthProvider;
extern const StateProvider<bool> useGroupHouseholdProvider;
extern const StateProvider<HouseholdViewMode> householdViewModeProvider;
extern const StateProvider<HouseholdContentState> householdContentStateProvider;

extern const FutureProvider<std::optional<int>> closingDateProvider;
extern const FutureProvider<QList<ExpenseCategory>> expenseCategoriesProvider;
extern const FutureProvider<QList<IncomeCategory>> incomeCategoriesProvider;
// The shown month's categories of the current book, in category order.
extern const FutureProvider<QList<MonthlyExpenseAndBudget>> monthlyExpensesAndBudgetsProvider;
extern const FutureProvider<QList<MonthlyIncomeAndBudget>> monthlyIncomesAndBudgetsProvider;
extern const FutureProvider<double> totalExpenseProvider;
extern const FutureProvider<double> totalBudgetProvider;
extern const FutureProvider<double> totalIncomeProvider;
extern const FutureProvider<QList<BalanceHistory>> balanceHistoryProvider;
extern const FutureProvider<QList<FixedExpense>> fixedExpensesProvider;
extern const FutureProvider<QList<DefaultBudget>> defaultBudgetsProvider;

extern const FutureProviderFamily<QList<MonthlyExpenseTotal>, QString> pastFourMonthsExpensesProvider;
extern const FutureProviderFamily<QList<MonthlyIncomeTotal>, QString> pastFourMonthsIncomesProvider;
extern const FutureProviderFamily<QList<Expense>, ExpenseForMonthParam> expenseForMonthProvider;
extern const FutureProviderFamily<QList<Income>, IncomeForMonthParam> incomeForMonthProvider;
extern const FutureProviderFamily<std::optional<Expense>, QString> expenseProvider;
extern const FutureProviderFamily<std::optional<Income>, QString> incomeProvider;

} // namespace kivelo
