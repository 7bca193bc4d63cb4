#include "data/household_data_source.h"

#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/record_format_exception.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QLoggingCategory>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcHousehold, "kivelo.data.household")

const QString kExpenses = u"expenses"_s;
const QString kIncomes = u"incomes"_s;
const QString kExpenseCategories = u"expense_categories"_s;
const QString kIncomeCategories = u"income_categories"_s;
const QString kFixedExpenses = u"fixed_expenses"_s;
const QString kDefaultBudgets = u"default_budgets"_s;

QJsonValue textOrNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The instant after the period's last included second: list bounds are half-open, so the
// fractions of that second belong to the period.
QString endBound(const Timestamp &end) { return end.addMicroseconds(1'000'000).toIso8601(); }

// Request bodies are built outside the coroutines (brace lists inside coroutine bodies trip the
// compiler).
QJsonObject periodArguments(const Timestamp &start, const Timestamp &end, const QString &groupId,
                            const std::optional<QString> &userId) {
    QJsonObject o;
    o.insert(u"p_start_date"_s, start.toIso8601());
    o.insert(u"p_end_date"_s, end.toIso8601());
    o.insert(u"p_group_id"_s, groupId);
    o.insert(u"p_user_id"_s, textOrNull(userId));
    return o;
}

QJsonObject balanceArguments(const QString &groupId, const std::optional<QString> &userId,
                             std::optional<int> closingDate) {
    QJsonObject o;
    o.insert(u"in_group_id"_s, groupId);
    o.insert(u"in_user_id"_s, textOrNull(userId));
    o.insert(u"in_closing_date"_s, closingDate ? QJsonValue(*closingDate) : QJsonValue(QJsonValue::Null));
    return o;
}

QJsonObject pastMonthsArguments(const QString &groupId, const QString &categoryParameter, const QString &categoryId) {
    QJsonObject o;
    o.insert(u"p_group_id"_s, groupId);
    o.insert(categoryParameter, categoryId);
    return o;
}

QJsonObject categoryRow(const std::optional<QString> &emoji, const QString &name, int sortOrder,
                        const QString &groupId, const std::optional<QString> &userId) {
    QJsonObject o;
    o.insert(u"id"_s, Uuid::v4());
    o.insert(u"group_id"_s, groupId);
    o.insert(u"user_id"_s, textOrNull(userId));
    o.insert(u"name"_s, name);
    o.insert(u"emoji"_s, textOrNull(emoji));
    o.insert(u"sort_order"_s, sortOrder);
    o.insert(u"created_at"_s, Timestamp::now().toIso8601());
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

QJsonObject budgetRow(const QString &groupId, const QString &categoryId, double amount,
                      const std::optional<QString> &userId) {
    QJsonObject o;
    o.insert(u"group_id"_s, groupId);
    o.insert(u"expense_category_id"_s, categoryId);
    o.insert(u"amount"_s, amount);
    o.insert(u"user_id"_s, textOrNull(userId));
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

QJsonObject closingDatePatch(int closingDate) {
    QJsonObject o;
    o.insert(u"closing_date"_s, closingDate);
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

QList<QJsonObject> objects(const QJsonArray &rows) {
    QList<QJsonObject> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            throw RecordFormatException(u"[%1]"_s.arg(i), JsonReader::mismatch("object", rows.at(i)));
        }
        out.append(rows.at(i).toObject());
    }
    return out;
}

// A function's answer must be a list; null is read as none only where the caller allows it.
QJsonArray listAnswer(const QJsonValue &data, bool nullIsEmpty) {
    if (data.isArray()) return data.toArray();
    if (nullIsEmpty && data.isNull()) return {};
    throw RecordFormatException(QString(), JsonReader::mismatch("array", data));
}

} // namespace

const QString HouseholdDataSource::kExpenseSelect =
    u"    *,\n    expense_category:expense_categories(*),\n    expense_images (\n      app_image:app_images(\n"
    u"        id,\n        file_path,\n        group_id,\n        size,\n        type,\n        uploaded_at,\n"
    u"        uploaded_by_user_id\n      )\n    )\n  "_s;

HouseholdDataSource::HouseholdDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

SupabaseClient *HouseholdDataSource::client() const {
    SupabaseClient *client = _client != nullptr ? _client : SupabaseClient::instance();
    if (client == nullptr) {
        throw Exception(u"Backend is not initialised"_s);
    }
    return client;
}

