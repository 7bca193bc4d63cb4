/*
 * Reads and writes a household's books in the Supabase backend: expenses, incomes, their
 * categories, fixed expenses, default budgets and the closing date. Public methods hand a copy of
 * the data source and its arguments to a static coroutine, so a running request does not need the
 * caller's object to live on. Lists, totals and inserts first load the saved group id and, without
 * one, end quietly with an empty result or nothing written; reads, patches and deletes of a single
 * entry go by its row id alone. A book is either the group's, with `user_id` null, or one
 * member's, and `isGroup` chooses between them. No exception is swallowed here: the one handler
 * logs and rethrows.
 */
#include "data/household_data_source.h"
#include "data/create_once.h"

#include "data/table_access.h"
#include "data/json_values.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/record_format_exception.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QLoggingCategory>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Qt filters messages by this name, so a rule such as `kivelo.data.household.debug=false` silences
// the debug lines below and keeps the warning about a failed image link insert.
Q_LOGGING_CATEGORY(lcHousehold, "kivelo.data.household")

const QString kExpenses = u"expenses"_s;
const QString kIncomes = u"incomes"_s;
const QString kExpenseCategories = u"expense_categories"_s;
const QString kIncomeCategories = u"income_categories"_s;
const QString kFixedExpenses = u"fixed_expenses"_s;
const QString kDefaultBudgets = u"default_budgets"_s;

// The instant after the period's last included second: the list takes the fractions of that
// second too, as the backend's period totals do (an entry made at 23:59:59.5 on the closing day
// is counted in its period's total and must be listed there).
QString endBound(const Timestamp &end) { return end.addMicroseconds(1'000'000).toIso8601(); }

// Request bodies are built outside the coroutines (brace lists inside coroutine bodies trip the
// compiler).
QJsonObject periodArguments(const Timestamp &start, const Timestamp &end, const QString &groupId,
                            const std::optional<QString> &userId) {
    // PostgREST finds a database function by the names of its arguments, so these keys must match
    // the function's parameters exactly and `p_user_id` stays in the body even without a member.
    // The end goes out as given; only the entry lists shift it through `endBound`.
    QJsonObject o;
    o.insert(u"p_start_date"_s, start.toIso8601());
    o.insert(u"p_end_date"_s, end.toIso8601());
    o.insert(u"p_group_id"_s, groupId);
    o.insert(u"p_user_id"_s, textOrNull(userId));
    return o;
}

// The balance function names its parameters with `in_` where the period functions use `p_`, so the
// two argument builders cannot be merged without changing the backend. A missing closing date is
// sent as an explicit null.
QJsonObject householdBalanceArguments(const QString &groupId, const std::optional<QString> &userId,
                             std::optional<int> closingDate) {
    QJsonObject o;
    o.insert(u"in_group_id"_s, groupId);
    o.insert(u"in_user_id"_s, textOrNull(userId));
    o.insert(u"in_closing_date"_s, closingDate ? QJsonValue(*closingDate) : QJsonValue(QJsonValue::Null));
    return o;
}

// The key of the category argument is itself a parameter, because the expense and the income
// function name it differently; the pair of function and key is chosen in the two fetchPastMonths
// methods.
QJsonObject pastMonthsArguments(const QString &groupId, const QString &categoryParameter, const QString &categoryId) {
    QJsonObject o;
    o.insert(u"p_group_id"_s, groupId);
    o.insert(categoryParameter, categoryId);
    return o;
}

// Serves both outcomes of the upsert in `runUpdateDefaultBudget`, a new row or an overwritten one.
// It therefore carries neither an id nor a creation time: on a conflict every column sent replaces
// the stored value.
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

// Patches a row of `groups`, not one of the book tables, so the new closing date holds for the
// whole household and not for one member.
QJsonObject closingDatePatch(int closingDate) {
    QJsonObject o;
    o.insert(u"closing_date"_s, closingDate);
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

// Reads this device's clock anew at each call. A row that calls it for both `created_at` and
// `updated_at` can get two slightly different instants, so equality of the two does not tell
// whether a row was ever edited.
QString now() { return Timestamp::now().toIso8601(); }

// Incomplete on purpose: `group_id` and `recorded_by_user_id` are added by `runInsert`, which has
// to wait for the saved ids first. The date is the entry's own, chosen by the caller, and is
// independent of the two row timestamps.
QJsonObject expenseRow(const QString &id, const Timestamp &date, const QString &categoryId, const QString &name,
                       const std::optional<QString> &note, const std::optional<QString> &payerId, double amount) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"expense_category_id"_s, categoryId);
    o.insert(u"name"_s, name);
    o.insert(u"amount"_s, amount);
    o.insert(u"date"_s, date.toIso8601());
    o.insert(u"note"_s, textOrNull(note));
    o.insert(u"payer_id"_s, textOrNull(payerId));
    o.insert(u"created_at"_s, now());
    o.insert(u"updated_at"_s, now());
    return o;
}

