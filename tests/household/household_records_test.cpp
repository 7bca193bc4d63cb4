// The household records' readers: what each accepts, what fails and with which key, the entry's
// receipt list, and value equality over the list's order.

#include "foundation/core/record_format_exception.h"
#include "model/core/household/balance_history.h"
#include "model/core/household/default_budget.h"
#include "model/core/household/book_entry.h"
#include "model/core/household/fixed_expense.h"
#include "model/core/household/monthly_expense_and_budget.h"
#include "model/core/household/monthly_income_and_budget.h"
#include "state/household/household_state.h"

#include <QJsonDocument>
#include <QtTest>


using namespace kivelo;

namespace {

// Malformed text gives an empty object rather than an error, so a typo in a fixture would look
// like a row with missing keys; readers() guards against that before it reads.
QJsonObject parse(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// The fraction in sort_order and the null emoji are deliberate: conversions() checks how both are
// read.
const QByteArray kCategory = R"({"id":"c1","group_id":"g","user_id":null,"name":"Food","emoji":null,"sort_order":2.7,
    "created_at":"2025-01-01T09:00:00","updated_at":"2025-01-01T09:00:00"})";
const QByteArray kPicture = R"({"id":"i1","file_path":"g/i1","group_id":"g","size":10,"type":"png",
    "uploaded_at":"2025-01-01T09:00:00Z","uploaded_by_user_id":"u"})";
const QByteArray kPicture2 = R"({"id":"i2","file_path":"g/i2","group_id":"g","size":10,"type":"png",
    "uploaded_at":"2025-01-01T09:00:00Z","uploaded_by_user_id":"u"})";

// Builds an expense with the optional keys left out. The extra text is pasted before the closing
// brace, so it must be empty or start with a comma.
QByteArray expense(const QByteArray &extra) {
    return R"({"id":"e1","expense_category_id":"c1","recorded_by_user_id":"u","name":"Milk","date":"2025-05-25",
        "amount":1200,"created_at":"2025-05-25T10:00:00","updated_at":"2025-05-25T10:00:00")" +
           extra + "}";
}

const QString expenseReader = QStringLiteral("expense");
const QString incomeReader = QStringLiteral("income");
const QString monthReader = QStringLiteral("month");

// Returns text so that one table can drive three unrelated record types. Any kind other than the
// first two falls through to the month reader, and an exception from a reader passes on to the
// caller.
QString read(const QString &kind, const QJsonObject &o) {
    if (kind == expenseReader) return Expense::fromJson(o).toString();
    if (kind == incomeReader) return Income::fromJson(o).toString();
    return MonthlyExpenseAndBudget::fromJson(o).toString();
}

} // namespace

