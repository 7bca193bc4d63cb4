// Household: register an expense with a receipt, open it through its category and change its
// amount, register an income, and step to the previous month and back. Each write is checked in
// the stand-in; an amount too large to store is refused with the form's message.

#include "journeys/journey.h"

#include "ui/widget/household/household_entry_dialog.h"
#include "widgets/virtual_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

// The journey picks the entry at row 0 of the category drop-down and later expects this id in the
// stored expense, so the first category offered in the form has to be this one.
const QString kFood = u"71000000-0000-4000-8000-000000000001"_s;

} // namespace

// Each data row builds a Journey of its own, with its own window and clean-up. The temporary
// directory belongs to the test object and outlives the rows, so the receipt is written to the
// same path again in each of them.
class HouseholdJourney : public QObject {
    Q_OBJECT

    QTemporaryDir _files;

    // Opens the drop-down found by `name` and clicks its entry at `row`.
    static bool choose(Journey &journey, const QString &name, int row) {
        // The form can be on screen before its categories have come in; an index past the last
        // entry would have no rectangle to click.
        if (!journey.waitUntil([&] {
                auto *box = journey.find<QComboBox>(name);
                return box && box->count() > row;
            }, name + u" has its entries"_s))
            return false;
        if (!journey.click(name)) return false;
        QAbstractItemView *view = nullptr;
        // The list opens as a pop-up of its own. Waiting until the centre of the row lies inside
        // the viewport matters because click() refuses a point outside the widget. The last `view`
        // found here is the one clicked below.
        if (!journey.waitUntil([&] {
                QWidget *popup = QApplication::activePopupWidget();
                view = popup ? popup->findChild<QAbstractItemView *>() : nullptr;
                return view && view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)).center());
            }, name + u" opens its list"_s))
            return false;
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the view around it.
        return journey.click(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    }
    static QWidget *row(Journey &journey, const QString &list, const QString &id) {
        auto *rows = qobject_cast<VirtualList *>(journey.waitFind(list));
        if (!rows) return nullptr;
        // The widget of the row is polled for after the scroll, so a null from rowFor() at first
        // is no failure yet. If the time runs out, null goes back to the caller, whose QVERIFY
        // ends the test.
        rows->ensureVisible(id);
        QWidget *found = nullptr;
        journey.waitUntil([&] { return (found = rows->rowFor(id)) != nullptr; }, u"row "_s + id);
        return found;
    }