// Shared by expenses and incomes, which differ here only in the name of their category column.
// Columns not listed, such as `payer_id`, `recorded_by_user_id` and `created_at`, keep their
// stored values, since PostgREST updates just the columns in the body.
QJsonObject entryPatch(const QString &categoryColumn, const QString &categoryId, const QString &name, double amount,
                       const Timestamp &date, const std::optional<QString> &note) {
    QJsonObject o;
    o.insert(categoryColumn, categoryId);
    o.insert(u"name"_s, name);
    o.insert(u"amount"_s, amount);
    o.insert(u"date"_s, date.toIso8601());
    o.insert(u"note"_s, textOrNull(note));
    o.insert(u"updated_at"_s, now());
    return o;
}

// Like `expenseRow`, but with the income category column and without a payer. The owner columns
// are again left to `runInsert`.
QJsonObject incomeRow(const QString &id, const Timestamp &date, const QString &categoryId, const QString &name,
                      const std::optional<QString> &note, double amount) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"income_category_id"_s, categoryId);
    o.insert(u"name"_s, name);
    o.insert(u"amount"_s, amount);
    o.insert(u"date"_s, date.toIso8601());
    o.insert(u"note"_s, textOrNull(note));
    o.insert(u"created_at"_s, now());
    o.insert(u"updated_at"_s, now());
    return o;
}

// Fits both category tables, as they share these columns. The place in the list comes from the
// caller and is not checked against the existing rows; group and book owner follow in `runInsert`.
QJsonObject newHouseholdCategoryRow(const QString &id, const std::optional<QString> &emoji, const QString &name,
                                    int sortOrder) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"name"_s, name);
    o.insert(u"emoji"_s, textOrNull(emoji));
    o.insert(u"sort_order"_s, sortOrder);
    o.insert(u"created_at"_s, now());
    o.insert(u"updated_at"_s, now());
    return o;
}

// Name and emoji are written together, so a caller that changes just one must pass the current
// value of the other. The place in the list is left alone; `sortOrderPatch` is its counterpart.
QJsonObject householdCategoryPatch(const QString &name, const std::optional<QString> &emoji) {
    QJsonObject o;
    o.insert(u"name"_s, name);
    o.insert(u"emoji"_s, textOrNull(emoji));
    o.insert(u"updated_at"_s, now());
    return o;
}

// Marks a row as deleted instead of removing it. `runBookRows` then leaves it out by its
// `deleted_at` filter, while rows that refer to it keep a valid target.
QJsonObject deletedPatch() {
    QJsonObject o;
    o.insert(u"deleted_at"_s, now());
    return o;
}

// The list as renumbered by the caller: each category's id, name, emoji, group and place, met with
// the stored rows on the id.
// A category's new place alone: its name and emoji are not written back as this screen read them.
QJsonObject sortOrderPatch(const ExpenseCategory &category) {
    QJsonObject o;
    o.insert(u"sort_order"_s, category.sortOrder());
    o.insert(u"updated_at"_s, now());
    return o;
}

// An explicit null matters in a patch: a column missing from the body keeps its old value, so
// leaving the key out would make it impossible to remove the end date of a fixed expense.
QJsonValue timestampOrNull(const std::optional<Timestamp> &value) {
    return value ? QJsonValue(value->toIso8601()) : QJsonValue(QJsonValue::Null);
}

// The part common to creating and updating. An update rewrites all of these columns, so an absent
// note or end date clears what was stored. Columns fixed at creation are added in
// `createFixedExpense` and must stay out of here, or each edit would reset them.
QJsonObject fixedExpenseFields(const QString &name, double amount, const QString &categoryId, int dayOfMonth,
                               const std::optional<Timestamp> &endDate, const std::optional<QString> &note) {
    QJsonObject o;
    o.insert(u"expense_category_id"_s, categoryId);
    o.insert(u"name"_s, name);
    o.insert(u"amount"_s, amount);
    o.insert(u"day_of_month"_s, dayOfMonth);
    o.insert(u"note"_s, textOrNull(note));
    o.insert(u"payer_id"_s, QJsonValue(QJsonValue::Null));
    o.insert(u"end_date"_s, timestampOrNull(endDate));
    o.insert(u"updated_at"_s, now());
    return o;
}