QCoro::Task<HouseholdDataSource::Ids> HouseholdDataSource::bookIds(HouseholdDataSource self, bool isGroup) {
    Ids ids;
    ids.group = co_await self._preferences.loadGroupId();
    if (!ids.group) co_return ids;
    const auto member = co_await self._preferences.loadUserId();
    if (!isGroup) {
        if (!member) ids.group.reset();
        ids.member = member;
    }
    co_return ids;
}

// --- budget period, history, trends -------------------------------------------------------------

QCoro::Task<QList<MonthlyExpenseAndBudget>> HouseholdDataSource::fetchMonthlyExpensesAndBudgets(Timestamp start,
                                                                                               Timestamp end,
                                                                                               bool isGroup) {
    return runMonthlyExpenses(*this, start, end, isGroup);
}

QCoro::Task<QList<MonthlyExpenseAndBudget>> HouseholdDataSource::runMonthlyExpenses(HouseholdDataSource self,
                                                                                   Timestamp start, Timestamp end,
                                                                                   bool isGroup) {
    const Ids ids = co_await bookIds(self, isGroup);
    if (!ids.group) co_return QList<MonthlyExpenseAndBudget>{};
    const auto response = co_await self.client()
                              ->rpc(u"fetch_monthly_expenses_and_budgets_v3"_s,
                                    periodArguments(start, end, *ids.group, ids.member))
                              .execute();
    co_return JsonReader::rows(listAnswer(response.data, false), &MonthlyExpenseAndBudget::fromJson);
}

QCoro::Task<QList<MonthlyIncomeAndBudget>> HouseholdDataSource::fetchMonthlyIncomesAndBudgets(Timestamp start,
                                                                                             Timestamp end,
                                                                                             bool isGroup) {
    return runMonthlyIncomes(*this, start, end, isGroup);
}

QCoro::Task<QList<MonthlyIncomeAndBudget>> HouseholdDataSource::runMonthlyIncomes(HouseholdDataSource self,
                                                                                 Timestamp start, Timestamp end,
                                                                                 bool isGroup) {
    const Ids ids = co_await bookIds(self, isGroup);
    if (!ids.group) co_return QList<MonthlyIncomeAndBudget>{};
    const auto response = co_await self.client()
                              ->rpc(u"fetch_monthly_incomes_and_budgets_v3"_s,
                                    periodArguments(start, end, *ids.group, ids.member))
                              .execute();
    co_return JsonReader::rows(listAnswer(response.data, true), &MonthlyIncomeAndBudget::fromJson);
}

QCoro::Task<QList<BalanceHistory>> HouseholdDataSource::fetchBalanceHistory(std::optional<int> closingDate,
                                                                           bool isGroup) {
    return runBalanceHistory(*this, closingDate, isGroup);
}

QCoro::Task<QList<BalanceHistory>> HouseholdDataSource::runBalanceHistory(HouseholdDataSource self,
                                                                         std::optional<int> closingDate,
                                                                         bool isGroup) {
    const Ids ids = co_await bookIds(self, isGroup);
    if (!ids.group) co_return QList<BalanceHistory>{};
    const auto response = co_await self.client()
                              ->rpc(u"fetch_balance_history_v2"_s, balanceArguments(*ids.group, ids.member, closingDate))
                              .execute();
    co_return JsonReader::rows(listAnswer(response.data, false), &BalanceHistory::fromJson);
}

QCoro::Task<QList<QJsonObject>> HouseholdDataSource::fetchPastMonthsExpenseTotals(QString expenseCategoryId) {
    return runPastMonths(*this, u"fetch_past_four_months_expenses"_s, u"p_expense_category_id"_s,
                         std::move(expenseCategoryId));
}

QCoro::Task<QList<QJsonObject>> HouseholdDataSource::fetchPastMonthsIncomeTotals(QString incomeCategoryId) {
    return runPastMonths(*this, u"fetch_past_four_months_incomes"_s, u"p_income_category_id"_s,
                         std::move(incomeCategoryId));
}

QCoro::Task<QList<QJsonObject>> HouseholdDataSource::runPastMonths(HouseholdDataSource self, QString function,
                                                                  QString categoryParameter, QString categoryId) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<QJsonObject>{};
    const auto response = co_await self.client()
                              ->rpc(function, pastMonthsArguments(*groupId, categoryParameter, categoryId))
                              .execute();
    co_return objects(listAnswer(response.data, false));
}

