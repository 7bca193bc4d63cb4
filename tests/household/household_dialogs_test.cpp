// The household dialogs against the stand-in, driven headless: the entry forms' checks with the
// messages they show, an expense with receipts whose failed write keeps the dialog and its input
// and whose retry stores one expense, a refused receipt file, the category manager's drag and add,
// a budget of 0, the closing day changing the page's period label and its busy and refused save, a fixed expense whose end date
// is cleared, and screenshots of every dialog in light and dark.

#include "common/screenshot.h"
#include "design_system/app_style.h"
#include "design_system/app_text.h"
#include "design_system/app_text_button.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "foundation/core/exception.h"
#include "household/household_fixture.h"
#include "state/household/expense_notifier.h"
#include "state/household/household_period.h"
#include "state/household/household_state.h"
#include "ui/page/desktop_household_page.h"
#include "ui/widget/household/household_category_dialog.h"
#include "ui/widget/household/household_entry_dialog.h"
#include "ui/widget/household/household_settings_dialogs.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <qcoro/qcorotask.h>

using kivelo::test::screenshot;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::household;

namespace {


} // namespace

// Opens the real household dialogs over a hidden-from-nobody test window and a backend fixture,
// fills their fields, awaits their submit or save, and then checks the snack bar, the dialog and
// the rows read back by SQL. The fixture lives as long as the class, while init() signs Alice in
// and builds a new provider container and window for each test. Dialogs are children of that
// window and receive the container by reference, so cleanup() destroys the window first. It then
// puts the seed data back, which lets a test count rows or look them up by name without meeting
// those of the test before.
class HouseholdDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HouseholdFixture> _fx;
    // Declared before _window because members are destroyed in reverse order: the dialogs in the
    // window were built with a reference to this container, so it has to outlive them.
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    // Holds the pictures and text files made for receipts; the directory is deleted with the test
    // object.
    QTemporaryDir _files;

    // The dialogs take this window as their parent, so resetting it also deletes those a test left
    // open. It has to be shown, since snackText() counts visible bars and a child widget is not
    // visible in a hidden window.
    void openWindow() {
        _window = std::make_unique<QWidget>();
        _window->resize(1100, 780);
        _window->show();
    }
    // Walks from the last child backwards, so with several bars on screen the latest one answers.
    // With no visible bar it gives an empty string, which makes the caller's comparison fail with
    // a readable difference.
    QString snackText() {
        const auto bars = _window->findChildren<SnackBar *>();
        for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
            if ((*it)->isVisible()) return (*it)->text();
        }
        return {};
    }
    // QImage picks the file format from the suffix, so the name has to carry one, such as ".png".
    // A second call with the same name overwrites the first file.
    QString picture(const QString &name, QColor colour) {
        QImage image(120, 160, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = _files.filePath(name);
        image.save(path);
        return path;
    }
    // Meant for queries that give a single value: the whole output is trimmed of its line end and
    // compared as text.
    QString value(const QString &query) { return _fx->sql(query).trimmed(); }
    // Returns an opened dialog owned by the window. open() comes back at once, unlike exec(), so
    // the test keeps control. The wait is there because fill() selects category 0, which exists
    // only once the list has loaded; after 10 seconds it gives up silently and the caller's own
    // checks fail.
    HouseholdEntryDialog *newEntry(bool isExpense, std::optional<QString> category = std::nullopt) {
        // The cast gives both branches one type; pointers to two sibling classes have no common
        // type for the conditional operator.
        HouseholdEntryDialog *dialog = isExpense
                                           ? static_cast<HouseholdEntryDialog *>(new ExpenseFormPanel(*_container, category, _window.get()))
                                           : new IncomeFormPanel(*_container, category, _window.get());
        dialog->open();
        (void)QTest::qWaitFor([dialog] { return dialog->categoryBox()->count() > 0; }, 10000);
        return dialog;
    }
    // Index -1 clears a combo box's selection, which is how a test leaves the category unchosen.
    // Index 0 needs a loaded list, so call this after newEntry().
    void fill(HouseholdEntryDialog *dialog, const QString &name, const QString &amount, bool category) {
        dialog->nameField()->setText(name);
        dialog->amountField()->setText(amount);
        dialog->categoryBox()->setCurrentIndex(category ? 0 : -1);
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        QString error;
        _fx = std::make_unique<HouseholdFixture>(&error);
        // A skip raised in initTestCase() skips the whole class, so the tests need not check for a
        // missing backend themselves.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _fx->restoreHouseholdSeed();
        // Replaces the file chooser with one that picks nothing, so no native dialog can block a
        // headless run. Receipts enter through addFiles() instead.
        HouseholdEntryDialog::setFilePicker([](QWidget *) { return QStringList(); });
    }

    void init() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        // A new container holds no provider state from the test before. It is made after the
        // sign-in, so whatever its providers load is read for Alice and her household.
        _container = std::make_unique<ProviderContainer>();
        openWindow();
    }

    void cleanup() {
        // The window goes before the container, since the dialogs deleted with it still refer to
        // the container.
        _window.reset();
        _container.reset();
        // Undoes the colours a test set, also when a failed check made that test return early.
        AppTheme::instance().setColors(std::nullopt);
        if (_fx) {
            // Removes the receipts uploaded by a test but keeps the two seeded groups of objects.
            // QString::arg() leaves the doubled percent signs alone, and LIKE matches two
            // wildcards just as it does one.
            _fx->sql(QStringLiteral("delete from storage.objects where service = 'storage' and name like '%1/%%' "
                                    "and name not like '%1/43000000-%%' and name not like '%1/notes/%%'")
                         .arg(kSatoFamily));
            _fx->restoreHouseholdSeed();
        }
    }

    // Each form names the first missing or wrong value and sends nothing; the edit forms give
    // the one "required fields" message. What is not a plain amount is refused, never read as another.
    void entryChecks_data() {
        QTest::addColumn<bool>("isExpense");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("category");
        QTest::addColumn<QString>("message");
        // This row and those below have one thing wrong apiece, so the expected message can come
        // from one check alone.
        QTest::newRow("no name") << true << QString() << QStringLiteral("100") << true << QStringLiteral("Please enter name");
        QTest::newRow("no amount") << true << QStringLiteral("Milk") << QString() << true
                                   << QStringLiteral("Please enter amount");
        QTest::newRow("no category") << true << QStringLiteral("Milk") << QStringLiteral("100") << false
                                     << QStringLiteral("Please select category");
        QTest::newRow("income no amount") << false << QStringLiteral("Salary") << QString() << true
                                          << QStringLiteral("Please enter amount");
        // Beyond the bound: a 23-digit amount was stored as another number before.
        QTest::newRow("23 digits") << true << QStringLiteral("Milk") << QStringLiteral("99999999999999999999999") << true
                                   << QStringLiteral("Please enter a valid amount");
        // 10000000000 is the first refused amount; amountsAtTheBoundAndBeyond() stores 9999999999,
        // and together they fix the bound from both sides.
        QTest::newRow("income one above the bound") << false << QStringLiteral("Salary")
                                                    << QStringLiteral("10000000000") << true
                                                    << QStringLiteral("Please enter a valid amount");
        // Text that is not a plain amount: once stored as another number (1308, 5, 125, 15).
        const QString valid = QStringLiteral("Please enter a valid amount");
        QTest::newRow("exponent") << true << QStringLiteral("Milk") << QStringLiteral("1e308") << true << valid;
        QTest::newRow("negative") << true << QStringLiteral("Milk") << QStringLiteral("-5") << true << valid;
        QTest::newRow("fraction") << false << QStringLiteral("Salary") << QStringLiteral("12.5") << true << valid;
        // A comma is accepted where it groups thousands, as in "1,234,567". Here one digit follows
        // it, so the text is refused and not read as 15.
        QTest::newRow("decimal comma") << true << QStringLiteral("Milk") << QStringLiteral("1,5") << true << valid;
        QTest::newRow("pasted with currency") << true << QStringLiteral("Milk") << QStringLiteral("¥1,200") << true
                                              << valid;
        // Blanks are accepted around an amount, as " 480 " shows further down, but not between its
        // digits.
        QTest::newRow("digits apart") << true << QStringLiteral("Milk") << QStringLiteral("1 000") << true << valid;
    }
    void entryChecks() {
        QFETCH(bool, isExpense);
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(bool, category);
        QFETCH(QString, message);
        auto *dialog = newEntry(isExpense);
        // The amount stays empty here because it is typed below through key events, which pass
        // through the field's own input handling; setText() would go round that.
        fill(dialog, name, QString(), category);
        // Typed key by key: nothing is dropped on the way (a dropped "e" made 1308 of "1e308").
        QTest::keyClicks(dialog->amountField(), amount);
        // If the field filtered characters, the refused text could turn into a valid amount before
        // submit() saw it, and the message check would then be testing another input.
        QCOMPARE(dialog->amountField()->text(), amount);
        // One sum over both tables catches a row written to either, whichever form the data row
        // uses.
        const QString before = value(QStringLiteral("select (select count(*) from public.expenses) + "
                                                    "(select count(*) from public.incomes)"));
        // Awaited directly and not clicked, so the outcome is settled when the checks below run.
        awaitTask(dialog->submit());
        QCOMPARE(snackText(), message);
        QVERIFY(dialog->isVisible());
        QCOMPARE(value(QStringLiteral("select (select count(*) from public.expenses) + "
                                      "(select count(*) from public.incomes)")),
                 before);
    }

    // What a plain amount reads as is what is stored: zero, leading zeros, separators grouping
    // thousands, full-width and Arabic-Indic digits, blanks around.
    void plainAmountsStoreAsTyped_data() {
        QTest::addColumn<bool>("isExpense");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("stored");
        // Zero is a valid amount for both entry forms; the fixed expense form is the one that
        // refuses it.
        QTest::newRow("zero") << true << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("income zero") << false << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("leading zeros") << true << QStringLiteral("007") << QStringLiteral("7");
        QTest::newRow("grouped") << true << QStringLiteral("1,234,567") << QStringLiteral("1234567");
        QTest::newRow("full-width") << true << QStringLiteral("１２００") << QStringLiteral("1200");
        QTest::newRow("arabic-indic") << false << QStringLiteral("٣٥٠٠") << QStringLiteral("3500");
        QTest::newRow("blanks around") << true << QStringLiteral(" 480 ") << QStringLiteral("480");
    }
    void plainAmountsStoreAsTyped() {
        QFETCH(bool, isExpense);
        QFETCH(QString, amount);
        QFETCH(QString, stored);
        auto *dialog = newEntry(isExpense);
        fill(dialog, QStringLiteral("Typed amount"), QString(), true);
        // Pasted because keyClicks() sends Latin-1 characters and could not type the full-width or
        // Arabic-Indic digits.
        QApplication::clipboard()->setText(amount);
        dialog->amountField()->setFocus();
        QTest::keySequence(dialog->amountField(), QKeySequence::Paste);
        QCOMPARE(dialog->amountField()->text(), amount);
        // A QPointer becomes null when its object is deleted. The dialog may be gone after a
        // successful submit, and a plain pointer would then dangle.
        QPointer<HouseholdEntryDialog> guard(dialog);
        awaitTask(dialog->submit());
        // Deleted or merely hidden, either counts as closed.
        QTRY_VERIFY(!guard || !guard->isVisible());
        // The cast to numeric makes the database print plain digits. Looking the row up by name
        // relies on cleanup() running between data rows: a leftover "Typed amount" would add a
        // second line to the output.
        QCOMPARE(value(QStringLiteral("select amount::numeric from public.%1 where name = 'Typed amount'")
                           .arg(isExpense ? QStringLiteral("expenses") : QStringLiteral("incomes"))),
                 stored);
    }

    // The largest amount is stored exactly; an amount stored beyond it (by another client, or
    // before the bound) shows in full in the edit form, and an edit that leaves it untouched keeps
    // it as it was.
    void amountsAtTheBoundAndBeyond() {
        auto *dialog = newEntry(true);
        // Ten nines, the largest accepted amount. It is beyond 32-bit integers, which end at
        // 4294967295 even unsigned.
        fill(dialog, QStringLiteral("Roof"), QStringLiteral("9999999999"), true);
        QPointer<HouseholdEntryDialog> guard(dialog);
        awaitTask(dialog->submit());
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(value(QStringLiteral("select amount::numeric from public.expenses where name = 'Roof'")),
                 QStringLiteral("9999999999"));

        // Written by SQL because the form itself would refuse twelve digits.
        _fx->sql(QStringLiteral("update public.expenses set amount = 999999999999 where id = '%1'").arg(kSupermarket));
        const auto expense = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get()).fetchExpense(kSupermarket));
        QVERIFY(expense);
        auto *edit = new HouseholdEntryDialog(*_container, *expense, {}, {}, _window.get());
        edit->open();
        // A selected category means the list has loaded and the expense's own category has been
        // found in it; submitting earlier would test a half-filled form.
        QTRY_VERIFY(edit->categoryBox()->currentIndex() >= 0);
        // The digits have to appear in full, not shortened to an exponent such as 1e+12.
        QCOMPARE(edit->amountField()->text(), QStringLiteral("999999999999"));
        // Only the name changes. The amount is above the bound, so this save succeeds only if an
        // untouched amount is exempt from the check.
        edit->nameField()->setText(QStringLiteral("Supermarket, renamed"));
        QPointer<HouseholdEntryDialog> editGuard(edit);
        awaitTask(edit->submit());
        QTRY_VERIFY(!editGuard || !editGuard->isVisible());
        // Joined to text, a boolean prints as "true"; selected on its own it prints as "t", as in
        // fixedExpenseEndDateCleared().
        QCOMPARE(value(QStringLiteral("select name || ' ' || (amount = 999999999999) from public.expenses where id = '%1'")
                           .arg(kSupermarket)),
                 QStringLiteral("Supermarket, renamed true"));
    }

    // The budget and the fixed expense forms share the bound and its message.
    void budgetAndFixedExpenseRefuseAmountsBeyondTheBound() {
        auto *budgets = new BudgetSettingDialog(*_container, {}, _window.get());
        budgets->open();
        // The wait covers loading, and "Not set" also confirms that the seed holds no budget for
        // this category, which the row count below depends on.
        QTRY_COMPARE(budgets->shownBudget(kOther), QStringLiteral("Not set"));
        // The field exists only while its category is being edited; before this call amountField()
        // gives null.
        budgets->startEditing(kOther);
        budgets->amountField(kOther)->setText(QStringLiteral("99999999999999999999999"));
        awaitTask(budgets->saveBudget(kOther));
        QCOMPARE(snackText(), QStringLiteral("Please enter a valid amount"));
        QCOMPARE(value(QStringLiteral("select count(*) from public.default_budgets where expense_category_id = '%1'")
                           .arg(kOther)),
                 QStringLiteral("0"));
        budgets->reject();

        const auto categories = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get()).fetchExpenseCategories(true));
        auto *form = new FixedExpenseFormDialog(*_container, categories, true, std::nullopt, {}, _window.get());
        form->open();
        form->nameField()->setText(QStringLiteral("Mortgage"));
        // No category is chosen either. The amount is checked first, so its message is the one
        // that shows.
        form->amountField()->setText(QStringLiteral("12345678901234"));
        awaitTask(form->save());
        QCOMPARE(snackText(), QStringLiteral("Please enter a valid amount"));
        QCOMPARE(value(QStringLiteral("select count(*) from public.fixed_expenses where name = 'Mortgage'")),
                 QStringLiteral("0"));
    }

    // A stored income with an empty name: the edit form's one message.
    void editFormNeedsRequiredFields() {
        const auto income = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get())
                                          .fetchIncome(QStringLiteral("74000000-0000-4000-8000-000000000001")));
        QVERIFY(income);
        auto *dialog = new IncomeEditDialog(*_container, *income, {}, {}, _window.get());
        dialog->open();
        // Cleared too early, the name could be mistaken for a form that has not loaded; with the
        // category in place, the name is the one value missing.
        QTRY_VERIFY(dialog->categoryBox()->currentIndex() >= 0);
        QCOMPARE(dialog->categoryBox()->currentData().toString(), income->incomeCategoryId());
        dialog->nameField()->clear();
        awaitTask(dialog->submit());
        // The same empty name makes a new entry form say "Please enter name"; the edit form has
        // this single message for missing fields.
        QCOMPARE(snackText(), QStringLiteral("Please fill in required fields"));
    }

    // A receipt that is no picture is taken like any file; a failed upload keeps the dialog and
    // everything typed, with the expense's row stored; the retry stores no second expense and
    // links every receipt to the first.
    void expenseWithReceiptsFailsThenStoresOnce() {
        // The suffix claims a picture but the content is text, so the upload cannot depend on the
        // file decoding as an image.
        QFile text(_files.filePath(QStringLiteral("notes.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("plain text");
        // Closing flushes the text to disk before the dialog is given the path.
        text.close();
        auto *dialog = newEntry(true, kFood);
        QCOMPARE(dialog->categoryBox()->currentData().toString(), kFood);
        dialog->nameField()->setText(QStringLiteral("Receipt run"));
        dialog->amountField()->setText(QStringLiteral("2480"));
        dialog->addFiles({picture(QStringLiteral("r1.png"), QColor(0xE5, 0x73, 0x73)), text.fileName(),
                          picture(QStringLiteral("r2.png"), QColor(0x64, 0xB5, 0xF6))});
        QCOMPARE(dialog->receiptCount(), 3);

        // Read from the container the dialog was built with, so the upload replaced here is the
        // one its submit() reaches.
        auto notifier = _container->read(expenseNotifierProvider);
        // Without co_await or co_return this lambda is an ordinary function: it throws as it is
        // called, before there is a task to await.
        notifier->setUpload([](QString) -> QCoro::Task<AppImage> { throw Exception(QStringLiteral("offline")); });
        awaitTask(dialog->submit());
        QVERIFY(dialog->isVisible());
        QCOMPARE(snackText(), QStringLiteral("Error: Exception: offline"));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Receipt run"));
        QCOMPARE(dialog->receiptCount(), 3);
        // Save has to be usable again after the failure, or the retry below would be out of a
        // user's reach.
        QVERIFY(dialog->saveButton()->isEnabled());
        // The expense row is written before the receipts, so it is there although the submit
        // failed. The retry has to recognise it as its own.
        QCOMPARE(value(QStringLiteral("select count(*) from public.expenses where name = 'Receipt run'")),
                 QStringLiteral("1"));

        auto images = std::make_shared<ImageDataSource>(PreferencesService{}, _fx->client.get());
        // The captured shared pointer keeps the image source alive for as long as the notifier
        // holds this function, which is longer than this test's local variables live.
        notifier->setUpload([images](QString path) { return images->uploadImage(std::move(path)); });
        QPointer<HouseholdEntryDialog> guard(dialog);
        // The same dialog is submitted again with nothing re-entered, so the fields and receipts
        // it kept are what gets stored.
        awaitTask(dialog->submit());
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(snackText(), QStringLiteral("Expense registered"));
        // Expenses before the slash, receipt links after it. A retry that inserted again would
        // show 2 in front, and a lost receipt fewer than 3 behind.
        QCOMPARE(value(QStringLiteral("select count(*) || '/' || (select count(*) from public.expense_images l "
                                      "join public.expenses e on e.id = l.expense_id where e.name = 'Receipt run') "
                                      "from public.expenses where name = 'Receipt run'")),
                 QStringLiteral("1/3"));
    }

    // A drag from 0 to 3 shows the reloaded order; a new category lands at the end.
    void categoryManagerReorderAndAdd() {
        auto *dialog = new HouseholdCategoryManageDialog(*_container, true, _window.get());
        dialog->open();
        QTRY_COMPARE(dialog->shownIds().size(), 8);
        QCOMPARE(dialog->shownIds().first(), kFood);
        // The target counts positions with Food still in the list, so 3 means the gap before the
        // fourth row. Taking Food out moves the others up by one, and it ends at index 2.
        awaitTask(dialog->reorder(0, 3));
        QTRY_COMPARE(dialog->shownIds().at(2), kFood);
        // The whole book is renumbered from 0 without gaps or duplicates, which the new category's
        // position below builds on.
        QCOMPARE(value(QStringLiteral("select string_agg(sort_order::text, ',' order by sort_order) from "
                                      "public.expense_categories where group_id = '%1' and user_id is null "
                                      "and deleted_at is null").arg(kSatoFamily)),
                 QStringLiteral("0,1,2,3,4,5,6,7"));

        auto *editor = new HouseholdCategoryEditDialog(*_container, true, std::nullopt, QString(), std::nullopt, _window.get());
        editor->open();
        // The first submit has an empty name and is refused; the same editor stays usable and is
        // filled in below.
        awaitTask(editor->submit());
        QCOMPARE(snackText(), QStringLiteral("Please enter category name"));
        editor->nameField()->setText(QStringLiteral("Pets"));
        editor->emojiField()->setText(QStringLiteral("🐶"));
        awaitTask(editor->submit());
        // The manager is still open and gets no reload from the test, so the ninth row shows that
        // adding a category refreshes it.
        QTRY_COMPARE(dialog->shownIds().size(), 9);
        // Sort orders 0 to 7 are taken, so the new category gets 8, printed directly in front of
        // its emoji.
        QCOMPARE(value(QStringLiteral("select sort_order || emoji from public.expense_categories where name = 'Pets'")),
                 QStringLiteral("8🐶"));
    }

    // 0 is a budget and shows as ¥0; an empty field is refused.
    void budgetOfZero() {
        bool saved = false;
        auto *dialog = new BudgetSettingDialog(*_container, [&saved] { saved = true; }, _window.get());
        dialog->open();
        QTRY_COMPARE(dialog->shownBudget(kOther), QStringLiteral("Not set"));
        dialog->startEditing(kOther);
        QVERIFY(dialog->amountField(kOther));
        // An unset budget opens as an empty field, not as 0, because 0 is a budget of its own.
        QCOMPARE(dialog->amountField(kOther)->text(), QString());
        awaitTask(dialog->saveBudget(kOther));
        QCOMPARE(snackText(), QStringLiteral("Please enter a valid amount"));
        // The callback belongs to a successful save; a refused amount must not trigger it.
        QVERIFY(!saved);
        dialog->amountField(kOther)->setText(QStringLiteral("0"));
        awaitTask(dialog->saveBudget(kOther));
        QVERIFY(saved);
        // A stored 0 and a missing row have to stay distinct: "¥0" for the one, "Not set" for the
        // other.
        QTRY_COMPARE(dialog->shownBudget(kOther), QStringLiteral("¥0"));
        QCOMPARE(value(QStringLiteral("select amount from public.default_budgets where expense_category_id = '%1'")
                           .arg(kOther)),
                 QStringLiteral("0"));
    }

    // Closing day 25: the example shows, and after Save the page's period label is the 25th's.
    void closingDayChangesTheHeader() {
        auto *page = new DesktopHouseholdPage(*_container, _window.get());
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        const QDate month = AppClock::today();
        // Looks the label up on each call, so no pointer is kept across a reload of the page. A
        // missing label reads as empty, which the wait below treats as not ready.
        auto periodLabel = [page] {
            auto *label = page->findChild<QLabel *>(QStringLiteral("householdPeriodLabel"));
            return label ? label->text() : QString();
        };
        QTRY_VERIFY(!periodLabel().isEmpty());
        const QString before = periodLabel();
        auto *dialog = new ClosingDateSettingDialog(*_container, {}, _window.get());
        dialog->open();
        // Save is off until the dialog is ready, so the box is not read before then.
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(dialog->dayBox()->currentIndex(), 0);
        // The index is the stored value: choosing 25 below stores 25. Entry 0 shows while no
        // closing day is stored, and the days 1 to 31 make up the other entries.
        QCOMPARE(dialog->dayBox()->count(), 32);
        // "Closing Day" at 14 px, medium, in the main text colour, over a drop-down boxed by a
        // 1 px line in the border colour.
        auto *caption = dialog->findChild<QLabel *>(QStringLiteral("householdClosingDayCaption"));
        QVERIFY(caption);
        QCOMPARE(caption->text(), t().household().closingDate().dayLabel());
        QCOMPARE(caption->font().pixelSize(), 14);
        QCOMPARE(caption->font().weight(), QFont::Medium);
        QCOMPARE(caption->palette().color(QPalette::WindowText), AppTheme::colors().label());
        // Reads a rendered pixel because the line is painted, not held in a property. The middle
        // of the top row lies on the border and clear of the corners.
        const QImage box = dialog->dayBox()->grab().toImage();
        QCOMPARE(box.pixelColor(box.width() / 2, 0), AppTheme::colors().border());
        // isVisibleTo() asks whether the label would show along with the dialog, so the answer is
        // about the label's own state.
        QVERIFY(!dialog->exampleLabel()->isVisibleTo(dialog));
        dialog->dayBox()->setCurrentIndex(25);
        QVERIFY(dialog->exampleLabel()->isVisibleTo(dialog));
        QVERIFY(dialog->exampleLabel()->text().contains(QStringLiteral("25")));
        awaitTask(dialog->save());
        // The page reloads after the save, hence the retrying check. It looks for the range inside
        // the label, so other text around it does not matter.
        QTRY_COMPARE(periodLabel().contains(HouseholdPeriod::formatClosingDateRange(month, 25)), true);
        QVERIFY(periodLabel() != before);
        QCOMPARE(value(QStringLiteral("select closing_date from public.groups where id = '%1'").arg(kSatoFamily)),
                 QStringLiteral("25"));
    }

    // Save is the design system's orange button, 40 by 100: while the write runs it is off and
    // shows its ring; a refused write says so, keeps the dialog with the chosen day and turns
    // Save back on.
    void closingDaySaveIsBusyAndAFailureKeepsTheChoice() {
        // A trigger that raises an error makes the database itself refuse the write, so the
        // failure comes back along the same path as a real one.
        _fx->sql(QStringLiteral(
            "create or replace function public.refuse_closing_date_in_test() returns trigger language plpgsql as "
            "$$ begin raise exception 'closing day refused'; end $$;"
            "create trigger refuse_closing_date_in_test before update of closing_date on public.groups "
            "for each row execute function public.refuse_closing_date_in_test();"));
        // A failed check returns from the test at once, and the guard still removes the trigger,
        // which would otherwise block later closing day writes. The trigger goes first because it
        // depends on the function.
        const auto dropTrigger = qScopeGuard([this] {
            _fx->sql(QStringLiteral("drop trigger if exists refuse_closing_date_in_test on public.groups;"
                                    "drop function if exists public.refuse_closing_date_in_test();"));
        });
        // Fixed to light so that the orange compared below does not depend on the theme in force.
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        auto *dialog = new ClosingDateSettingDialog(*_container, {}, _window.get());
        dialog->open();
        AppTextButton *save = dialog->saveButton();
        QTRY_VERIFY(save->isEnabled());
        // QSize takes the width first: 100 wide and 40 high.
        QCOMPARE(save->size(), QSize(100, 40));
        QCOMPARE(save->color(), AppColors::fromPattern(ColorPattern::light).orange());
        QCOMPARE(save->child()->findChild<AppText *>()->text(), QStringLiteral("Save"));
        auto *ring = save->findChild<ProgressRing *>();
        QVERIFY(ring && !ring->isVisibleTo(dialog));
        dialog->dayBox()->setCurrentIndex(25);

        // A QCoro task starts running when it is called and returns at its first suspension. The
        // busy state is therefore already set here, and the write cannot finish before the event
        // loop runs again, which gives the three checks below a stable moment.
        QCoro::Task<void> saving = dialog->save();
        QVERIFY(!save->isEnabled());
        QVERIFY(ring->isVisibleTo(dialog));
        QVERIFY(!save->child()->findChild<AppText *>()->isVisibleTo(dialog));
        // A task can be moved but not copied, and awaiting it runs the event loop until the save
        // is through.
        awaitTask(std::move(saving));
        QVERIFY(dialog->isVisible());
        // Just the prefix is compared, as the rest is the text of the refused request.
        QVERIFY2(snackText().startsWith(QStringLiteral("Error: ")), qPrintable(snackText()));
        QVERIFY(save->isEnabled());
        QVERIFY(!ring->isVisibleTo(dialog));
        QCOMPARE(dialog->dayBox()->currentIndex(), 25);
        // Null would print as an empty line; "none" tells a day that was not stored from a query
        // that found nothing.
        QCOMPARE(value(QStringLiteral("select coalesce(closing_date::text, 'none') from public.groups where id = '%1'")
                           .arg(kSatoFamily)),
                 QStringLiteral("none"));
    }

    // An ended fixed expense (its end date is yesterday) whose end date is cleared: null is
    // stored and it is back among the running ones. A new one needs a name and an amount above 0.
    void fixedExpenseEndDateCleared() {
        // The date comes from the database's own household day, so yesterday is judged by the same
        // clock as the backend's, and subtracting 1 from a date takes off one day.
        _fx->sql(QStringLiteral("update public.fixed_expenses set end_date = private.household_today() - 1 where name = 'Rent'"));
        auto *manager = new FixedExpenseManageDialog(*_container, {}, _window.get());
        manager->open();
        QTRY_COMPARE(manager->endedNames(), QStringList{QStringLiteral("Rent")});
        const auto fixed = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get()).fetchFixedExpenses(true));
        QCOMPARE(fixed.size(), 1);
        const auto categories = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get()).fetchExpenseCategories(true));
        bool saved = false;
        auto *form = new FixedExpenseFormDialog(*_container, categories, true, fixed.first(), [&saved] { saved = true; },
                                                _window.get());
        form->open();
        // 31 days and no entry for "none", unlike the closing day's 32: a fixed expense needs a
        // day.
        QCOMPARE(form->dayBox()->count(), 31);
        QCOMPARE(form->dayBox()->currentText(), QStringLiteral("27"));
        QVERIFY(form->endDate());
        form->setEndDate(std::nullopt);
        awaitTask(form->save());
        QVERIFY(saved);
        QCOMPARE(value(QStringLiteral("select end_date is null from public.fixed_expenses where name = 'Rent'")),
                 QStringLiteral("t"));
        // This form was opened with a callback that only sets a flag, so the test itself makes the
        // manager's list reload.
        _container->invalidate(fixedExpensesProvider);
        QTRY_COMPARE(manager->activeNames(), QStringList{QStringLiteral("Rent")});

        auto *blank = new FixedExpenseFormDialog(*_container, categories, true, std::nullopt, {}, _window.get());
        blank->open();
        // Blanks alone count as no name. The steps below mend one value at a time and so fix the
        // order of the checks: name, amount, category.
        blank->nameField()->setText(QStringLiteral("  "));
        awaitTask(blank->save());
        QCOMPARE(snackText(), QStringLiteral("Please enter name"));
        blank->nameField()->setText(QStringLiteral("Water"));
        // 0 is refused here, although the entry forms and the budget accept it.
        blank->amountField()->setText(QStringLiteral("0"));
        awaitTask(blank->save());
        QCOMPARE(snackText(), QStringLiteral("Please enter a valid amount"));
        blank->amountField()->setText(QStringLiteral("3000"));
        awaitTask(blank->save());
        QCOMPARE(snackText(), QStringLiteral("Please select category"));
    }

    // Every dialog, light and dark.
    void screenshots() {
        const auto expense = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get()).fetchExpense(kSupermarket));
        const auto income = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get())
                                          .fetchIncome(QStringLiteral("74000000-0000-4000-8000-000000000001")));
        const auto categories = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get()).fetchExpenseCategories(true));
        const auto fixed = awaitTask(HouseholdDataSource(PreferencesService{}, _fx->client.get()).fetchFixedExpenses(true));
        // Guards the dereferences and fixed.first() in the loop below, which need all three to be
        // there.
        QVERIFY(expense && income && !fixed.isEmpty());
        const QString pictureA = picture(QStringLiteral("s1.png"), QColor(0xFF, 0xB7, 0x4D));
        const QString pictureB = picture(QStringLiteral("s2.png"), QColor(0x81, 0xC7, 0x84));
        // A receipt that does not decode is taken too, shown as a failed tile.
        QFile notPicture(_files.filePath(QStringLiteral("s3.png")));
        QVERIFY(notPicture.open(QIODevice::WriteOnly));
        notPicture.write("plain text");
        notPicture.close();
        for (bool dark : {false, true}) {
            // Set before the dialogs of this round are built, so they are created in the colours
            // they are pictured in.
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
            // Opens a dialog, polls ready until it returns true, pictures the whole window and
            // closes the dialog. ready may also act on the dialog, and several callers use it to
            // fill or scroll. When 10 seconds pass without success the picture is taken anyway.
            auto shoot = [&](QDialog *dialog, const QString &name, const std::function<bool()> &ready) {
                dialog->open();
                (void)QTest::qWaitFor(ready, 10000);
                QTest::qWait(300); // signed receipts load
                screenshot(_window.get(), QStringLiteral("household_dialog_") + name + suffix, 50);
                dialog->close();
            };
            auto *newExpense = new ExpenseFormPanel(*_container, kFood, _window.get());
            newExpense->nameField()->setText(QStringLiteral("Supermarket"));
            newExpense->amountField()->setText(QStringLiteral("2480"));
            newExpense->addFiles({pictureA, pictureB, notPicture.fileName()});
            // Lives outside the lambda because the count has to carry over from one poll to the
            // next; shoot() returns before it goes out of scope.
            int polls = 0;
            shoot(newExpense, QStringLiteral("expense_new"), [newExpense, &polls] {
                if (newExpense->categoryBox()->count() == 0) return false;
                // Scrolled to the receipts, once the layout has settled.
                auto *area = newExpense->findChild<QScrollArea *>();
                // The maximum grows while the layout settles, so the scroll is repeated on each
                // poll and not done once.
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                // True from the eleventh poll after the categories have loaded.
                return ++polls > 10;
            });
            auto *editExpense = new ExpenseEditDialog(*_container, *expense, {}, {}, _window.get());
            shoot(editExpense, QStringLiteral("expense_edit"), [editExpense] { return editExpense->categoryBox()->currentIndex() >= 0; });
            auto *newIncome = new IncomeFormPanel(*_container, std::nullopt, _window.get());
            shoot(newIncome, QStringLiteral("income_new"), [newIncome] { return newIncome->categoryBox()->count() > 0; });
            auto *editIncome = new IncomeEditDialog(*_container, *income, {}, {}, _window.get());
            shoot(editIncome, QStringLiteral("income_edit"), [editIncome] { return editIncome->categoryBox()->currentIndex() >= 0; });
            auto *manager = new HouseholdCategoryManageDialog(*_container, true, _window.get());
            shoot(manager, QStringLiteral("categories_expense"), [manager] { return !manager->shownIds().isEmpty(); });
            auto *incomeManager = new HouseholdCategoryManageDialog(*_container, false, _window.get());
            shoot(incomeManager, QStringLiteral("categories_income"), [incomeManager] { return !incomeManager->shownIds().isEmpty(); });
            auto *editor = new HouseholdCategoryEditDialog(*_container, true, kFood, QStringLiteral("Food"), QStringLiteral("🍙"), _window.get());
            shoot(editor, QStringLiteral("category_edit"), [] { return true; });
            auto *budget = new BudgetSettingDialog(*_container, {}, _window.get());
            shoot(budget, QStringLiteral("budget"), [budget] {
                if (budget->shownBudget(kFood).isEmpty()) return false;
                // The predicate can run more than once, and the field's presence shows that
                // editing has already begun. With Rent open, the picture has an edited row among
                // plain ones.
                if (!budget->amountField(kRent)) budget->startEditing(kRent);
                return true;
            });
            auto *closing = new ClosingDateSettingDialog(*_container, {}, _window.get());
            shoot(closing, QStringLiteral("closing_day"), [closing] {
                if (!closing->saveButton()->isEnabled()) return false;
                // Choosing a day brings up the example line, so the picture includes it.
                closing->dayBox()->setCurrentIndex(25);
                return true;
            });
            auto *fixedManager = new FixedExpenseManageDialog(*_container, {}, _window.get());
            shoot(fixedManager, QStringLiteral("fixed_expenses"), [fixedManager] { return !fixedManager->activeNames().isEmpty(); });
            auto *fixedForm = new FixedExpenseFormDialog(*_container, categories, true, fixed.first(), {}, _window.get());
            // Set on the form and not saved; a fixed date keeps the picture the same from run to
            // run.
            fixedForm->setEndDate(QDate(2030, 3, 31));
            shoot(fixedForm, QStringLiteral("fixed_expense_form"), [] { return true; });
        }
        AppTheme::instance().setColors(std::nullopt);
        // Right to left: the closing day's caption and boxed drop-down.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        auto *closing = new ClosingDateSettingDialog(*_container, {}, _window.get());
        closing->open();
        QTRY_VERIFY_WITH_TIMEOUT(closing->saveButton()->isEnabled(), 10000);
        closing->dayBox()->setCurrentIndex(25);
        screenshot(_window.get(), QStringLiteral("household_dialog_closing_day_arabic"), 300);
        closing->close();
        // The locale belongs to one shared instance and outlives this test; the messages compared
        // elsewhere in the class are English.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

// Creates a full QApplication, which the widgets, their style and the clipboard need.
QTEST_MAIN(HouseholdDialogsTest)
#include "household_dialogs_test.moc"