// One row per image: expense E with images A and B gives the links E-A and E-B. The id of a link
// is computed from that pair of ids and not taken from the caller.
QJsonArray linkRows(const QString &expenseId, const QStringList &imageIds) {
    QJsonArray rows;
    for (const QString &imageId : imageIds) {
        QJsonObject o;
        o.insert(u"id"_s, linkRowId({expenseId, imageId}));
        o.insert(u"expense_id"_s, expenseId);
        o.insert(u"image_id"_s, imageId);
        rows.append(o);
    }
    return rows;
}

// Checks the element type before converting, because `QJsonValue::toObject` turns anything else
// into an empty object without complaint. One bad element fails the whole list, and the error
// names its zero-based place: for two objects followed by a number the path is `[2]`.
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

// The log's form of what a single read found: the ids only, none of the spending it records.
QString foundText(const std::optional<QJsonObject> &row) {
    return row ? u"{id: %1}"_s.arg(row->value(u"id"_s).toString()) : u"null"_s;
}

// Prints one item for each link, with `null` for a link whose image did not come along, as in `[a,
// null]`. Set beside the line from `imagesText`, it shows whether an image is absent from the link
// or further on.
QString linkedImagesText(const Expense &expense) {
    QStringList ids;
    for (const ExpenseImage &link : expense.expenseImages()) {
        ids.append(link.appImage() ? link.appImage()->id() : u"null"_s);
    }
    return u"["_s + ids.join(u", "_s) + u"]"_s;
}

// Lists what `ExpenseExtension::images` makes of the same expense, so it logs the images as the
// rest of the program gets them rather than the raw links.
QString imagesText(const Expense &expense) {
    QStringList ids;
    for (const AppImage &image : ExpenseExtension::images(expense)) ids.append(image.id());
    return u"["_s + ids.join(u", "_s) + u"]"_s;
}

// A function's answer must be a list; null is read as none only where the caller allows it.
QJsonArray listAnswer(const QJsonValue &data, bool nullIsEmpty) {
    if (data.isArray()) return data.toArray();
    if (nullIsEmpty && data.isNull()) return {};
    throw RecordFormatException(QString(), JsonReader::mismatch("array", data));
}

} // namespace

// PostgREST embedding: the name before each colon becomes the JSON key, the name after it is the
// table that is joined. `Expense::fromJson` thus receives the category under `expense_category`
// and each link's image under `app_image`. Changing an alias changes the keys the parser sees. The
// embedded category has no `deleted_at` filter, so an old expense can still come with a category
// that was marked deleted.
const QString HouseholdDataSource::kExpenseSelect =
    u"    *,\n    expense_category:expense_categories(*),\n    expense_images (\n      app_image:app_images(\n"
    u"        id,\n        file_path,\n        group_id,\n        size,\n        type,\n        uploaded_at,\n"
    u"        uploaded_by_user_id\n      )\n    )\n  "_s;

HouseholdDataSource::HouseholdDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

// Every request in this class takes its client from here at the moment it is sent, so `_client`
// should not be used directly elsewhere.
SupabaseClient *HouseholdDataSource::client() const { return dataSourceClient(_client); }

// Loads the ids anew for each operation, so a change of the saved group takes effect with the next
// call. With `readMember` false the member stays empty, which then says nothing about whether one
// is saved.
QCoro::Task<HouseholdDataSource::Ids> HouseholdDataSource::bookIds(HouseholdDataSource self, bool readMember) {
    Ids ids;
    ids.group = co_await self._preferences.loadGroupId();
    if (readMember) ids.member = co_await self._preferences.loadUserId();
    co_return ids;
}

