/*
 * Loads what the household page shows and holds its navigation state. The loaders are bound to the
 * providers at the end and reach one another through `ref`: the closing day and the shown month
 * give a period, the period selects the month's rows, the categories order them, and the totals
 * are summed from those rows. Watching the data source, the book switch or the month ties a loaded
 * value to it, so a change there loads the value again without an explicit call.
 */
#include "state/household/household_state.h"

#include "foundation/core/json_reader.h"
#include "foundation/core/app_clock.h"

namespace kivelo {

// The item fields and previousState keep their defaults, so a category state carries nothing to go
// back to. A missing budget stays nullopt, which is distinct from a budget of 0.
HouseholdContentState HouseholdContentState::categoryDetail(QString categoryId, QString categoryName, QString emoji,
                                                            std::optional<double> budget, bool isExpense) {
    HouseholdContentState s;
    s.kind = Kind::categoryDetail;
    s.categoryId = std::move(categoryId);
    s.categoryName = std::move(categoryName);
    s.emoji = std::move(emoji);
    s.budget = budget;
    s.isExpense = isExpense;
    return s;
}

// `previous` is moved into a shared constant object, so copies of this state share it instead of
// copying the whole chain. An entry opened from a category finds that category's name, emoji and
// budget there; its own category fields stay empty.
HouseholdContentState HouseholdContentState::itemDetail(QString itemId, bool isExpense,
                                                        HouseholdContentState previous) {
    HouseholdContentState s;
    s.kind = Kind::itemDetail;
    s.itemId = std::move(itemId);
    s.isExpense = isExpense;
    s.previousState = std::make_shared<const HouseholdContentState>(std::move(previous));
    return s;
}

namespace {

// The two kinds of total differ only in the JSON key of the amount, which the caller passes. Total
// must offer assignable `month` and `total` fields.
template<typename Total>
Total readTotal(const QJsonObject &json, const QString &key) {
    const JsonReader r(json);
    Total out;
    out.month = r.timestamp(QStringLiteral("month"));
    out.total = r.numberOrNull(key).value_or(0.0);
    return out;
}

} // namespace

MonthlyExpenseTotal MonthlyExpenseTotal::fromJson(const QJsonObject &json) {
    return readTotal<MonthlyExpenseTotal>(json, QStringLiteral("total_expense"));
}

MonthlyIncomeTotal MonthlyIncomeTotal::fromJson(const QJsonObject &json) {
    return readTotal<MonthlyIncomeTotal>(json, QStringLiteral("total_income"));
}

namespace HouseholdTotals {
// A row without an amount counts as 0 instead of making the sum unknown: 1200, none and 300 give
// 1500. An empty list gives 0.
double totalExpense(const QList<MonthlyExpenseAndBudget> &rows) {
    double sum = 0.0;
    for (const auto &row : rows) sum += row.totalExpense().value_or(0.0);
    return sum;
}
// Sums over the same kind of rows as the expenses, so a row with a budget but no spending still
// adds its budget.
double totalBudget(const QList<MonthlyExpenseAndBudget> &rows) {
    double sum = 0.0;
    for (const auto &row : rows) sum += row.amount().value_or(0.0);
    return sum;
}
double totalIncome(const QList<MonthlyIncomeAndBudget> &rows) {
    double sum = 0.0;
    for (const auto &row : rows) sum += row.totalIncome().value_or(0.0);
    return sum;
}
} // namespace HouseholdTotals

namespace {

// The day of the month stays in the value. That is harmless because the period calculation uses
// only year and month: the 3rd and the 28th of May show the same period.
QDate currentMonth(Ref &) { return AppClock::today(); }

// No closing day is passed on as nullopt, which the period calculation treats as the calendar
// month.
QCoro::Task<std::optional<int>> loadClosingDate(Ref ref) {
    auto source = ref.watch(householdDataSourceProvider);
    co_return co_await source->fetchClosingDate();
}

// The book switch is watched, not just read, so flipping it loads the other book's categories.
QCoro::Task<QList<ExpenseCategory>> loadExpenseCategories(Ref ref) {
    auto source = ref.watch(householdDataSourceProvider);
    const bool isGroup = ref.watch(useGroupHouseholdProvider);
    co_return co_await source->fetchExpenseCategories(isGroup);
}

QCoro::Task<QList<IncomeCategory>> loadIncomeCategories(Ref ref) {
    auto source = ref.watch(householdDataSourceProvider);
    const bool isGroup = ref.watch(useGroupHouseholdProvider);
    co_return co_await source->fetchIncomeCategories(isGroup);
}

// The shown month's totals per category of one kind (expenses or incomes, as `fetch` reads them),
// in the order of that kind's categories.
template<typename Row, typename Category>
QCoro::Task<QList<Row>> loadMonthlyTotals(Ref ref,
                                          QCoro::Task<QList<Row>> (HouseholdDataSource::*fetch)(Timestamp, Timestamp, bool),
                                          const FutureProvider<QList<Category>> *categoriesProvider) {
    // The source, the book and the month are taken before the first co_await, so one load works
    // with the values of one moment even if the user moves on while it waits.
    auto source = ref.watch(householdDataSourceProvider);
    const bool isGroup = ref.watch(useGroupHouseholdProvider);
    const QDate month = ref.watch(householdShowingMonthProvider);
    const std::optional<int> closingDate = co_await ref.future(closingDateProvider);
    // The rows cannot be requested before the closing day is known: with 25, May asks for April 26
    // to May 25, and with none for May 1 to May 31.
    const ClosingPeriod period = HouseholdPeriod::calculate(month, closingDate);
    QList<Row> rows = co_await ((*source).*fetch)(period.start, period.end, isGroup);
    // The categories provide only the order here. Their provider watches the same book switch, so
    // after a switch the rows and their order are both loaded again.
    const QList<Category> categories = co_await ref.future(*categoriesProvider);
    co_return HouseholdTotals::sortedByCategory(std::move(rows), categories);
}

// Not a coroutine itself: it hands over the task of the template, whose arguments are copied into
// that coroutine's frame. The pointer to the categories provider stays valid during the wait
// because it points to a global.
QCoro::Task<QList<MonthlyExpenseAndBudget>> loadMonthlyExpenses(Ref ref) {
    return loadMonthlyTotals(ref, &HouseholdDataSource::fetchMonthlyExpensesAndBudgets, &expenseCategoriesProvider);
}

QCoro::Task<QList<MonthlyIncomeAndBudget>> loadMonthlyIncomes(Ref ref) {
    return loadMonthlyTotals(ref, &HouseholdDataSource::fetchMonthlyIncomesAndBudgets, &incomeCategoriesProvider);
}

// The expense and budget sums await the same provider, so both follow from one set of rows and
// invalidating that provider reaches both.
QCoro::Task<double> loadTotalExpense(Ref ref) {
    co_return HouseholdTotals::totalExpense(co_await ref.future(monthlyExpensesAndBudgetsProvider));
}
QCoro::Task<double> loadTotalBudget(Ref ref) {
    co_return HouseholdTotals::totalBudget(co_await ref.future(monthlyExpensesAndBudgetsProvider));
}
QCoro::Task<double> loadTotalIncome(Ref ref) {
    co_return HouseholdTotals::totalIncome(co_await ref.future(monthlyIncomesAndBudgetsProvider));
}

// The closing day goes to the source as it is, without a period calculated here. The shown month
// is not watched, so paging through months does not reload the history.
QCoro::Task<QList<BalanceHistory>> loadBalanceHistory(Ref ref) {
    auto source = ref.watch(householdDataSourceProvider);
    const bool isGroup = ref.watch(useGroupHouseholdProvider);
    const std::optional<int> closingDate = co_await ref.future(closingDateProvider);
    co_return co_await source->fetchBalanceHistory(closingDate, isGroup);
}

QCoro::Task<QList<FixedExpense>> loadFixedExpenses(Ref ref) {
    auto source = ref.watch(householdDataSourceProvider);
    const bool isGroup = ref.watch(useGroupHouseholdProvider);
    co_return co_await source->fetchFixedExpenses(isGroup);
}

QCoro::Task<QList<DefaultBudget>> loadDefaultBudgets(Ref ref) {
    auto source = ref.watch(householdDataSourceProvider);
    // The fetch takes no book argument. The switch is watched for its effect alone, so that
    // changing the book fetches again.
    ref.watch(useGroupHouseholdProvider);
    co_return co_await source->fetchDefaultBudgets();
}

// A category's totals of the last four periods, expenses or incomes as `fetch` reads them.
using PastTotalsRead = QCoro::Task<QList<QJsonObject>> (HouseholdDataSource::*)(QString);

// `fetch` and Total have to be of the same kind: a row that lacks the key Total reads would
// silently become a total of 0, not an error.
template<typename Total>
QCoro::Task<QList<Total>> loadPastTotals(Ref ref, QString categoryId, PastTotalsRead fetch) {
    auto source = ref.watch(householdDataSourceProvider);
    ref.watch(useGroupHouseholdProvider);
    const QList<QJsonObject> rows = co_await ((*source).*fetch)(categoryId);
    QList<Total> out;
    for (const QJsonObject &row : rows) out.append(Total::fromJson(row));
    co_return out;
}

QCoro::Task<QList<MonthlyExpenseTotal>> loadPastExpenses(Ref ref, QString categoryId) {
    return loadPastTotals<MonthlyExpenseTotal>(ref, std::move(categoryId),
                                               &HouseholdDataSource::fetchPastMonthsExpenseTotals);
}

QCoro::Task<QList<MonthlyIncomeTotal>> loadPastIncomes(Ref ref, QString categoryId) {
    return loadPastTotals<MonthlyIncomeTotal>(ref, std::move(categoryId),
                                              &HouseholdDataSource::fetchPastMonthsIncomeTotals);
}

// The month comes from the key and not from the shown month, so a list already open keeps its
// month when the page moves on.
QCoro::Task<QList<Expense>> loadExpensesForMonth(Ref ref, ExpenseForMonthParam key) {
    auto source = ref.watch(householdDataSourceProvider);
    const std::optional<int> closingDate = co_await ref.future(closingDateProvider);
    const ClosingPeriod period = HouseholdPeriod::calculate(key.month, closingDate);
    co_return co_await source->fetchExpensesForMonth(key.categoryId, period.start, period.end);
}

QCoro::Task<QList<Income>> loadIncomesForMonth(Ref ref, IncomeForMonthParam key) {
    auto source = ref.watch(householdDataSourceProvider);
    const std::optional<int> closingDate = co_await ref.future(closingDateProvider);
    const ClosingPeriod period = HouseholdPeriod::calculate(key.month, closingDate);
    co_return co_await source->fetchIncomesForMonth(key.categoryId, period.start, period.end);
}

// An entry is found by its id alone, so neither the book nor the month is watched. An empty result
// is passed on as nullopt for the caller to handle.
QCoro::Task<std::optional<Expense>> loadExpense(Ref ref, QString id) {
    auto source = ref.watch(householdDataSourceProvider);
    co_return co_await source->fetchExpense(id);
}

QCoro::Task<std::optional<Income>> loadIncome(Ref ref, QString id) {
    auto source = ref.watch(householdDataSourceProvider);
    co_return co_await source->fetchIncome(id);
}

// Leaves keepAlive at its default; used for loaded data, which can be fetched again.
ProviderOptions named(const char *name) { return {.name = QString::fromLatin1(name)}; }
// For state that exists nowhere else: the user's month, book and view would be lost if the
// provider were dropped.
ProviderOptions kept(const char *name) { return {.keepAlive = true, .name = QString::fromLatin1(name)}; }

} // namespace

// Given as a function, not a value, so today's date is not fixed while the globals are being
// initialized.
const StateProvider<QDate> householdShowingMonthProvider{&currentMonth, kept("householdShowingMonthProvider")};
const StateProvider<bool> useGroupHouseholdProvider{true, kept("useGroupHouseholdProvider")};
const StateProvider<HouseholdViewMode> householdViewModeProvider{HouseholdViewMode::expense,
                                                                 kept("householdViewModeProvider")};
const StateProvider<HouseholdContentState> householdContentStateProvider{HouseholdContentState::list(),
                                                                         kept("householdContentStateProvider")};

const FutureProvider<std::optional<int>> closingDateProvider{&loadClosingDate, named("closingDateProvider")};
const FutureProvider<QList<ExpenseCategory>> expenseCategoriesProvider{&loadExpenseCategories,
                                                                       named("expenseCategoriesProvider")};
const FutureProvider<QList<IncomeCategory>> incomeCategoriesProvider{&loadIncomeCategories,
                                                                     named("incomeCategoriesProvider")};
const FutureProvider<QList<MonthlyExpenseAndBudget>> monthlyExpensesAndBudgetsProvider{
    &loadMonthlyExpenses, named("monthlyExpensesAndBudgetsProvider")};
const FutureProvider<QList<MonthlyIncomeAndBudget>> monthlyIncomesAndBudgetsProvider{
    &loadMonthlyIncomes, named("monthlyIncomesAndBudgetsProvider")};
const FutureProvider<double> totalExpenseProvider{&loadTotalExpense, named("totalExpenseProvider")};
const FutureProvider<double> totalBudgetProvider{&loadTotalBudget, named("totalBudgetProvider")};
const FutureProvider<double> totalIncomeProvider{&loadTotalIncome, named("totalIncomeProvider")};
const FutureProvider<QList<BalanceHistory>> balanceHistoryProvider{&loadBalanceHistory, named("balanceHistoryProvider")};
const FutureProvider<QList<FixedExpense>> fixedExpensesProvider{&loadFixedExpenses, named("fixedExpensesProvider")};
const FutureProvider<QList<DefaultBudget>> defaultBudgetsProvider{&loadDefaultBudgets, named("defaultBudgetsProvider")};

// A family holds one result per key, here per category id, so two categories' trends do not
// replace each other.
const FutureProviderFamily<QList<MonthlyExpenseTotal>, QString> pastFourMonthsExpensesProvider{
    &loadPastExpenses, named("pastFourMonthsExpensesProvider")};
const FutureProviderFamily<QList<MonthlyIncomeTotal>, QString> pastFourMonthsIncomesProvider{
    &loadPastIncomes, named("pastFourMonthsIncomesProvider")};
// The key ignores the day, so May 3 and May 20 of one year share a result for the same category
// and book. This fits the loader, which uses only the key's year and month.
const FutureProviderFamily<QList<Expense>, ExpenseForMonthParam> expenseForMonthProvider{
    &loadExpensesForMonth, named("expenseForMonthProvider")};
const FutureProviderFamily<QList<Income>, IncomeForMonthParam> incomeForMonthProvider{
    &loadIncomesForMonth, named("incomeForMonthProvider")};
const FutureProviderFamily<std::optional<Expense>, QString> expenseProvider{&loadExpense, named("expenseProvider")};
const FutureProviderFamily<std::optional<Income>, QString> incomeProvider{&loadIncome, named("incomeProvider")};

} // namespace kivelo