private slots:
    // Money is yen whatever currency code the household's row stores: the dashboard's card and the
    // household page's totals.
    void amountsAreYenWhateverTheStoredCurrency_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("JPY") << u"JPY"_s;
        QTest::newRow("USD") << u"USD"_s;
        QTest::newRow("EUR") << u"EUR"_s;
        // A value that is no currency code at all must give yen as well, so the sign cannot depend
        // on looking the code up.
        QTest::newRow("not a code") << u"dollars"_s;
    }
    void amountsAreYenWhateverTheStoredCurrency() {
        QFETCH(QString, code);
        Journey journey;
        QVERIFY2(journey.backendError().isEmpty(), qPrintable(journey.backendError()));
        const QString stored =
            journey.sql(u"select currency_code from public.groups where id = '%1'"_s.arg(demo::kSato));
        // Registered before the update, with the value read above: a failing check returns from
        // the test early, and the Journey's destructor then still puts the household's code back.
        journey.atEnd(u"update public.groups set currency_code = '%1' where id = '%2';"_s.arg(stored, demo::kSato));
        // Changed before start(), so the client's first read of the household already gets this
        // code.
        journey.sql(u"update public.groups set currency_code = '%1' where id = '%2';"_s.arg(code, demo::kSato));
        QVERIFY(journey.start());
        // textOf() gives an empty string while the label is missing, so this waits for the label
        // and for its amount at once.
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"dashboardExpense"_s).startsWith(u"¥"_s); },
                                  u"the dashboard's expense in yen"_s));
        QVERIFY(journey.openPage(DesktopPage::household));
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"householdTotalExpenseValue"_s).startsWith(u"¥"_s); },
                                  u"the month's expense in yen"_s));
    }

    void expenseIncomeAndMonths_data() { Journey::addVariantRows(); }
    void expenseIncomeAndMonths() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString lunch = journey.prefix() + u"Lunch"_s;
        const QString bonus = journey.prefix() + u"Bonus"_s;
        // Names carry the run's prefix, so this deletes just what this run wrote. arg() leaves the
        // doubled percent sign as it is, and two wildcards in a row match the same as one.
        journey.atEnd(u"delete from public.expenses where name like '%1%%';"
                      "delete from public.incomes where name like '%1%%';"_s.arg(journey.prefix()));
        const QString receipt = _files.filePath(u"receipt.png"_s);
        QImage image(60, 90, QImage::Format_RGB32);
        image.fill(QColor(0xff, 0xb7, 0x4d));
        QVERIFY(image.save(receipt));
        HouseholdEntryDialog::setFilePicker([receipt](QWidget *) { return QStringList{receipt}; });
        // QVERIFY returns from the function on failure; the guard resets the picker on that way
        // out too, so the next row does not inherit it.
        const auto restore = qScopeGuard([] { HouseholdEntryDialog::setFilePicker({}); });

        QVERIFY(journey.openPage(DesktopPage::household));
        QVERIFY(journey.click(u"householdRegisterExpense"_s));
        QVERIFY(journey.waitFind(u"householdEntryName"_s));
        QVERIFY(journey.typeInto(u"householdEntryName"_s, lunch));
        // Name and category are valid before the oversized amount goes in, which leaves the amount
        // as the one reason for a refusal.
        QVERIFY(choose(journey, u"householdEntryCategory"_s, 0));
        // 23 digits: refused with the form's message, nothing stored.
        QVERIFY(journey.typeInto(u"householdEntryAmount"_s, u"99999999999999999999999"_s));
        // typeInto() has already checked that the field holds all 23 digits, so the refusal comes
        // from saving and not from the field cutting the input short.
        QVERIFY(journey.click(u"householdEntrySave"_s));
        QTest::qWait(300); // nothing may follow the refusal: no save within this time
        // The save button still being there shows that the form stayed open.
        QVERIFY(journey.find(u"householdEntrySave"_s));
        journey.screenshot(u"amount_refused"_s);
        QCOMPARE(journey.sql(u"select count(*) from public.expenses where name = '%1'"_s.arg(lunch)), u"0"_s);
        // typeInto() selects the old content first, so 1280 replaces the 23 digits in the same
        // form.
        QVERIFY(journey.typeInto(u"householdEntryAmount"_s, u"1280"_s));
        QVERIFY(journey.click(u"householdAddReceipt"_s));
        QVERIFY(journey.waitFind(u"householdPickedReceipt"_s));
        journey.screenshot(u"expense_form"_s);
        QVERIFY(journey.click(u"householdEntrySave"_s));
        // Amount and image count are read as one value, \"1280/1\". The left join keeps the
        // expense while its image is not linked yet; a timeout then reports \"1280/0\" instead of
        // an empty answer.
        QVERIFY(journey.waitStored(u"select e.amount::numeric || '/' || count(i.image_id) from public.expenses e left "
                                   "join public.expense_images i on i.expense_id = e.id where e.name = '%1' "
                                   "and e.expense_category_id = '%2' group by e.id"_s.arg(lunch, kFood),
                                   u"1280/1"_s, 15000));
        // While the dialog is open, lookups search inside it and would not reach the category rows
        // of the page behind.
        QVERIFY(journey.waitUntil([&] { return journey.find(u"householdEntryName"_s) == nullptr; },
                                  u"the form closes"_s));
        const QString expenseId = journey.sql(u"select id from public.expenses where name = '%1'"_s.arg(lunch));

        // Through its category to the entry, then edit the amount.
        QWidget *category = row(journey, u"householdCategoryRows"_s, kFood);
        QVERIFY(category);
        QVERIFY(journey.click(category));
        QWidget *entry = row(journey, u"householdEntryRows"_s, expenseId);
        QVERIFY(entry);
        QVERIFY(journey.click(entry));
        // Western digits and the comma are expected in the Arabic row too; contains() leaves room
        // for a currency sign.
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"householdItemAmount"_s).contains(u"1,280"_s); },
                                  u"the entry shows its amount"_s));
        QVERIFY(journey.waitFind(u"householdReceipt0"_s));
        journey.screenshot(u"expense_detail"_s);
        QVERIFY(journey.click(u"householdItemEdit"_s));
        QVERIFY(journey.waitFind(u"householdEntryAmount"_s));
        // The edit field holds bare digits, 1280, where the detail view shows 1,280.
        QCOMPARE(journey.textOf(u"householdEntryAmount"_s), u"1280"_s);
        QVERIFY(journey.typeInto(u"householdEntryAmount"_s, u"1500"_s));
        QVERIFY(journey.click(u"householdEntrySave"_s));
        QVERIFY(journey.waitStored(u"select amount::numeric from public.expenses where id = '%1'"_s.arg(expenseId),
                                   u"1500"_s, 15000));
        // The detail view has to take up the new amount by itself; nothing is reopened here.
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"householdItemAmount"_s).contains(u"1,500"_s); },
                                  u"the entry shows the new amount"_s));

        // An income.
        QVERIFY(journey.click(u"householdRegisterIncome"_s));
        QVERIFY(journey.waitFind(u"householdEntryName"_s));
        QVERIFY(journey.typeInto(u"householdEntryName"_s, bonus));
        QVERIFY(journey.typeInto(u"householdEntryAmount"_s, u"50000"_s));
        QVERIFY(choose(journey, u"householdEntryCategory"_s, 0));
        QVERIFY(journey.click(u"householdEntrySave"_s));
        QVERIFY(journey.waitStored(u"select amount::numeric from public.incomes where name = '%1'"_s.arg(bonus),
                                   u"50000"_s, 15000));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"householdEntryName"_s) == nullptr; },
                                  u"the form closes"_s));

        // Back to the month's overview, then the previous month and back.
        for (int i = 0; i < 3 && journey.textOf(u"householdMonthLabel"_s).isEmpty(); ++i) {
            // The header is rebuilt on every step: the one on top is the button of now.
            QVERIFY(journey.waitUntil([&] { return journey.findAll(u"householdBack"_s).size() == 1; },
                                      u"one back button"_s));
            // A click goes one level up. The loop ends as soon as the month label has text and
            // gives up after three clicks, leaving the wait below to report it.
            QVERIFY(journey.click(u"householdBack"_s));
        }
        QVERIFY(journey.waitUntil([&] { return !journey.textOf(u"householdMonthLabel"_s).isEmpty(); },
                                  u"the month's overview"_s));
        // The label is kept as plain text and compared as such, so the check needs no month names
        // and holds in each language.
        const QString month = journey.textOf(u"householdMonthLabel"_s);
        QVERIFY(!month.isEmpty());
        QVERIFY(journey.click(u"householdPreviousMonth"_s));
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"householdMonthLabel"_s) != month; },
                                  u"the previous month shows"_s));
        journey.screenshot(u"previous_month"_s);
        QVERIFY(journey.click(u"householdNextMonth"_s));
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"householdMonthLabel"_s) == month; },
                                  u"back to this month"_s));
    }
};

QTEST_MAIN(HouseholdJourney)
#include "household_journey.moc"