// Gives the value for a `user_id` column or argument: nothing for the group's book, even when a
// member was loaded, otherwise the loaded member. With group G and member M, `book(true)` is empty
// and `book(false)` is M.
std::optional<QString> HouseholdDataSource::Ids::book(bool isGroup) const {
    return isGroup ? std::nullopt : member;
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
    // The member is loaded for the group's book as well; `ids.book(isGroup)` drops it again when
    // the arguments are built.
    const Ids ids = co_await bookIds(self, true);
    if (!ids.group) co_return QList<MonthlyExpenseAndBudget>{};
    const auto response = co_await self.client()
                              ->rpc(u"fetch_monthly_expenses_and_budgets_v3"_s,
                                    periodArguments(start, end, *ids.group, ids.book(isGroup)))
                              .execute();
    // A null answer is an error here, while `runMonthlyIncomes` reads it as an empty list. An
    // empty array is a valid answer in both.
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
    const Ids ids = co_await bookIds(self, true);
    if (!ids.group) co_return QList<MonthlyIncomeAndBudget>{};
    const auto response = co_await self.client()
                              ->rpc(u"fetch_monthly_incomes_and_budgets_v3"_s,
                                    periodArguments(start, end, *ids.group, ids.book(isGroup)))
                              .execute();
    // The one function whose null answer counts as no rows, hence `true`. Any other answer that is
    // not an array still throws.
    co_return JsonReader::rows(listAnswer(response.data, true), &MonthlyIncomeAndBudget::fromJson);
}

QCoro::Task<QList<BalanceHistory>> HouseholdDataSource::fetchBalanceHistory(std::optional<int> closingDate,
                                                                           bool isGroup) {
    return runBalanceHistory(*this, closingDate, isGroup);
}

QCoro::Task<QList<BalanceHistory>> HouseholdDataSource::runBalanceHistory(HouseholdDataSource self,
                                                                         std::optional<int> closingDate,
                                                                         bool isGroup) {
    // The preference for the member is read only for a personal book. That is enough, because
    // `book(true)` never looks at the member.
    const Ids ids = co_await bookIds(self, !isGroup);
    if (!ids.group) co_return QList<BalanceHistory>{};
    const auto response = co_await self.client()
                              ->rpc(u"fetch_balance_history_v2"_s,
                                    householdBalanceArguments(*ids.group, ids.book(isGroup), closingDate))
                              .execute();
    co_return JsonReader::rows(listAnswer(response.data, false), &BalanceHistory::fromJson);
}

QCoro::Task<QList<QJsonObject>> HouseholdDataSource::fetchPastMonthsExpenseTotals(QString expenseCategoryId) {
    // The function and the name of its category argument belong together and must be changed as a
    // pair: PostgREST would not find the function under a foreign argument name.
    return runPastMonths(*this, u"fetch_past_four_months_expenses"_s, u"p_expense_category_id"_s,
                         std::move(expenseCategoryId));
}

QCoro::Task<QList<QJsonObject>> HouseholdDataSource::fetchPastMonthsIncomeTotals(QString incomeCategoryId) {
    return runPastMonths(*this, u"fetch_past_four_months_incomes"_s, u"p_income_category_id"_s,
                         std::move(incomeCategoryId));
}

// Serves expenses and incomes alike and returns the rows as plain JSON objects, not as model
// types, so the column names of the backend functions reach the caller unchanged.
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
    // Asks for the single column needed, for the saved group. `maybeSingle` allows for no match,
    // so a missing row ends like a missing saved group: with nothing rather than an error.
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
    // The window is half open: `gte` includes the start, `lt` excludes the bound made by
    // `endBound`. With an end of 23:59:59 the bound is 00:00:00 of the next day, so an entry at
    // 23:59:59.5 is listed and one at midnight exactly is left to the next period. Using `lte`
    // with the shifted bound would list that midnight entry in both periods. Newest entries come
    // first.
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
    // Uses the same half-open window as the expenses, so both lists of a period agree on its
    // edges. The category is not embedded here; `runIncome` is the read that brings it along.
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
    qCDebug(lcHousehold).noquote() << "fetchExpense: id=" + id;
    // Looks the expense up by id alone, so no saved group is needed and the book it belongs to
    // does not matter. The select is the one used by the month list, so both reads yield equally
    // complete expenses.
    const auto row = co_await self.client()->from(kExpenses).select(kExpenseSelect).eq(u"id"_s, id).maybeSingle();
    qCDebug(lcHousehold).noquote() << "fetchExpense: response=" + foundText(row);
    if (!row) co_return std::nullopt;
    const Expense expense = Expense::fromJson(*row);
    qCDebug(lcHousehold).noquote() << "fetchExpense: expense.expenseImages=" + linkedImagesText(expense);
    qCDebug(lcHousehold).noquote() << "fetchExpense: expense.images=" + imagesText(expense);
    co_return expense;
}

