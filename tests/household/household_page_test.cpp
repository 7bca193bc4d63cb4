// The household page against the stand-in, driven headless: the month's expense categories with
// their totals and budgets, the pie chart, a category's detail with its trend, an entry with its
// receipts and the viewer, the balance history, the personal book without a member, the month
// buttons, and screenshots in light, dark and Arabic.

#include "common/page_test_fixture.h"
#include "common/screenshot.h"
#include "common/screenshot_variants.h"
#include "design_system/app_style.h"
#include "design_system/app_text.h"
#include "design_system/app_text_button.h"
#include "design_system/app_theme.h"
#include "household/household_fixture.h"
#include "i18n/locale_settings.h"
#include "state/household/household_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/page/desktop_household_page.h"
#include "ui/widget/household/category_pie_chart.h"
#include "ui/widget/household/household_category_dialog.h"
#include "ui/widget/household/household_entry_dialog.h"
#include "ui/layout/sidebar_item.h"
#include "ui/widget/household/household_format.h"
#include "ui/widget/household/receipt_viewer_dialog.h"
#include "ui/widget/household/trend_bar_chart.h"
#include "widgets/network_image.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"
#include "platform/await_task.h"

#include <QPointer>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QtTest>

using kivelo::test::screenshot;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::household;
using namespace Qt::StringLiterals;

namespace {


void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

} // namespace

class HouseholdPageTest : public QObject, PageTestFixture<HouseholdFixture, DesktopHouseholdPage> {
    Q_OBJECT

    void openPage() { buildPage(QSize(1200, 760)); }

    template<typename T = QWidget>
    T *find(const char *name) {
        return _page->findChild<T *>(QString::fromLatin1(name));
    }