// Feeds small JSON texts to the household readers and checks the records that come out. readers()
// is table driven: a row names a reader through read() and expects either a piece of the record's
// text or the key reported by RecordFormatException. The other slots call the readers directly,
// where typed values, equality and hashes matter more than text. The fixtures above are constant
// and shared, so a change to one affects several slots.
class HouseholdRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        // This column decides which branch readers() takes: with a key, the contains column is not
        // looked at.
        QTest::addColumn<QString>("failingKey"); // empty: reads
        QTest::addColumn<QString>("contains");
        QTest::newRow("expense, no links, no optional keys")
            << expenseReader << expense("") << QString() << "payerId: null, expenseImages: []";
        QTest::newRow("expense, null links") << expenseReader << expense(R"(,"expense_images":null)") << QString()
                                             << "expenseImages: []";
        // A failure inside a list is reported with its index, so the bare number 1 at the first
        // position gives expense_images[0].
        QTest::newRow("expense, link not an object")
            << expenseReader << expense(R"(,"expense_images":[1])") << "expense_images[0]" << QString();
        // A null picture is accepted and the link stays in the list; leaving it out is the job of
        // ExpenseExtension::images, tested in imageOrderMatters().
        QTest::newRow("expense, link without picture")
            << expenseReader << expense(R"(,"expense_images":[{"app_image":null}])") << QString()
            << "ExpenseImage(expenseId: null, appImage: null)";
        // Errors in a nested record carry the outer key as a prefix, so the group_id missing from
        // the category becomes expense_category.group_id.
        QTest::newRow("expense, bad embedded category")
            << expenseReader << expense(R"(,"expense_category":{"id":"c1"})") << "expense_category.group_id"
            << QString();
        // The removed text must match the fixture byte for byte, including its comma. If expense()
        // is reformatted, nothing is removed, the row reads without error and the test fails.
        QTest::newRow("expense without recorder")
            << expenseReader << QByteArray(expense("")).replace(R"("recorded_by_user_id":"u",)", "")
            << "recorded_by_user_id" << QString();
        // A number in quotes is not converted: "5" is rejected under the key amount.
        QTest::newRow("income amount as text")
            << incomeReader
            << QByteArray(R"({"id":"i","income_category_id":"c","recorded_by_user_id":"u","name":"Pay",
                 "date":"2025-05-01T00:00:00+00:00","amount":"5","created_at":"2025-05-01T00:00:00",
                 "updated_at":"2025-05-01T00:00:00"})")
            << "amount" << QString();
        // Here a null emoji turns into an empty string, which is why nothing stands between
        // "emoji: " and the comma, while the null amounts stay null.
        QTest::newRow("month row, null emoji reads as empty")
            << monthReader
            << QByteArray(R"({"category_id":"c","category_name":"Other","emoji":null,"amount":null,
                 "total_expense":null})")
            << QString() << "emoji: , amount: null, totalExpense: null";
        // Neither the sign nor the size of a number is limited by the reader. The text check
        // covers only the amount; for 1e300 it is enough that reading does not throw.
        QTest::newRow("month row, huge and negative totals")
            << monthReader
            << QByteArray(R"({"category_id":"c","category_name":"n","emoji":"x","amount":-5,"total_expense":1e300})")
            << QString() << "amount: -5";
        QTest::newRow("month row without name") << monthReader
                                                << QByteArray(R"({"category_id":"c","emoji":"x"})")
                                                << "category_name" << QString();
    }

    void readers() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QString, failingKey);
        QFETCH(QString, contains);
        const QJsonObject object = parse(json);
        QVERIFY2(!object.isEmpty(), json.constData());
        if (failingKey.isEmpty()) {
            const QString text = read(kind, object);
            QVERIFY2(text.contains(contains), qPrintable(text));
        } else {
            try {
                read(kind, object);
                // Reached only when the reader did not throw; QFAIL then records the failure and
                // leaves the slot.
                QFAIL("read a row that should fail");
            } catch (const RecordFormatException &e) {
                QCOMPARE(e.key(), failingKey);
            }
        }
    }

    // Conversions: whole amounts become doubles, sort orders drop their fraction, a bare date is
    // local midnight and an offset gives UTC.
    void conversions() {
        const ExpenseCategory category = ExpenseCategory::fromJson(parse(kCategory));
        // 2.7 must give 2, which tells dropping the fraction apart from rounding, which would give
        // 3.
        QCOMPARE(category.sortOrder(), 2);
        QVERIFY(!category.emoji());
        const Expense e = Expense::fromJson(parse(expense("")));
        QCOMPARE(e.amount(), 1200.0);
        QCOMPARE(e.date(), Timestamp::local(2025, 5, 25));
        // Keys that are absent from the fixture read as unset values and do not fail.
        QVERIFY(!e.payerId() && !e.note() && !e.groupId() && !e.deletedAt() && !e.expenseCategory());
        const BalanceHistory b = BalanceHistory::fromJson(parse(
            R"({"balance_date":"2025-05-01T00:00:00+00:00","total_income":1,"total_expense":2,"net_balance":-1})"));
        // The +00:00 offset is what makes this UTC; the same text without an offset would be read
        // as local time, as in monthTotals().
        QVERIFY(b.balanceDate().isUtc());
        QCOMPARE(b.netBalance(), -1.0);
    }

    // The trend rows: a null total is 0; a month that is not text fails.
    void monthTotals() {
        const auto t = MonthlyExpenseTotal::fromJson(parse(R"({"month":"2025-05-01T00:00:00","total_expense":null})"));
        QCOMPARE(t.total, 0.0);
        QCOMPARE(t.month, Timestamp::local(2025, 5, 1));
        QCOMPARE(MonthlyIncomeTotal::fromJson(parse(R"({"month":"2025-05-01","total_income":15000})")).total, 15000.0);
        // The number 5 is not taken as a month number or as a time value; the month has to be
        // text.
        QVERIFY_THROWS_EXCEPTION(RecordFormatException, MonthlyExpenseTotal::fromJson(parse(R"({"month":5})")));
    }

    // The same two pictures in the other order make another expense; the same order is equal
    // with an equal hash. Links without a picture are left out of ExpenseExtension::images.
    void imageOrderMatters() {
        // Wraps each picture in a link object, the shape that expense_images holds. The two
        // pictures differ only in id and file path.
        const QByteArray a = "{\"app_image\":" + kPicture + "}";
        const QByteArray b = "{\"app_image\":" + kPicture2 + "}";
        const Expense ab = Expense::fromJson(parse(expense(",\"expense_images\":[" + a + "," + b + "]")));
        const Expense ba = Expense::fromJson(parse(expense(",\"expense_images\":[" + b + "," + a + "]")));
        const Expense ab2 = Expense::fromJson(parse(expense(",\"expense_images\":[" + a + "," + b + "]")));
        QVERIFY(!(ab == ba));
        QVERIFY(ab == ab2);
        // Needed alongside equality: equal expenses with different hashes would be lost in
        // hash-based containers.
        QCOMPARE(qHash(ab), qHash(ab2));
        const Expense withEmpty =
            Expense::fromJson(parse(expense(",\"expense_images\":[{\"app_image\":null}," + b + "]")));
        // The list holds two links but only one picture, and the survivor must be i2, so skipping
        // the empty link does not disturb the one behind it.
        QCOMPARE(ExpenseExtension::images(withEmpty).size(), 1);
        QCOMPARE(ExpenseExtension::images(withEmpty).first().id(), QStringLiteral("i2"));
    }

    void categoryCopyWith() {
        const ExpenseCategory category = ExpenseCategory::fromJson(parse(kCategory));
        ExpenseCategory::Changes changes;
        // Zero is a useful test value, because a copy that took 0 for "not given" would keep the
        // old order 2.
        changes.sortOrder = 0;
        changes.emoji = std::optional<QString>(QStringLiteral("🍙"));
        const ExpenseCategory moved = category.copyWith(changes);
        QCOMPARE(moved.sortOrder(), 0);
        QCOMPARE(moved.emoji(), std::optional<QString>(QStringLiteral("🍙")));
        // A field not set in changes is carried over from the source category.
        QCOMPARE(moved.name(), category.name());
        QVERIFY(!(moved == category));
    }
};

// The readers need no window system, so a main() without a GUI application is enough.
QTEST_GUILESS_MAIN(HouseholdRecordsTest)
#include "household_records_test.moc"