QCoro::Task<std::optional<Income>> HouseholdDataSource::fetchIncome(QString id) {
    return runIncome(*this, std::move(id));
}

QCoro::Task<std::optional<Income>> HouseholdDataSource::runIncome(HouseholdDataSource self, QString id) {
    // Embeds the category under `income_category`, which the month list omits because its caller
    // already names the category it asks for.
    const auto row = co_await self.client()
                         ->from(kIncomes)
                         .select(u"*, income_category:income_categories(*)"_s)
                         .eq(u"id"_s, id)
                         .maybeSingle();
    if (!row) co_return std::nullopt;
    co_return Income::fromJson(*row);
}

// --- categories, fixed expenses, budgets ----------------------------------------------------------

QCoro::Task<QJsonArray> HouseholdDataSource::runBookRows(HouseholdDataSource self, QString table, QString order,
                                                        bool isGroup, bool liveOnly) {
    // Common read behind both category lists and the fixed expenses. It relies on each of these
    // tables having `group_id`, `user_id` and `deleted_at`; a table passed in must have them,
    // along with the column given as `order`.
    const Ids ids = co_await bookIds(self, true);
    // A personal book without a saved member shows nothing rather than the group's book.
    if (!ids.group || (!isGroup && !ids.member)) co_return QJsonArray{};
    // The query is kept in a variable because its filters depend on the arguments. The calls below
    // change it in place and their return values are not needed.
    PostgrestQuery query = self.client()->from(table).select(u"*"_s).eq(u"group_id"_s, *ids.group);
    // The group's book is stored as a null `user_id`. In SQL an equality test against null matches
    // no row, so this case needs `isNull`, and leaving the filter out would mix the personal books
    // of all members into the group's.
    if (isGroup) {
        query.isNull(u"user_id"_s);
    } else {
        query.eq(u"user_id"_s, *ids.member);
    }
    // Leaves out rows marked through `deletedPatch`. Without this a category or fixed expense
    // would still be listed after its deletion.
    if (liveOnly) query.isNull(u"deleted_at"_s);
    query.order(order, SortOrder::ascending);
    co_return co_await query.rows();
}

QCoro::Task<QList<ExpenseCategory>> HouseholdDataSource::fetchExpenseCategories(bool isGroup) {
    return runExpenseCategories(*this, isGroup);
}

QCoro::Task<QList<ExpenseCategory>> HouseholdDataSource::runExpenseCategories(HouseholdDataSource self, bool isGroup) {
    // Ascending `sort_order` is the order that `runSortOrder` stores, so a rearranged list comes
    // back as it was arranged.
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
    // Sorted by day of the month, so an expense due on the 5th comes before one due on the 25th,
    // whichever was created first.
    const QJsonArray rows = co_await runBookRows(self, kFixedExpenses, u"day_of_month"_s, isGroup, true);
    co_return JsonReader::rows(rows, &FixedExpense::fromJson);
}

QCoro::Task<QList<DefaultBudget>> HouseholdDataSource::fetchDefaultBudgets() { return runDefaultBudgets(*this); }

QCoro::Task<QList<DefaultBudget>> HouseholdDataSource::runDefaultBudgets(HouseholdDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<DefaultBudget>{};
    // Takes every default budget of the group, whatever its `user_id`, and in no promised order,
    // unlike the lists read through `runBookRows`. A caller that wants one book must select its
    // rows itself.
    const QJsonArray rows =
        co_await self.client()->from(kDefaultBudgets).select(u"*"_s).eq(u"group_id"_s, *groupId).rows();
    co_return JsonReader::rows(rows, &DefaultBudget::fromJson);
}

QCoro::Task<void> HouseholdDataSource::updateDefaultBudget(QString expenseCategoryId, bool isGroup, double amount) {
    return runUpdateDefaultBudget(*this, std::move(expenseCategoryId), isGroup, amount);
}

QCoro::Task<void> HouseholdDataSource::runUpdateDefaultBudget(HouseholdDataSource self, QString expenseCategoryId,
                                                             bool isGroup, double amount) {
    // Without a saved group nothing is sent and the task still ends normally, so its completion
    // alone does not prove that a budget was stored.
    const Ids ids = co_await bookIds(self, true);
    if (!ids.group) co_return;
    // The conflict target makes repeated saves replace each other: 30000 and then 25000 for the
    // same category in the same group leave one row with 25000. Postgres accepts such a target
    // only when a unique index or constraint covers exactly these columns, so the text here and
    // the table definition must change together.
    co_await self.client()
        ->from(kDefaultBudgets)
        .upsert(budgetRow(*ids.group, expenseCategoryId, amount, ids.book(isGroup)), u"group_id, expense_category_id"_s)
        .execute();
}