QCoro::Task<std::optional<int>> HouseholdDataSource::fetchClosingDate() { return runClosingDate(*this); }

QCoro::Task<std::optional<int>> HouseholdDataSource::runClosingDate(HouseholdDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return std::nullopt;
    const auto row = co_await self.client()
                         ->from(u"groups"_s)
                         .select(u"closing_date"_s)
                         .eq(u"id"_s, *groupId)
                         .maybeSingle();
    if (!row) co_return std::nullopt;
    co_return JsonReader(*row).integerOrNull(u"closing_date"_s);
}

// --- entries ------------------------------------------------------------------------------------

QCoro::Task<QList<Expense>> HouseholdDataSource::fetchExpensesForMonth(QString expenseCategoryId, Timestamp start,
                                                                      Timestamp end) {
    return runExpensesForMonth(*this, std::move(expenseCategoryId), start, end);
}

QCoro::Task<QList<Expense>> HouseholdDataSource::runExpensesForMonth(HouseholdDataSource self, QString categoryId,
                                                                    Timestamp start, Timestamp end) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<Expense>{};
    const QJsonArray rows = co_await self.client()
                                ->from(kExpenses)
                                .select(kExpenseSelect)
                                .eq(u"group_id"_s, *groupId)
                                .eq(u"expense_category_id"_s, categoryId)
                                .gte(u"date"_s, start.toIso8601())
                                .lt(u"date"_s, endBound(end))
                                .order(u"date"_s, SortOrder::descending)
                                .rows();
    co_return JsonReader::rows(rows, &Expense::fromJson);
}

QCoro::Task<QList<Income>> HouseholdDataSource::fetchIncomesForMonth(QString incomeCategoryId, Timestamp start,
                                                                    Timestamp end) {
    return runIncomesForMonth(*this, std::move(incomeCategoryId), start, end);
}

QCoro::Task<QList<Income>> HouseholdDataSource::runIncomesForMonth(HouseholdDataSource self, QString categoryId,
                                                                  Timestamp start, Timestamp end) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<Income>{};
    const QJsonArray rows = co_await self.client()
                                ->from(kIncomes)
                                .select(u"*"_s)
                                .eq(u"group_id"_s, *groupId)
                                .eq(u"income_category_id"_s, categoryId)
                                .gte(u"date"_s, start.toIso8601())
                                .lt(u"date"_s, endBound(end))
                                .order(u"date"_s, SortOrder::descending)
                                .rows();
    co_return JsonReader::rows(rows, &Income::fromJson);
}

QCoro::Task<std::optional<Expense>> HouseholdDataSource::fetchExpense(QString id) {
    return runExpense(*this, std::move(id));
}

QCoro::Task<std::optional<Expense>> HouseholdDataSource::runExpense(HouseholdDataSource self, QString id) {
    // Scoped to the current group as well as by the backend's policies.
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return std::nullopt;
    const auto row = co_await self.client()
                         ->from(kExpenses)
                         .select(kExpenseSelect)
                         .eq(u"id"_s, id)
                         .eq(u"group_id"_s, *groupId)
                         .maybeSingle();
    qCDebug(lcHousehold) << "fetchExpense: id=" << id << "found:" << row.has_value();
    if (!row) co_return std::nullopt;
    co_return Expense::fromJson(*row);
}

QCoro::Task<std::optional<Income>> HouseholdDataSource::fetchIncome(QString id) {
    return runIncome(*this, std::move(id));
}

QCoro::Task<std::optional<Income>> HouseholdDataSource::runIncome(HouseholdDataSource self, QString id) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return std::nullopt;
    const auto row = co_await self.client()
                         ->from(kIncomes)
                         .select(u"*, income_category:income_categories(*)"_s)
                         .eq(u"id"_s, id)
                         .eq(u"group_id"_s, *groupId)
                         .maybeSingle();
    if (!row) co_return std::nullopt;
    co_return Income::fromJson(*row);
}

// --- categories, fixed expenses, budgets ----------------------------------------------------------

QCoro::Task<QJsonArray> HouseholdDataSource::runBookRows(HouseholdDataSource self, QString table, QString order,
                                                        bool isGroup, bool liveOnly) {
    const Ids ids = co_await bookIds(self, isGroup);
    if (!ids.group) co_return QJsonArray{};
    PostgrestQuery query = self.client()->from(table).select(u"*"_s).eq(u"group_id"_s, *ids.group);
    if (isGroup) {
        query.isNull(u"user_id"_s);
    } else {
        query.eq(u"user_id"_s, *ids.member);
    }
    if (liveOnly) query.isNull(u"deleted_at"_s);
    query.order(order, SortOrder::ascending);
    co_return co_await query.rows();
}

