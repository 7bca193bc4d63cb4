// The budget period of a month for a closing day, its label, the month buttons' arithmetic, and
// the month totals and row order the page's values compute.

#include "state/household/household_state.h"

#include <QtTest>

using namespace kivelo;

// Checks month arithmetic and totals with fixed inputs and no outside state, so the slots can run
// in any order. QtTest runs the private slots as tests and pairs period_data() with period() by
// the _data suffix, calling period() once for each named row. The rows pin exact dates for single
// months, while periodsMeet() compares each period with the one after it and so catches a gap or
// overlap the rows would miss. The remaining slots cover the month step, the sorting and sums of
// month rows, and the equality of lookup keys.
class HouseholdPeriodTest : public QObject {
    Q_OBJECT

private slots:
    // The rows follow one rule: a period ends on the closing day, cut down to the month's last
    // day, and starts the day after the previous month's closing day, cut down the same way. The
    // day inside the month column has no effect, which is why the rows use arbitrary days such as
    // 14 or 9.
    void period_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("closing"); // -1: not set
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("label");
        QTest::newRow("not set") << QDate(2025, 5, 14) << -1 << QDate(2025, 5, 1) << QDate(2025, 5, 31)
                                 << "(5/1 - 5/31)";
        // A closing day of 0 is a real value that means month end, so it reaches calculate() as 0
        // and not as an empty optional, yet gives the same period as "not set".
        QTest::newRow("month end") << QDate(2025, 5, 1) << 0 << QDate(2025, 5, 1) << QDate(2025, 5, 31)
                                   << "(5/1 - 5/31)";
        QTest::newRow("leap February") << QDate(2024, 2, 10) << -1 << QDate(2024, 2, 1) << QDate(2024, 2, 29)
                                       << "(2/1 - 2/29)";
        QTest::newRow("25th") << QDate(2025, 5, 31) << 25 << QDate(2025, 4, 26) << QDate(2025, 5, 25)
                              << "(4/26 - 5/25)";
        // The start is looked up in the previous month, so January 2025 with closing day 15 has to
        // step back a year: 15 December closes the earlier period and 16 December 2024 opens this
        // one.
        QTest::newRow("year rollover") << QDate(2025, 1, 1) << 15 << QDate(2024, 12, 16) << QDate(2025, 1, 15)
                                       << "(12/16 - 1/15)";
        QTest::newRow("31 in January") << QDate(2025, 1, 9) << 31 << QDate(2025, 1, 1) << QDate(2025, 1, 31)
                                       << "(1/1 - 1/31)";
        QTest::newRow("31 in June") << QDate(2025, 6, 9) << 31 << QDate(2025, 6, 1) << QDate(2025, 6, 30)
                                    << "(6/1 - 6/30)";
        // June has no 31st and closes on the 30th, so July starts on 7/1. Taking June's closing
        // day as 31 without the cut would give an invalid date or skip a day.
        QTest::newRow("31 in July") << QDate(2025, 7, 9) << 31 << QDate(2025, 7, 1) << QDate(2025, 7, 31)
                                    << "(7/1 - 7/31)";
        QTest::newRow("31 in February") << QDate(2025, 2, 9) << 31 << QDate(2025, 2, 1) << QDate(2025, 2, 28)
                                        << "(2/1 - 2/28)";
        QTest::newRow("31 in leap February") << QDate(2024, 2, 9) << 31 << QDate(2024, 2, 1) << QDate(2024, 2, 29)
                                             << "(2/1 - 2/29)";
        // February 2025 closes on the 28th instead of the 30th, so March starts on 3/1 and runs to
        // 3/30. Compare the next row, where March does have a 30th and April therefore starts on
        // 3/31.
        QTest::newRow("30 after February") << QDate(2025, 3, 9) << 30 << QDate(2025, 3, 1) << QDate(2025, 3, 30)
                                           << "(3/1 - 3/30)";
        QTest::newRow("30 in April") << QDate(2025, 4, 9) << 30 << QDate(2025, 3, 31) << QDate(2025, 4, 30)
                                     << "(3/31 - 4/30)";
        // Both ends are cut independently: January closes on its 30th, giving a start of 1/31,
        // while February's own end drops from 30 to 28.
        QTest::newRow("30 in February") << QDate(2025, 2, 9) << 30 << QDate(2025, 1, 31) << QDate(2025, 2, 28)
                                        << "(1/31 - 2/28)";
        QTest::newRow("1st") << QDate(2025, 2, 9) << 1 << QDate(2025, 1, 2) << QDate(2025, 2, 1) << "(1/2 - 2/1)";
    }

    // Start at midnight, end at 23:59:59 of the last day, and the next period starts right after:
    // the half-open bound that takes in the fractions of the last second.
    void period() {
        QFETCH(QDate, month);
        QFETCH(int, closing);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, label);
        // Only negative values become the empty optional; testing for closing <= 0 here would stop
        // the "month end" row from covering an explicit 0.
        const std::optional<int> closingDate = closing < 0 ? std::nullopt : std::optional<int>(closing);
        const ClosingPeriod p = HouseholdPeriod::calculate(month, closingDate);
        QCOMPARE(p.start, Timestamp::local(start.year(), start.month(), start.day()));
        QCOMPARE(p.end, Timestamp::local(end.year(), end.month(), end.day(), 23, 59, 59));
        // The expected next start is derived from the end column by date, not by adding a second
        // to p.end, so it stays midnight of the following day across month and year ends.
        const QDate after = end.addDays(1);
        QCOMPARE(p.nextStart, Timestamp::local(after.year(), after.month(), after.day()));
        // The text form shows milliseconds and no zone suffix, which confirms that the bounds are
        // local times that fall exactly on a whole second.
        QCOMPARE(p.start.toIso8601(), start.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
        QCOMPARE(p.end.toIso8601(), end.toString(Qt::ISODate) + QStringLiteral("T23:59:59.000"));
        QCOMPARE(HouseholdPeriod::formatClosingDateRange(month, closingDate), label);
    }

    // For every closing day, consecutive periods over two years meet without gap or overlap.
    void periodsMeet() {
        // Runs 0 to 31, so it includes the month-end value and the days that short months lack.
        for (int closing = 0; closing <= 31; ++closing) {
            QDate month(2023, 12, 1);
            // The 26 steps compare pairs from December 2023 with January 2024 up to January with
            // February 2026. That passes through a leap February in 2024, a common one in 2025 and
            // three year changes.
            for (int i = 0; i < 26; ++i) {
                const ClosingPeriod a = HouseholdPeriod::calculate(month, closing);
                const QDate next = HouseholdPeriod::shiftMonth(month, 1);
                const ClosingPeriod b = HouseholdPeriod::calculate(next, closing);
                // The message carries the closing day and month because the loops have no row
                // names; the first mismatch ends the slot.
                QVERIFY2(a.nextStart == b.start, qPrintable(QStringLiteral("%1 %2").arg(closing).arg(month.toString())));
                QVERIFY(a.start < a.end);
                month = next;
            }
        }
    }

    void shiftMonth() {
        // The result is the first of the target month, whatever day goes in. Keeping the 31st
        // would break on shorter months, and a day cut down once would stay cut on later steps.
        QCOMPARE(HouseholdPeriod::shiftMonth(QDate(2025, 1, 31), -1), QDate(2024, 12, 1));
        QCOMPARE(HouseholdPeriod::shiftMonth(QDate(2024, 12, 15), 1), QDate(2025, 1, 1));
    }

    // Unknown categories go last; null totals and budgets add nothing; an empty month totals 0.
    void totalsAndOrder() {
        auto row = [](const char *id, std::optional<double> budget, std::optional<double> total) {
            return MonthlyExpenseAndBudget({.categoryId = QString::fromLatin1(id),
                                            .categoryName = QStringLiteral("n"),
                                            .emoji = QString(),
                                            .amount = budget,
                                            .totalExpense = total});
        };
        auto category = [](const char *id, int order) {
            ExpenseCategory::Fields f;
            f.id = QString::fromLatin1(id);
            f.sortOrder = order;
            return ExpenseCategory(f);
        };
        // The input order is gone, b, a, so the sort has to move rows to pass. No category has the
        // id "gone", which stands for a row whose category is not in the list.
        const QList<MonthlyExpenseAndBudget> rows{row("gone", 100, 5), row("b", std::nullopt, 7),
                                                  row("a", 50, std::nullopt)};
        const auto sorted = HouseholdTotals::sortedByCategory(rows, QList<ExpenseCategory>{category("a", 0),
                                                                                           category("b", 1)});
        QCOMPARE(sorted.at(0).categoryId(), QStringLiteral("a"));
        QCOMPARE(sorted.at(1).categoryId(), QStringLiteral("b"));
        QCOMPARE(sorted.at(2).categoryId(), QStringLiteral("gone"));
        // The row without a known category still counts: 5 + 7 = 12 for expenses and 100 + 50 =
        // 150 for budgets, with the null in each column skipped.
        QCOMPARE(HouseholdTotals::totalExpense(rows), 12.0);
        QCOMPARE(HouseholdTotals::totalBudget(rows), 150.0);
        QCOMPARE(HouseholdTotals::totalExpense({}), 0.0);
    }

    // Keys of one category and month are equal whatever the day; the two books stay apart.
    void monthKeys() {
        const ExpenseForMonthParam a{QStringLiteral("c"), QDate(2025, 5, 1), true};
        const ExpenseForMonthParam b{QStringLiteral("c"), QDate(2025, 5, 30), true};
        const ExpenseForMonthParam personal{QStringLiteral("c"), QDate(2025, 5, 1), false};
        QVERIFY(a == b);
        // Equal keys must hash equally, or a hash lookup with another day of the same month would
        // miss the stored entry.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == personal));
    }
};

QTEST_GUILESS_MAIN(HouseholdPeriodTest)
#include "household_period_test.moc"