QCoro::Task<void> HouseholdDataSource::updateClosingDate(int closingDate) {
    return runUpdateClosingDate(*this, closingDate);
}

QCoro::Task<void> HouseholdDataSource::runUpdateClosingDate(HouseholdDataSource self, int closingDate) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return;
    // The filter on the group id is what confines the change to one household; the group's other
    // columns stay as they are.
    co_await self.client()->from(u"groups"_s).update(closingDatePatch(closingDate)).eq(u"id"_s, *groupId).execute();
}

// --- writes -----------------------------------------------------------------------------------------

QCoro::Task<bool> HouseholdDataSource::runInsert(HouseholdDataSource self, QString table, QJsonObject row, Owner owner,
                                                bool isGroup) {
    // The single way in for new entries, categories and fixed expenses. `owner` decides which
    // columns are added: `recorder` adds `recorded_by_user_id`, `book` adds `user_id`,
    // `bookAndRecorder` adds both, and `group_id` is added in each case. False means that no
    // insert was attempted; a failing insert throws instead.
    const Ids ids = co_await bookIds(self, true);
    // A row that records its member is not written without one; a book row is written with the
    // book's member, none for the group's book.
    const bool needsMember = owner == Owner::recorder || owner == Owner::bookAndRecorder;
    if (!ids.group || (needsMember && !ids.member)) co_return false;
    row.insert(u"group_id"_s, *ids.group);
    // `isGroup` counts only inside this branch. Entries with `Owner::recorder` have no `user_id`
    // column set, which is why their create methods can pass a fixed `true`.
    if (owner == Owner::book || owner == Owner::bookAndRecorder) {
        row.insert(u"user_id"_s, textOrNull(ids.book(isGroup)));
    }
    if (owner == Owner::recorder || owner == Owner::bookAndRecorder) {
        // The dereference relies on the `needsMember` check above. A new `Owner` value that
        // records its member has to be added to that check as well as here.
        row.insert(u"recorded_by_user_id"_s, *ids.member);
    }
    co_await insertOnce(self.client(), table, row);
    co_return true;
}

QCoro::Task<void> HouseholdDataSource::runInsertOnly(HouseholdDataSource self, QString table, QJsonObject row,
                                                    Owner owner, bool isGroup) {
    // Drops the answer of `runInsert`: a row skipped for want of a saved group or member ends the
    // task normally. `createExpense` is the one that passes this on, by returning nothing.
    // Exceptions come through in both cases.
    co_await runInsert(self, std::move(table), std::move(row), owner, isGroup);
}

QCoro::Task<void> HouseholdDataSource::runPatch(HouseholdDataSource self, QString table, QString id,
                                               QJsonObject values) {
    // The id filter is essential, since PostgREST applies an update without a filter to every row
    // the account may change. The answer is not examined, so an id that matches nothing is not
    // reported; `runSortOrder` shows how to detect that.
    co_await self.client()->from(table).update(values).eq(u"id"_s, id).execute();
}

QCoro::Task<void> HouseholdDataSource::runDelete(HouseholdDataSource self, QString table, QString id) {
    // Removes the row itself. Expenses and incomes go this way, while categories and fixed
    // expenses are merely marked through `deletedPatch`.
    co_await self.client()->from(table).delete_().eq(u"id"_s, id).execute();
}

QCoro::Task<std::optional<QString>> HouseholdDataSource::createExpense(Timestamp date, QString categoryId,
                                                                      QString name, std::optional<QString> note,
                                                                      std::optional<QString> payerId, double amount,
                                                                      QString id) {
    // The row, including its id, is complete before the coroutine starts, apart from the owner
    // columns. The id therefore does not depend on the backend's answer.
    return runCreateExpense(*this, expenseRow(keptOrNewId(id), date, categoryId, name, note, payerId, amount));
}

QCoro::Task<std::optional<QString>> HouseholdDataSource::runCreateExpense(HouseholdDataSource self, QJsonObject row) {
    // The id handed back is the one sent in the row, so the caller can go on to link images to the
    // expense without reading it again.
    const QString id = row.value(u"id"_s).toString();
    if (!co_await runInsert(self, kExpenses, row, Owner::recorder, true)) co_return std::nullopt;
    co_return id;
}