QCoro::Task<QList<ExpenseCategory>> HouseholdDataSource::fetchExpenseCategories(bool isGroup) {
    return runExpenseCategories(*this, isGroup);
}

QCoro::Task<QList<ExpenseCategory>> HouseholdDataSource::runExpenseCategories(HouseholdDataSource self, bool isGroup) {
    const QJsonArray rows = co_await runBookRows(self, kExpenseCategories, u"sort_order"_s, isGroup, true);
    co_return JsonReader::rows(rows, &ExpenseCategory::fromJson);
}

QCoro::Task<QList<IncomeCategory>> HouseholdDataSource::fetchIncomeCategories(bool isGroup) {
    return runIncomeCategories(*this, isGroup);
}

QCoro::Task<QList<IncomeCategory>> HouseholdDataSource::runIncomeCategories(HouseholdDataSource self, bool isGroup) {
    const QJsonArray rows = co_await runBookRows(self, kIncomeCategories, u"sort_order"_s, isGroup, true);
    co_return JsonReader::rows(rows, &IncomeCategory::fromJson);
}

QCoro::Task<QList<FixedExpense>> HouseholdDataSource::fetchFixedExpenses(bool isGroup) {
    return runFixedExpenses(*this, isGroup);
}

QCoro::Task<QList<FixedExpense>> HouseholdDataSource::runFixedExpenses(HouseholdDataSource self, bool isGroup) {
    const QJsonArray rows = co_await runBookRows(self, kFixedExpenses, u"day_of_month"_s, isGroup, true);
    co_return JsonReader::rows(rows, &FixedExpense::fromJson);
}

QCoro::Task<QList<DefaultBudget>> HouseholdDataSource::fetchDefaultBudgets() { return runDefaultBudgets(*this); }

QCoro::Task<QList<DefaultBudget>> HouseholdDataSource::runDefaultBudgets(HouseholdDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<DefaultBudget>{};
    const QJsonArray rows =
        co_await self.client()->from(kDefaultBudgets).select(u"*"_s).eq(u"group_id"_s, *groupId).rows();
    co_return JsonReader::rows(rows, &DefaultBudget::fromJson);
}

QCoro::Task<void> HouseholdDataSource::createExpenseCategory(std::optional<QString> emoji, QString name,
                                                            int sortOrder, bool isGroup) {
    return runCreateExpenseCategory(*this, std::move(emoji), std::move(name), sortOrder, isGroup);
}

QCoro::Task<void> HouseholdDataSource::runCreateExpenseCategory(HouseholdDataSource self,
                                                               std::optional<QString> emoji, QString name,
                                                               int sortOrder, bool isGroup) {
    const Ids ids = co_await bookIds(self, isGroup);
    if (!ids.group) co_return;
    co_await self.client()
        ->from(kExpenseCategories)
        .insert(categoryRow(emoji, name, sortOrder, *ids.group, ids.member))
        .execute();
}

QCoro::Task<void> HouseholdDataSource::updateDefaultBudget(QString expenseCategoryId, bool isGroup, double amount) {
    return runUpdateDefaultBudget(*this, std::move(expenseCategoryId), isGroup, amount);
}

QCoro::Task<void> HouseholdDataSource::runUpdateDefaultBudget(HouseholdDataSource self, QString expenseCategoryId,
                                                             bool isGroup, double amount) {
    const Ids ids = co_await bookIds(self, isGroup);
    if (!ids.group) co_return;
    co_await self.client()
        ->from(kDefaultBudgets)
        .upsert(budgetRow(*ids.group, expenseCategoryId, amount, ids.member), u"group_id, expense_category_id"_s)
        .execute();
}

QCoro::Task<void> HouseholdDataSource::updateClosingDate(int closingDate) {
    return runUpdateClosingDate(*this, closingDate);
}

QCoro::Task<void> HouseholdDataSource::runUpdateClosingDate(HouseholdDataSource self, int closingDate) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return;
    co_await self.client()->from(u"groups"_s).update(closingDatePatch(closingDate)).eq(u"id"_s, *groupId).execute();
}

} // namespace kivelo
