// The household data source and the backend functions against the stand-in: each function's rows,
// the group and personal books, the budget periods' last second, the budget upsert on its conflict
// target, and the calls that show and write nothing without the ids they need.

#include "data/household_data_source.h"
#include "household/household_fixture.h"
#include "state/household/household_period.h"
#include "state/household/household_state.h"
#include "foundation/core/app_clock.h"

#include <QScopeGuard>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::household;

namespace {

QStringList names(const QList<MonthlyExpenseAndBudget> &rows) {
    QStringList out;
    for (const auto &r : rows) out.append(r.categoryName());
    return out;
}

} // namespace

class HouseholdDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HouseholdFixture> _fx;
    HouseholdDataSource source() { return HouseholdDataSource(PreferencesService{}, _fx->client.get()); }
    ClosingPeriod thisPeriod(std::optional<int> closing = std::nullopt) {
        return HouseholdPeriod::calculate(AppClock::today(), closing);
    }
    QString count(const QString &query) { return _fx->sql(query).trimmed(); }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<HouseholdFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _fx->restoreHouseholdSeed();
    }

    void init() { _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice); }
    void cleanupTestCase() {
        if (_fx) _fx->restoreHouseholdSeed();
    }

    // The group's book: every live category in order with its budget and the period's sum; a
    // category without emoji comes with "" and one without expenses with no total.
    void monthlyExpensesOfTheGroup() {
        const ClosingPeriod p = thisPeriod();
        const auto rows = awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, true));
        QCOMPARE(names(rows), (QStringList{"Food", "Daily goods", "Utilities", "Rent", "Transport", "Medical",
                                           "Leisure", "Other"}));
        QCOMPARE(rows.at(3).amount(), std::optional<double>(90000));
        QCOMPARE(rows.at(3).totalExpense(), std::optional<double>(88000));
        QVERIFY(!rows.at(5).amount());
        QCOMPARE(rows.at(7).emoji(), QString());
        QVERIFY(!rows.at(7).totalExpense());

        const auto incomes = awaitTask(source().fetchMonthlyIncomesAndBudgets(p.start, p.end, true));
        QCOMPARE(incomes.size(), 4);
        QCOMPARE(incomes.first().totalIncome(), std::optional<double>(490000));
        QVERIFY(!incomes.first().amount());
    }

    // The personal book is the member's own: Alice sees her two categories; Bob asking for
    // Alice's book, or a member of another household for this one, gets nothing.
    void personalBookAndOtherHouseholds() {
        const ClosingPeriod p = thisPeriod();
        QCOMPARE(names(awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, false))),
                 (QStringList{"Books", "Cafe"}));
        QCOMPARE(awaitTask(source().fetchExpenseCategories(false)).size(), 2);
        QCOMPARE(awaitTask(source().fetchExpenseCategories(true)).size(), 8);

        _fx->signIn(QStringLiteral("bob@kivelo.test"), kSatoFamily, kAlice);
        QVERIFY(awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, false)).isEmpty());
        QVERIFY(awaitTask(source().fetchExpenseCategories(false)).isEmpty());
        QVERIFY(awaitTask(source().fetchExpensesForMonth(kBooks, p.start, p.end)).isEmpty());

        _fx->signIn(QStringLiteral("carol@kivelo.test"), kSatoFamily, kCarol);
        QVERIFY(awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, true)).isEmpty());
        QVERIFY(awaitTask(source().fetchBalanceHistory(std::nullopt, true)).isEmpty());
        QVERIFY(awaitTask(source().fetchPastMonthsExpenseTotals(kFood)).isEmpty());
        QVERIFY(!awaitTask(source().fetchExpense(kSupermarket)));
    }

    // Without a saved member the personal book's lists are empty while its functions are asked
    // with no member, and a category made in it is written with no member; without a group
    // nothing is read or written, and no call fails.
    void personalBookWithoutMember() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, QString());
        const ClosingPeriod p = thisPeriod();
        QCOMPARE(names(awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, false))),
                 names(awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, true))));
        QVERIFY(awaitTask(source().fetchExpenseCategories(false)).isEmpty());
        QVERIFY(awaitTask(source().fetchFixedExpenses(false)).isEmpty());
        awaitTask(source().createExpenseCategory(std::nullopt, QStringLiteral("No member"), 0, false));
        QCOMPARE(count(QStringLiteral("select count(*) from public.expense_categories where name = 'No member' "
                                      "and user_id is null and group_id = '%1'").arg(kSatoFamily)),
                 QStringLiteral("1"));
        _fx->sql(QStringLiteral("delete from public.expense_categories where name = 'No member'"));
        // Rows that record their member are not written without one.
        QVERIFY(!awaitTask(source().createExpense(Timestamp::now(), kFood, QStringLiteral("No member"), std::nullopt,
                                                  std::nullopt, 1)));
        awaitTask(source().createIncome(Timestamp::now(), kSalary, QStringLiteral("No member"), std::nullopt, 1));
        awaitTask(source().createFixedExpense(QStringLiteral("No member"), 1, kFood, 1, std::nullopt, std::nullopt, true));
        QCOMPARE(count(QStringLiteral("select (select count(*) from public.expenses where name = 'No member') + "
                                      "(select count(*) from public.incomes where name = 'No member') + "
                                      "(select count(*) from public.fixed_expenses where name = 'No member')")),
                 QStringLiteral("0"));

        _fx->signIn(QStringLiteral("alice@kivelo.test"), QString(), QString());
        QVERIFY(awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, true)).isEmpty());
        QVERIFY(!awaitTask(source().fetchClosingDate()));
        awaitTask(source().updateClosingDate(5));
        awaitTask(source().updateDefaultBudget(kOther, true, 10));
        QCOMPARE(count(QStringLiteral("select count(*) from public.groups where closing_date is not null")),
                 QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("select count(*) from public.default_budgets where expense_category_id = '%1'")
                           .arg(kOther)),
                 QStringLiteral("0"));
    }

    // An entry in the last second of a closing day (23:59:59.5) belongs to that period, in the
    // function's total and in the category's list; one at the next period's first instant does not.
    void periodsAreHalfOpen() {
        const QDate month(2023, 5, 1);
        const ClosingPeriod p = HouseholdPeriod::calculate(month, 25);
        _fx->sql(QStringLiteral(
                     "insert into public.expenses (id, expense_category_id, recorded_by_user_id, group_id, name, date, "
                     "amount) values "
                     "('73000000-0000-4000-8000-000000008001', '%1', '%2', '%3', 'last second', "
                     "'2023-05-25T23:59:59.5', 100),"
                     "('73000000-0000-4000-8000-000000008002', '%1', '%2', '%3', 'next period', "
                     "'2023-05-26T00:00:00', 1000),"
                     "('73000000-0000-4000-8000-000000008003', '%1', '%2', '%3', 'first instant', "
                     "'2023-04-26T00:00:00', 10);")
                     .arg(kOther, kAlice, kSatoFamily));
        const auto rows = awaitTask(source().fetchMonthlyExpensesAndBudgets(p.start, p.end, true));
        QCOMPARE(rows.last().totalExpense(), std::optional<double>(110));
        const auto list = awaitTask(source().fetchExpensesForMonth(kOther, p.start, p.end));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().name(), QStringLiteral("last second")); // newest first
        QCOMPARE(list.last().name(), QStringLiteral("first instant"));
        _fx->sql(QStringLiteral("delete from public.expenses where id::text like '73000000-0000-4000-8000-00000000800%'"));
    }

    // The budget upsert meets the stored row on (group, category): one row, the second amount.
    void budgetUpsertOverwrites() {
        awaitTask(source().updateDefaultBudget(kOther, true, 1000));
        awaitTask(source().updateDefaultBudget(kOther, true, 2500));
        QCOMPARE(count(QStringLiteral("select count(*) || ':' || max(amount) from public.default_budgets "
                                      "where expense_category_id = '%1'")
                           .arg(kOther)),
                 QStringLiteral("1:2500"));
        const auto budgets = awaitTask(source().fetchDefaultBudgets());
        QCOMPARE(budgets.size(), 8); // both books of the group
        _fx->sql(QStringLiteral("delete from public.default_budgets where expense_category_id = '%1'").arg(kOther));
    }

    // Balance months from the earliest entry up to this month, latest first, net = in - out;
    // the trend: this period and the three before, latest first.
    void historyAndTrend() {
        const auto history = awaitTask(source().fetchBalanceHistory(std::nullopt, true));
        QCOMPARE(history.size(), 3);
        const QDate first(AppClock::today().year(), AppClock::today().month(), 1);
        QCOMPARE(history.first().balanceDate(), Timestamp::local(first.year(), first.month(), 1));
        for (const auto &h : history) QCOMPARE(h.netBalance(), h.totalIncome() - h.totalExpense());
        QCOMPARE(history.at(2).totalIncome(), 490000 + 35000 + 300000.0);

        const auto rows = awaitTask(source().fetchPastMonthsExpenseTotals(kRent));
        QCOMPARE(rows.size(), 4);
        QList<MonthlyExpenseTotal> totals;
        for (const auto &r : rows) totals.append(MonthlyExpenseTotal::fromJson(r));
        QCOMPARE(totals.first().month, Timestamp::local(first.year(), first.month(), 1));
        QCOMPARE(totals.at(0).total, 88000.0);
        QCOMPARE(totals.at(2).total, 88000.0 * 1.2);
        QCOMPARE(totals.at(3).total, 0.0);
        QCOMPARE(awaitTask(source().fetchPastMonthsIncomeTotals(kSalary)).size(), 4);
    }

    // The balance history maps each day that has entries to its budget period, not each entry:
    // 600 expenses over ten days call the period function a few dozen times (it cost seconds in a
    // book of a few hundred thousand entries), and the months still total every entry.
    void balanceHistoryMapsDaysNotEntries() {
        const auto before = awaitTask(source().fetchBalanceHistory(std::nullopt, true));
        _fx->sql(QStringLiteral(
                     "insert into public.expenses (id, expense_category_id, recorded_by_user_id, group_id, name, date, amount) "
                     "select gen_random_uuid(), '%1', '%2', '%3', 'Tally ' || n, "
                     "date_trunc('month', private.household_now()) + (n % 10) * interval '1 day' + (n % 24) * interval '1 hour', 1 "
                     "from generate_series(1, 600) n")
                     .arg(kFood, kAlice, kSatoFamily));
        const auto clearTally = qScopeGuard([this] { _fx->sql(QStringLiteral("delete from public.expenses where name like 'Tally %'")); });
        const QString calls = _fx->sql(QStringLiteral(
            "set track_functions = 'all'; begin; set local role authenticated; "
            "set local request.jwt.claims = '{\"sub\":\"00000000-0000-4000-8000-000000000001\",\"role\":\"authenticated\"}'; "
            "select count(*) from public.fetch_balance_history_v2('%1', null, 25); "
            "select coalesce(sum(calls), 0) from pg_stat_xact_user_functions where funcname = 'household_period_month'")
                                           .arg(kSatoFamily))
                                .split(QLatin1Char('\n'))
                                .last();
        QVERIFY2(calls.toInt() > 0 && calls.toInt() < 100, qPrintable(calls));
        const auto after = awaitTask(source().fetchBalanceHistory(std::nullopt, true));
        const auto spent = [](const auto &months) {
            double sum = 0;
            for (const auto &month : months) sum += month.totalExpense();
            return sum;
        };
        QCOMPARE(spent(after), spent(before) + 600);
    }

    // One expense with its category and both receipts, read by its id alone; a missing id gives
    // none.
    void singleEntries() {
        const auto expense = awaitTask(source().fetchExpense(kSupermarket));
        QVERIFY(expense);
        QCOMPARE(expense->expenseCategory()->name(), QStringLiteral("Food"));
        QCOMPARE(ExpenseExtension::images(*expense).size(), 2);
        QVERIFY(!expense->expenseImages().first().expenseId());
        QVERIFY(!awaitTask(source().fetchExpense(QStringLiteral("73000000-0000-4000-8000-999999999999"))));
        const auto income = awaitTask(source().fetchIncome(QStringLiteral("74000000-0000-4000-8000-000000000001")));
        QVERIFY(income && income->incomeCategory());
        _fx->signIn(QStringLiteral("alice@kivelo.test"), QString(), QString());
        QVERIFY(awaitTask(source().fetchExpense(kSupermarket)));
    }

    void closingDate() {
        QVERIFY(!awaitTask(source().fetchClosingDate()));
        awaitTask(source().updateClosingDate(0));
        QCOMPARE(awaitTask(source().fetchClosingDate()), std::optional<int>(0));
        awaitTask(source().updateClosingDate(25));
        QCOMPARE(awaitTask(source().fetchClosingDate()), std::optional<int>(25));
        // The closing day is the one column of a household a member may write.
        const QString name = count(QStringLiteral("select name from public.groups where id = '%1'").arg(kSatoFamily));
        bool refused = false;
        try {
            awaitTask(_fx->client->from(QStringLiteral("groups"))
                          .update(QJsonObject{{QStringLiteral("name"), QStringLiteral("Taken over")}})
                          .eq(QStringLiteral("id"), kSatoFamily)
                          .execute());
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(count(QStringLiteral("select name from public.groups where id = '%1'").arg(kSatoFamily)), name);
        _fx->sql(QStringLiteral("update public.groups set closing_date = null"));
    }
};

QTEST_GUILESS_MAIN(HouseholdDataSourceTest)
#include "household_data_source_test.moc"