QCoro::Task<void> HouseholdDataSource::updateExpense(QString id, QString categoryId, QString name, double amount,
                                                    Timestamp date, std::optional<QString> note) {
    // The category column passed here must belong to the table beside it; `updateIncome` passes
    // the matching pair for incomes. The payer is not part of the patch and cannot be changed this
    // way.
    return runPatch(*this, kExpenses, std::move(id),
                    entryPatch(u"expense_category_id"_s, categoryId, name, amount, date, note));
}

QCoro::Task<void> HouseholdDataSource::deleteExpense(QString id) { return runDelete(*this, kExpenses, std::move(id)); }

QCoro::Task<void> HouseholdDataSource::insertExpenseImages(QString expenseId, QStringList imageIds) {
    return runInsertLinks(*this, std::move(expenseId), std::move(imageIds));
}

QCoro::Task<void> HouseholdDataSource::runInsertLinks(HouseholdDataSource self, QString expenseId,
                                                     QStringList imageIds) {
    qCDebug(lcHousehold).noquote() << u"insertExpenseImages: expenseId=%1, imageIds=[%2]"_s.arg(expenseId,
                                                                                             imageIds.join(u", "_s));
    // Ends before any request, so an expense without images can go through the same calls as one
    // with images.
    if (imageIds.isEmpty()) {
        qCDebug(lcHousehold) << "insertExpenseImages: no images to insert";
        co_return;
    }
    const QJsonArray rows = linkRows(expenseId, imageIds);
    qCDebug(lcHousehold).noquote() << u"insertExpenseImages: inserting %1 entries..."_s.arg(rows.size());
    // The exception is held until after the handler, logged, and rethrown as the same object, so
    // the caller can still catch it by its original type. A failure here does not undo the
    // expense, which was created by a separate call.
    std::exception_ptr failure;
    try {
        co_await insertOnce(self.client(), u"expense_images"_s, rows);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcHousehold).noquote() << "insertExpenseImages: ERROR - insert failed: " + Exception::textOf(failure);
        std::rethrow_exception(failure);
    }
    qCDebug(lcHousehold) << "insertExpenseImages: insert successful";
}

QCoro::Task<void> HouseholdDataSource::deleteExpenseImages(QStringList imageIds) {
    return runDeleteLinks(*this, std::move(imageIds));
}

QCoro::Task<void> HouseholdDataSource::runDeleteLinks(HouseholdDataSource self, QStringList imageIds) {
    // An empty list names no links, so there is nothing to ask the backend for.
    if (imageIds.isEmpty()) co_return;
    // Matches on the image alone: every link to one of these images goes, whichever expense it
    // belongs to. The call addresses the link table, not `app_images`.
    co_await self.client()->from(u"expense_images"_s).delete_().inList(u"image_id"_s, imageIds).execute();
}

QCoro::Task<void> HouseholdDataSource::createIncome(Timestamp date, QString categoryId, QString name,
                                                   std::optional<QString> note, double amount, QString id) {
    // The new id is not returned, unlike in `createExpense`; a caller that needs it has to supply
    // the `id` argument.
    return runInsertOnly(*this, kIncomes, incomeRow(keptOrNewId(id), date, categoryId, name, note, amount),
                         Owner::recorder, true);
}

QCoro::Task<void> HouseholdDataSource::updateIncome(QString id, QString categoryId, QString name, double amount,
                                                   Timestamp date, std::optional<QString> note) {
    return runPatch(*this, kIncomes, std::move(id),
                    entryPatch(u"income_category_id"_s, categoryId, name, amount, date, note));
}

QCoro::Task<void> HouseholdDataSource::deleteIncome(QString id) { return runDelete(*this, kIncomes, std::move(id)); }

QCoro::Task<void> HouseholdDataSource::createExpenseCategory(std::optional<QString> emoji, QString name,
                                                            int sortOrder, bool isGroup, QString id) {
    // `Owner::book` stores the category in the chosen book without recording who made it:
    // `user_id` is null for the group's book and the saved member for a personal one.
    return runInsertOnly(*this, kExpenseCategories, newHouseholdCategoryRow(keptOrNewId(id), emoji, name, sortOrder),
                         Owner::book, isGroup);
}