    VirtualList *waitForRows(const char *name) {
        VirtualList *list = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                list = find<VirtualList>(name);
                return list && list->isVisible() && !list->rows().isEmpty();
            },
            10000);
        return list;
    }

    QString labelText(const char *name) {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _fx->restoreHouseholdSeed();
    }

    void init() { signInFresh(); }

    void cleanup() { tearDownPage(); }

    // The group's eight categories in order; the header totals are the rows' sums; the period
    // label stands next to the month.
    // The side panel's pictures are ours, drawn from the resources (a missing one draws nothing).
    void sidePanelPictures() {
        for (const HouseholdPicture picture : {HouseholdPicture::piggyBank, HouseholdPicture::walletArrow,
                                               HouseholdPicture::walletIncome, HouseholdPicture::coin}) {
            const QImage image = SidebarItem::tintedSvg(householdPicture(picture), 24, Qt::black, 1.0);
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128;
            }
            QVERIFY2(inked > 40, qPrintable(householdPicture(picture)));
        }
        openPage();
        QVERIFY(!find<QLabel>("householdTitlePicture")->pixmap().isNull());
    }

    // The two entry buttons: 44 high, filled with the theme's orange and green as they are now (a
    // theme change repaints them in the new colours), each a white icon and a label; the
    // keyboard reaches and presses them.
    void entryButtons() {
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        openPage();
        auto *expense = find<AppTextButton>("householdRegisterExpense");
        auto *income = find<AppTextButton>("householdRegisterIncome");
        QVERIFY(expense && income);
        QCOMPARE(expense->height(), 44);
        QCOMPARE(income->height(), 44);
        QCOMPARE(expense->child()->findChild<AppText *>()->text(), QStringLiteral("Register Expense"));
        QCOMPARE(income->child()->findChild<AppText *>()->text(), QStringLiteral("Register Income"));
        QCOMPARE(expense->child()->findChild<QLabel *>(QStringLiteral("appTextButtonIcon"))->size(), QSize(18, 18));
        const auto fillOf = [](QWidget *button) { return QColor(button->grab().toImage().pixel(20, 8)).rgb(); };
        for (const ColorPattern pattern : {ColorPattern::light, ColorPattern::dark}) {
            const AppColors colours = AppColors::fromPattern(pattern);
            AppTheme::instance().setColors(colours);
            QCOMPARE(fillOf(expense), colours.orange().rgb());
            QCOMPARE(fillOf(income), colours.green().rgb());
            // The icon and the label are white on the fill in both themes: no dark ink anywhere.
            for (AppTextButton *button : {expense, income}) {
                const QImage image = button->grab(button->child()->geometry()).toImage();
                int white = 0;
                int dark = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = QColor::fromRgb(image.pixel(x, y));
                        white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
                        dark += c.lightness() < 80;
                    }
                }
                QVERIFY2(white > 30 && dark == 0, qPrintable(u"%1: %2 white, %3 dark"_s.arg(button->objectName())
                                                                  .arg(white)
                                                                  .arg(dark)));
            }
        }

        QVERIFY(expense->focusPolicy() & Qt::TabFocus);
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        expense->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(expense->hasFocus());
        QTest::keyClick(expense, Qt::Key_Return);
        QPointer<ExpenseFormPanel> form;
        QTRY_VERIFY((form = _window->findChild<ExpenseFormPanel *>()) && form->isVisible());
    }

    void expenseList() {
        openPage();
        VirtualList *rows = waitForRows("householdCategoryRows");
        QVERIFY(rows);
        QCOMPARE(rows->items().size(), 8);
        QCOMPARE(rows->items().first().id, kFood);
        QCOMPARE(rows->items().last().id, kOther);
        QTRY_VERIFY(!labelText("householdTotalExpenseValue").isEmpty());
        const auto &totals = _container->read(monthlyExpensesAndBudgetsProvider);
        QCOMPARE(labelText("householdTotalExpenseValue"),
                 HouseholdFormat::yen(HouseholdTotals::totalExpense(*totals.valueOrNull())));
        QCOMPARE(labelText("householdTotalBudgetValue"), QStringLiteral("¥188,000"));
        const QDate today = AppClock::today();
        QCOMPARE(labelText("householdPeriodLabel"),
                 HouseholdFormat::isolated(
                     QStringLiteral("(%1/1 - %1/%2)").arg(today.month()).arg(today.daysInMonth())));

        // The previous month: the label follows, the rows reload for that month.
        const QString month = labelText("householdMonthLabel");
        click(find("householdPreviousMonth"));
        QTRY_VERIFY(labelText("householdMonthLabel") != month);
        QCOMPARE(_container->read(householdShowingMonthProvider),
                 QDate(today.year(), today.month(), 1).addMonths(-1));
        QVERIFY(waitForRows("householdCategoryRows"));
    }

    // Light and dark, the list and the pie chart.
    void screenshotsOfTheLists() {
        for (bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            _container = std::make_unique<ProviderContainer>();
            openPage();
            QVERIFY(waitForRows("householdCategoryRows"));
            QTRY_VERIFY(!labelText("householdTotalExpenseValue").isEmpty());
            screenshot(_window.get(), dark ? QStringLiteral("household_expenses_dark")
                                           : QStringLiteral("household_expenses_light"));
            click(find("householdPieToggle"));
            auto *chart = find<CategoryPieChart>("householdPieChart");
            QTRY_VERIFY(chart && chart->isVisible());
            QVERIFY(!find<VirtualList>("householdCategoryRows")->isVisible());
            screenshot(_window.get(), dark ? QStringLiteral("household_pie_dark") : QStringLiteral("household_pie_light"));
        }
    }

    // A category's detail: its entries by day, the trend with this month highlighted; an entry's
    // detail with its two receipts; the viewer on the second with "2 / 2"; back twice to the list.
    void categoryAndEntry() {
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        openPage();
        VirtualList *rows = waitForRows("householdCategoryRows");
        QVERIFY(rows);
        click(rows->rowFor(kFood));
        QTRY_COMPARE(_container->read(householdContentStateProvider).kind, HouseholdContentState::Kind::categoryDetail);
        QCOMPARE(_container->read(householdContentStateProvider).budget, std::optional<double>(60000));
        VirtualList *entries = waitForRows("householdEntryRows");
        QVERIFY(entries);
        QVERIFY(entries->items().first().id.startsWith(QStringLiteral("day:")));
        auto *trend = find<TrendBarChart>("householdTrendChart");
        QTRY_VERIFY((trend = find<TrendBarChart>("householdTrendChart")));
        QCOMPARE(trend->bars().size(), 4);
        QCOMPARE(trend->highlightedIndex(), 3); // the latest month stands rightmost
        QCOMPARE(labelText("householdCategoryName"), QStringLiteral("Food"));
        QCOMPARE(find<QPushButton>("householdCategoryRegister")->text(), QStringLiteral("Register Expense"));
        screenshot(_window.get(), QStringLiteral("household_category_detail"));

        entries->ensureVisible(kSupermarket);
        QTRY_VERIFY(entries->rowFor(kSupermarket));
        click(entries->rowFor(kSupermarket));
        QTRY_COMPARE(_container->read(householdContentStateProvider).kind, HouseholdContentState::Kind::itemDetail);
        QTRY_VERIFY(find("householdReceipt1"));
        QCOMPARE(labelText("householdItemAmount"), QStringLiteral("¥6,480"));
        // The demo receipts are files the stand-in's storage serves: both pictures load.
        for (const char *name : {"householdReceipt0", "householdReceipt1"}) {
            auto *picture = find(name)->findChild<NetworkImage *>();
            QVERIFY(picture);
            QTRY_COMPARE_WITH_TIMEOUT(picture->state(), NetworkImage::State::loaded, 10000);
        }
        screenshot(_window.get(), QStringLiteral("household_item_detail"));

        click(find("householdReceipt1"));
        QPointer<ReceiptViewerDialog> viewer; // deletes itself once closed
        QTRY_VERIFY((viewer = _window->findChild<ReceiptViewerDialog *>()) && viewer->isVisible());
        QCOMPARE(viewer->counterText(), QStringLiteral("2 / 2"));
        QTest::keyClick(viewer, Qt::Key_Left);
        QCOMPARE(viewer->counterText(), QStringLiteral("1 / 2"));
        // A drag to the left turns to the next picture, a short one turns nothing.
        auto *stage = viewer->findChild<QWidget *>(QStringLiteral("receiptViewerPage"));
        QVERIFY(stage);
        const auto drag = [stage](int dx) {
            const QPoint from = stage->rect().center();
            QTest::mousePress(stage, Qt::LeftButton, {}, from);
            QTest::mouseMove(stage, from + QPoint(dx / 2, 0));
            QTest::mouseRelease(stage, Qt::LeftButton, {}, from + QPoint(dx, 0));
        };
        drag(-20);
        QCOMPARE(viewer->counterText(), QStringLiteral("1 / 2"));
        drag(-120);
        QCOMPARE(viewer->counterText(), QStringLiteral("2 / 2"));
        drag(120);
        QCOMPARE(viewer->counterText(), QStringLiteral("1 / 2"));
        // The picture replaces the progress indicator once its address is signed.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->findChild<QWidget *>(QStringLiteral("receiptViewerPending"))->isVisible(), 10000);
        screenshot(_window.get(), QStringLiteral("household_receipt_viewer"));
        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY(!viewer || !viewer->isVisible());

        click(find("householdBack"));
        QTRY_COMPARE(_container->read(householdContentStateProvider).kind, HouseholdContentState::Kind::categoryDetail);
        click(find("householdBack"));
        QTRY_COMPARE(_container->read(householdContentStateProvider).kind, HouseholdContentState::Kind::list);
        QVERIFY(waitForRows("householdCategoryRows"));
    }

    // The balance history rows, latest month first; choosing the view again returns to its list.
    void balanceHistory() {
        openPage();
        click(find("householdBalanceView"));
        VirtualList *rows = waitForRows("householdBalanceRows");
        QVERIFY(rows);
        QCOMPARE(rows->items().size(), 3);
        QVERIFY(!find("householdTotalExpense"));
        screenshot(_window.get(), QStringLiteral("household_balance_history"));
        click(find("householdIncomeView"));
        QVERIFY(waitForRows("householdCategoryRows"));
        QTRY_VERIFY(!labelText("householdTotalIncomeValue").isEmpty());
        screenshot(_window.get(), QStringLiteral("household_incomes"));
    }

    // Personal book: Alice's own two categories; without a saved member it has no categories, and
    // the month's totals are those the backend answers for no member.
    void personalBook() {
        openPage();
        click(find("householdPersonalBook"));
        VirtualList *rows = waitForRows("householdCategoryRows");
        QVERIFY(rows);
        QTRY_COMPARE(rows->items().size(), 2);

        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, QString());
        _container = std::make_unique<ProviderContainer>();
        _container->read(useGroupHouseholdProvider);
        openPage();
        click(find("householdPersonalBook"));
        QTRY_VERIFY(!find<VirtualList>("householdCategoryRows"));
        QTRY_VERIFY(_container->read(monthlyExpensesAndBudgetsProvider).hasValue());
        QTRY_VERIFY(_container->read(expenseCategoriesProvider).hasValue());
        QVERIFY(_container->read(expenseCategoriesProvider).valueOrNull()->isEmpty());
        screenshot(_window.get(), QStringLiteral("household_empty"));
    }

    // A book without expense categories: the text and a text button that opens the category
    // manager, in the expense view even though the book has income categories.
    void noExpenseCategories_data() { addScreenshotVariantRows(); }
    void noExpenseCategories() {
        const ScreenshotVariant variant; // each look in turn when pictures are wanted
        const QString ids = _fx->sql(u"select string_agg('''' || id || '''', ',') from public.expense_categories "
                                     "where user_id = '%1' and deleted_at is null"_s.arg(kAlice));
        QVERIFY(!ids.isEmpty());
        _fx->sql(u"update public.expense_categories set deleted_at = now() where id in (%1)"_s.arg(ids));
        const auto restore = qScopeGuard(
            [this, ids] { _fx->sql(u"update public.expense_categories set deleted_at = null where id in (%1)"_s.arg(ids)); });
        openPage();
        click(find("householdPersonalBook"));
        QPushButton *add = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((add = find<QPushButton>("householdAddCategory")) && add->isVisible(), 10000);
        QCOMPARE(add->text(), t().household().category().add());
        QCOMPARE(find("householdNoCategories")->findChildren<QLabel *>().constFirst()->text(),
                 t().household().expense().noExpenseCategory());
        screenshot(_window.get(), u"household_no_categories_"_s + QString::fromLatin1(QTest::currentDataTag()));
        click(add);
        HouseholdCategoryManageDialog *manager = nullptr;
        QTRY_VERIFY((manager = _window->findChild<HouseholdCategoryManageDialog *>()) && manager->isVisible());
        manager->close();
    }

    // A receipt row the reader refuses (a picture without its uploader) fails the category's
    // entries: the detail says so in place of the list, and the trend above it stays.
    void wrongRowFailsTheEntries() {
        _fx->sql(QStringLiteral(
            "insert into public.app_images (id, group_id, file_path, size, type, uploaded_at) values "
            "('43000000-0000-4000-8000-000000000099', '%1', '%1/x', 1, 'png', now());"
            "insert into public.expense_images (expense_id, image_id) values "
            "('73000000-0000-4000-8000-000000000015', '43000000-0000-4000-8000-000000000099');")
                     .arg(kSatoFamily));
        const auto cleanUp = qScopeGuard([this] {
            _fx->sql(QStringLiteral("delete from public.app_images where id = '43000000-0000-4000-8000-000000000099'"));
        });
        openPage();
        VirtualList *rows = waitForRows("householdCategoryRows");
        QVERIFY(rows);
        click(rows->rowFor(QStringLiteral("71000000-0000-4000-8000-000000000007")));
        QTRY_VERIFY(find<TrendBarChart>("householdTrendChart"));
        QTRY_VERIFY([&] {
            for (QLabel *label : _page->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == t().error().occurredGeneric()) return true;
            }
            return false;
        }());
        auto *entries = find<VirtualList>("householdEntryRows");
        QVERIFY(!entries || !entries->isVisible());
    }

    // The list-or-chart choice: the loading view that takes the list's place while the month's
    // rows load again for another month or book brings the list back; a refresh of the same rows
    // keeps the chart.
    void pieChoiceAfterReload_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pieKept");
        QTest::newRow("next month") << u"householdNextMonth"_s << false;
        QTest::newRow("personal book") << u"householdPersonalBook"_s << false;
        QTest::newRow("refresh") << QString() << true;
    }
    void pieChoiceAfterReload() {
        QFETCH(QString, change);
        QFETCH(bool, pieKept);
        openPage();
        QVERIFY(waitForRows("householdCategoryRows"));
        click(find("householdPieToggle"));
        QTRY_VERIFY(find<CategoryPieChart>("householdPieChart") && find<CategoryPieChart>("householdPieChart")->isVisible());
        if (change.isEmpty()) {
            _container->invalidate(monthlyExpensesAndBudgetsProvider);
        } else {
            click(_page->findChild<QWidget *>(change));
            QTRY_VERIFY(!find<CategoryPieChart>("householdPieChart"));
        }
        QTRY_VERIFY(_container->read(monthlyExpensesAndBudgetsProvider).hasValue() &&
                    !_container->read(monthlyExpensesAndBudgetsProvider).isLoading());
        QTRY_VERIFY(find<CategoryPieChart>("householdPieChart"));
        QTRY_COMPARE(find<CategoryPieChart>("householdPieChart")->isVisible(), pieKept);
        QCOMPARE(find<VirtualList>("householdCategoryRows")->isVisible(), !pieKept);
        QCOMPARE(find<QPushButton>("householdPieToggle")->isChecked(), pieKept);
    }

    // The entry's Edit button stands in the detail, not in the header; an entry deleted from its
    // edit dialog returns the content area to the view's category list, not to the category it
    // was opened from.
    void deletedEntryReturnsToTheList() {
        const QString id = u"73000000-0000-4000-8000-0000000000d1"_s;
        const auto removeRow = [this, id] { _fx->sql(u"delete from public.expenses where id = '%1';"_s.arg(id)); };
        removeRow();
        const auto guard = qScopeGuard(removeRow);
        _fx->sql(u"insert into public.expenses (id, expense_category_id, recorded_by_user_id, group_id, name, date, amount) "
                 "values ('%1', '%2', '%3', '%4', 'To delete', "
                 "date_trunc('month', private.household_now()) + interval '1 hour', 321);"_s.arg(id, kFood, kAlice,
                                                                                                 kSatoFamily));
        openPage();
        VirtualList *rows = waitForRows("householdCategoryRows");
        QVERIFY(rows);
        click(rows->rowFor(kFood));
        VirtualList *entries = waitForRows("householdEntryRows");
        QVERIFY(entries);
        QTRY_VERIFY(entries->items().size() > 1 &&
                    std::any_of(entries->items().cbegin(), entries->items().cend(),
                                [&](const VirtualList::Item &item) { return item.id == id; }));
        entries->ensureVisible(id);
        QTRY_VERIFY(entries->rowFor(id));
        click(entries->rowFor(id));
        QTRY_COMPARE(_container->read(householdContentStateProvider).kind, HouseholdContentState::Kind::itemDetail);
        QPushButton *edit = nullptr;
        QTRY_VERIFY((edit = _page->content()->findChild<QPushButton *>(u"householdItemEdit"_s)) && edit->isVisible());
        QVERIFY(!find("householdHeader")->findChild<QWidget *>(u"householdItemEdit"_s));
        QCOMPARE(edit->text(), u"Edit"_s);
        click(edit);
        ExpenseEditDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _window->findChild<ExpenseEditDialog *>()) && dialog->isVisible());
        click(dialog->deleteButton());
        QPointer<ConfirmDialog> question;
        QTRY_VERIFY((question = _window->findChild<ConfirmDialog *>()) && question->isVisible());
        click(question->confirmButton());
        QTRY_COMPARE(_container->read(householdContentStateProvider).kind, HouseholdContentState::Kind::list);
        QCOMPARE(_container->read(householdViewModeProvider), HouseholdViewMode::expense);
        QVERIFY(waitForRows("householdCategoryRows"));
        QVERIFY(_fx->sql(u"select count(*) from public.expenses where id = '%1'"_s.arg(id)) == u"0"_s);
    }

    // A category's detail with its trend, and an entry's detail with its receipts and its Edit
    // button, in each look.
    void detailScreenshots_data() { addScreenshotVariantRows(); }
    void detailScreenshots() {
        const ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        openPage();
        VirtualList *rows = waitForRows("householdCategoryRows");
        QVERIFY(rows);
        click(rows->rowFor(kFood));
        VirtualList *entries = waitForRows("householdEntryRows");
        QVERIFY(entries);
        QTRY_VERIFY(find<TrendBarChart>("householdTrendChart"));
        _window->grab().save(variant.dir() + u"/household_category_detail_"_s + variant.suffix() + u".png"_s);
        entries->ensureVisible(kSupermarket);
        QTRY_VERIFY(entries->rowFor(kSupermarket));
        click(entries->rowFor(kSupermarket));
        QTRY_VERIFY(find("householdReceipt1"));
        for (const char *name : {"householdReceipt0", "householdReceipt1"}) {
            auto *picture = find(name)->findChild<NetworkImage *>();
            QTRY_COMPARE_WITH_TIMEOUT(picture->state(), NetworkImage::State::loaded, 10000);
        }
        _window->grab().save(variant.dir() + u"/household_item_detail_"_s + variant.suffix() + u".png"_s);
    }

    void arabic() {
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        openPage();
        QVERIFY(waitForRows("householdCategoryRows"));
        QTRY_VERIFY(!labelText("householdTotalExpenseValue").isEmpty());
        QVERIFY(_page->isRightToLeft());
        QVERIFY(find("householdSidePanel")->x() > _page->width() / 2);
        screenshot(_window.get(), QStringLiteral("household_expenses_arabic"));
        click(find("householdPieToggle"));
        screenshot(_window.get(), QStringLiteral("household_pie_arabic"));
        _window.reset();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(HouseholdPageTest)
#include "household_page_test.moc"