QCoro::Task<void> HouseholdDataSource::createIncomeCategory(std::optional<QString> emoji, QString name, int sortOrder,
                                                           bool isGroup, QString id) {
    return runInsertOnly(*this, kIncomeCategories, newHouseholdCategoryRow(keptOrNewId(id), emoji, name, sortOrder),
                         Owner::book, isGroup);
}

QCoro::Task<void> HouseholdDataSource::updateExpenseCategory(QString id, QString name, std::optional<QString> emoji) {
    return runPatch(*this, kExpenseCategories, std::move(id), householdCategoryPatch(name, emoji));
}

QCoro::Task<void> HouseholdDataSource::updateIncomeCategory(QString id, QString name, std::optional<QString> emoji) {
    return runPatch(*this, kIncomeCategories, std::move(id), householdCategoryPatch(name, emoji));
}

QCoro::Task<void> HouseholdDataSource::deleteExpenseCategory(QString id) {
    // A patch and not a delete, so the category's row stays and expenses filed under it can still
    // be read together with its name through `kExpenseSelect`.
    return runPatch(*this, kExpenseCategories, std::move(id), deletedPatch());
}

QCoro::Task<void> HouseholdDataSource::deleteIncomeCategory(QString id) {
    return runPatch(*this, kIncomeCategories, std::move(id), deletedPatch());
}

QCoro::Task<void> HouseholdDataSource::updateExpenseCategorySortOrder(QList<ExpenseCategory> categories) {
    return runSortOrder(*this, std::move(categories));
}

// Stores the places already set in the list; it does no numbering of its own. An empty list sends
// nothing.
QCoro::Task<void> HouseholdDataSource::runSortOrder(HouseholdDataSource self, QList<ExpenseCategory> categories) {
    // Each category's place by an update of its row in its household, one after another; a
    // category that is no longer there fails the order rather than being stored again.
    for (const ExpenseCategory &category : categories) {
        // The `select` makes PostgREST return the rows that were changed; without it the answer
        // would carry none and the check below would fail for each category. The group comes from
        // the category itself, not from the preferences, so the order applies to the household the
        // list was read from.
        const QJsonArray changed = co_await self.client()
                                       ->from(kExpenseCategories)
                                       .update(sortOrderPatch(category))
                                       .eq(u"id"_s, category.id())
                                       .eq(u"group_id"_s, category.groupId())
                                       .select(u"id"_s)
                                       .rows();
        // Updates made before the failure stay in place, as each is a request of its own. With
        // three categories and the second one gone, the first has its new place and the third is
        // never sent, so the list should be read again after this exception.
        if (changed.isEmpty()) throw Exception(u"Category not found"_s);
    }
}

QCoro::Task<void> HouseholdDataSource::createFixedExpense(QString name, double amount, QString categoryId,
                                                         int dayOfMonth, std::optional<Timestamp> endDate,
                                                         std::optional<QString> note, bool isGroup, QString id) {
    // The columns added below are set once, at creation. `updateFixedExpense` sends only the
    // common fields, so the time of day, the time zone and the creation time survive each edit.
    QJsonObject row = fixedExpenseFields(name, amount, categoryId, dayOfMonth, endDate, note);
    row.insert(u"id"_s, keptOrNewId(id));
    row.insert(u"time_of_day"_s, u"09:00:00"_s);
    row.insert(u"timezone"_s, u"Asia/Tokyo"_s);
    row.insert(u"created_at"_s, now());
    // `bookAndRecorder` keeps two facts apart: `user_id` says whose book the expense belongs to
    // and is null for the group's, while `recorded_by_user_id` names the saved member in either
    // book. Without a saved member nothing is written, even for the group.
    return runInsertOnly(*this, kFixedExpenses, row, Owner::bookAndRecorder, isGroup);
}

QCoro::Task<void> HouseholdDataSource::updateFixedExpense(QString id, QString name, double amount, QString categoryId,
                                                         int dayOfMonth, std::optional<Timestamp> endDate,
                                                         std::optional<QString> note) {
    // The book is not among the fields sent, so an edit cannot move a fixed expense between the
    // group's book and a personal one.
    return runPatch(*this, kFixedExpenses, std::move(id),
                    fixedExpenseFields(name, amount, categoryId, dayOfMonth, endDate, note));
}

QCoro::Task<void> HouseholdDataSource::deleteFixedExpense(QString id) {
    // Marks the row like a deleted category, after which `fetchFixedExpenses` no longer returns
    // it.
    return runPatch(*this, kFixedExpenses, std::move(id), deletedPatch());
}

} // namespace kivelo
