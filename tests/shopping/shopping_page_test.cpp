// The shopping page against the stand-in, driven headless: three items added from one line, one
// ticked and the completed ones deleted through the page; the list in category order with its
// headings, the completed section and thumbnails; the item form's deferred picture changes and a
// failed save that keeps everything; the category manager's drag order; screenshots of the page
// (light, dark and Arabic), the form and the category manager (light and dark).

#include "common/screenshot.h"
#include "common/page_test_fixture.h"
#include "widgets/snack_bar.h"
#include "common/test_helpers.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "shopping/shopping_fixture.h"
#include "state/shopping/shopping_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/page/desktop_shopping_page.h"
#include "ui/widget/shopping/shopping_category_manage_dialog.h"
#include "ui/widget/shopping/shopping_item_form_dialog.h"
#include "ui/widget/shopping/shopping_item_row.h"
#include "widgets/reorderable_list.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>
#include <QWheelEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using kivelo::test::visibleDialog;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::shopping;

class ShoppingPageTest : public QObject, PageTestFixture<ShoppingFixture, DesktopShoppingPage> {
    Q_OBJECT

    void openPage() { buildPage(QSize(1100, 760)); }

    QList<ShoppingItemRow *> rows() {
        QList<ShoppingItemRow *> out;
        if (_page->itemList()) {
            for (QWidget *row : _page->itemList()->rows()) out.append(static_cast<ShoppingItemRow *>(row));
        }
        return out;
    }

    // Headings and item lines in order, e.g. "# Vegetables|Carrots|...".
    QString shown() {
        QStringList out;
        for (ShoppingItemRow *row : rows()) {
            switch (row->entry().kind) {
            case ShoppingItemRow::Kind::heading: out.append(QStringLiteral("# ") + row->entry().text); break;
            case ShoppingItemRow::Kind::completedHeading: out.append(QStringLiteral("## ") + row->entry().text); break;
            case ShoppingItemRow::Kind::item: out.append(row->firstLine()); break;
            case ShoppingItemRow::Kind::gap: break;
            }
        }
        return out.join(QLatin1Char('|'));
    }

    // Every heading and item id of the list in order, built or not.
    QString listed() {
        QStringList out;
        if (_page->itemList()) {
            for (const auto &item : _page->itemList()->items()) out.append(item.id);
        }
        return out.join(QLatin1Char('|'));
    }

    // The item's row, brought into view first; nullptr while the list is not shown.
    ShoppingItemRow *shownRow(const QString &id) {
        if (!_page->itemList()) return nullptr;
        _page->itemList()->ensureVisible(QStringLiteral("item:") + id);
        return _page->rowFor(id);
    }

    bool waitForList() {
        return QTest::qWaitFor([&] { return (_page->itemList() && !rows().isEmpty()) ||
                                             _page->findChild<QWidget *>(QStringLiteral("shoppingEmptyView")); },
                               10000);
    }

private slots:
    void initTestCase() {
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        AppStyle::install();
    }

    void init() {
        _fx->restoreSeed();
        signInFresh();
    }

    void cleanup() {
        _fx->sql(QStringLiteral("grant update, delete on public.shopping_list_todo_items to authenticated"));
        tearDownPage();
    }

    void cleanupTestCase() {
        if (_fx) _fx->restoreSeed();
    }

    // One line of text gives three items; one ticked moves to the completed section; Delete All
    // removes it from the backend and the page.
    void addTickAndDeleteCompleted() {
        _fx->sql(QStringLiteral("delete from public.shopping_list_todo_items where group_id = '%1'").arg(kSato));
        openPage();
        QVERIFY(waitForList());
        QVERIFY(_page->findChild<QWidget *>(QStringLiteral("shoppingEmptyView")));

        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("shoppingAddButton")), Qt::LeftButton);
        auto *dialog = visibleDialog<ShoppingItemFormDialog>(5000);
        QVERIFY(dialog);
        auto *names = qobject_cast<QPlainTextEdit *>(dialog->nameField());
        QVERIFY(names);
        QTest::keyClicks(names, QStringLiteral("Milk, Bread, Eggs ? 6 pack"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rows().size() == 3, 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.shopping_list_notifications where group_id = '%1'")
                              .arg(kSato)),
                 QStringLiteral("1"));
        const QString milkId = _fx->sql(QStringLiteral(
            "select id from public.shopping_list_todo_items where content = 'Milk' and group_id = '%1'").arg(kSato));
        QCOMPARE(_fx->sql(QStringLiteral("select memo from public.shopping_list_todo_items where content = 'Eggs'")),
                 QStringLiteral("6 pack"));

        ShoppingItemRow *milk = _page->rowFor(milkId);
        QVERIFY(milk);
        QTest::mouseClick(milk->check(), Qt::LeftButton);
        // The mark takes no second click while the change is under way.
        QVERIFY(_page->rowFor(milkId) && !_page->rowFor(milkId)->check()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(_page->rowFor(milkId) && _page->rowFor(milkId)->check()->isDone(), 10000);
        QTRY_VERIFY(shown().contains(QStringLiteral("## Completed (1)")));

        QPushButton *deleteAll = nullptr;
        for (ShoppingItemRow *row : rows()) {
            if (row->entry().kind == ShoppingItemRow::Kind::completedHeading) deleteAll = row->deleteCompletedButton();
        }
        QVERIFY(deleteAll);
        QTest::mouseClick(deleteAll, Qt::LeftButton);
        auto *confirm = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shown().contains(QStringLiteral("Completed")) && rows().size() == 2, 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.shopping_list_todo_items where id = '%1'").arg(milkId)),
                 QStringLiteral("0"));
    }

    // A tick reloads the list: the loading view stands in for it until the items have been read
    // again, then the item is in the completed section; ticked again it is back among the open ones.
    void aTickReloadsTheList() {
        openPage();
        QVERIFY(waitForList());
        for (const bool done : {true, false}) {
            QTRY_VERIFY_WITH_TIMEOUT(shownRow(kCarrots) && shownRow(kCarrots)->check()->isEnabled(), 10000);
            // The loading view takes the list's place: the list shown before goes.
            const QPointer<VirtualList> before = _page->itemList();
            QTest::mouseClick(shownRow(kCarrots)->check(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!before, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(_page->itemList() && shownRow(kCarrots) &&
                                         shownRow(kCarrots)->check()->isDone() == done,
                                     10000);
            const QString list = listed();
            const qsizetype completed = list.indexOf(QStringLiteral("|completed|"));
            QVERIFY(completed > 0);
            QCOMPARE(list.indexOf(QStringLiteral("item:") + kCarrots) > completed, done);
        }
    }

    // A household's first list of thousands (made off the window's thread) lists every item once,
    // in the page's order: open ones newest first, then the completed section under its count.
    void aLongFirstListKeepsItsOrder() {
        _fx->sql(QStringLiteral("delete from public.shopping_list_todo_items where group_id = '%1';"
                                "insert into public.shopping_list_todo_items (id, group_id, content, completed, "
                                "created_at, updated_at, created_by_id) "
                                "select gen_random_uuid(), '%1', 'Long list item ' || n, n % 10 = 0, "
                                "now() - n * interval '1 minute', now(), '%2' from generate_series(1, 5000) n;")
                     .arg(kSato, kAlice));
        const auto idsOf = [&](bool completed) {
            return _fx->sql(QStringLiteral("select string_agg('item:' || id, '|' order by created_at desc) from "
                                           "public.shopping_list_todo_items where group_id = '%1' and completed = %2")
                                .arg(kSato, completed ? QStringLiteral("true") : QStringLiteral("false")));
        };
        const QString expected = idsOf(false) + QStringLiteral("|gap:completed|completed|gap:completedBelow|") + idsOf(true);
        openPage();
        QVERIFY(waitForList());
        QCOMPARE(_page->itemList()->items().size(), 5003);
        QCOMPARE(listed(), expected);
        QVERIFY(!_page->findChild<QWidget *>(QStringLiteral("shoppingLoadingView")));
        QVERIFY(shown().startsWith(QStringLiteral("Long list item 1|Long list item 2|")));
        // A tick in it moves its item to the top of the completed section.
        const QString first = _fx->sql(
            QStringLiteral("select id from public.shopping_list_todo_items where content = 'Long list item 1'"));
        const QString key = QStringLiteral("item:") + first;
        QTest::mouseClick(_page->rowFor(first)->check(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(_page->itemList() && _page->itemList()->indexOf(key) ==
                                                          _page->itemList()->indexOf(QStringLiteral("completed")) + 2,
                                 10000);
        QCOMPARE(_page->itemList()->items().size(), 5003);
    }

    // An added item takes its place in the reloaded list; nothing is said about it (the dialog has
    // closed), and a failed tick or Delete All says nothing either: the reloaded list shows what
    // the backend holds.
    void writesSayNothing_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("add") << QStringLiteral("add");
        QTest::newRow("failed tick") << QStringLiteral("tick");
        QTest::newRow("failed Delete All") << QStringLiteral("deleteAll");
    }
    void writesSayNothing() {
        QFETCH(QString, write);
        openPage();
        QVERIFY(waitForList());
        if (write == u"add") {
            QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("shoppingAddButton")), Qt::LeftButton);
            auto *dialog = visibleDialog<ShoppingItemFormDialog>(5000);
            QVERIFY(dialog);
            QTest::keyClicks(dialog->nameField(), QStringLiteral("Aardvark crackers"));
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            QString id;
            QTRY_VERIFY_WITH_TIMEOUT(!(id = _fx->sql(QStringLiteral("select id from public.shopping_list_todo_items "
                                                                      "where content = 'Aardvark crackers'"))).isEmpty(),
                                     10000);
            QTRY_VERIFY_WITH_TIMEOUT(_page->itemList() && _page->itemList()->indexOf(QStringLiteral("item:") + id) >= 0, 10000);
        } else if (write == u"tick") {
            _fx->sql(QStringLiteral("revoke update on public.shopping_list_todo_items from authenticated"));
            QTRY_VERIFY_WITH_TIMEOUT(shownRow(kCarrots), 10000);
            QTest::mouseClick(shownRow(kCarrots)->check(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(_container->read(shoppingListNotifierProvider).hasError(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(shownRow(kCarrots) && shownRow(kCarrots)->check()->isEnabled(), 10000);
            QVERIFY(!shownRow(kCarrots)->check()->isDone());
        } else {
            _fx->sql(QStringLiteral("revoke delete on public.shopping_list_todo_items from authenticated"));
            QPushButton *deleteAll = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(_page->itemList() && (_page->itemList()->ensureVisible(QStringLiteral("completed")),
                                                           deleteAll = [&]() -> QPushButton * {
                                                               for (ShoppingItemRow *row : rows()) {
                                                                   if (row->entry().kind == ShoppingItemRow::Kind::completedHeading)
                                                                       return row->deleteCompletedButton();
                                                               }
                                                               return nullptr;
                                                           }()),
                                     10000);
            QTest::mouseClick(deleteAll, Qt::LeftButton);
            auto *confirm = visibleDialog<ConfirmDialog>(5000);
            QVERIFY(confirm);
            QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(_container->read(shoppingListNotifierProvider).hasError(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(_page->itemList() && _page->itemList()->indexOf(QStringLiteral("item:") + kSencha) >= 0,
                                     10000);
        }
        QVERIFY(!_window->findChild<SnackBar *>());
    }

    // A category named "all", sorted by category: its group is drawn without a heading, like the
    // one group of the other orders.
    void aCategoryNamedAllHasNoHeading() {
        _fx->sql(QStringLiteral("update public.shopping_list_todo_categories set name = 'all' where id = '%1'").arg(kDairy));
        _container->set(shoppingListSortTypeProvider, ShoppingListSortType::category);
        openPage();
        QVERIFY(waitForList());
        QTRY_VERIFY_WITH_TIMEOUT(listed().contains(QStringLiteral("group:Vegetables")), 10000);
        QVERIFY(!listed().contains(QStringLiteral("group:all")));
        QVERIFY(listed().contains(QStringLiteral("group:Meat & Fish")));
    }

    // An item with more pictures than its row shows: the strip scrolls sideways (a sideways wheel,
    // or Shift with the wheel) to the last picture, an upright turn goes on to the list, and a
    // click on a picture opens the item.
    void thumbnailStripScrolls() {
        QJsonArray images;
        for (int i = 0; i < 12; ++i) {
            images.append(QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                      {QStringLiteral("shopping_list_todo_item_id"), kCarrots},
                                      {QStringLiteral("image_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                      {QStringLiteral("display_order"), i},
                                      {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                                      {QStringLiteral("updated_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                                      {QStringLiteral("app_image"), QJsonValue()}});
        }
        const ShoppingListItem item = ShoppingListItem::fromJson(
            QJsonObject{{QStringLiteral("id"), kCarrots}, {QStringLiteral("group_id"), kSato},
                        {QStringLiteral("content"), QStringLiteral("Carrots")},
                        {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                        {QStringLiteral("updated_at"), QStringLiteral("2026-01-01T00:00:00Z")},
                        {QStringLiteral("images"), images}});
        ShoppingItemRow::Entry entry;
        entry.item = item;
        entry.id = QStringLiteral("item:") + kCarrots;
        entry.lastInSection = true;
        int opened = 0;
        ShoppingItemRow::Actions actions;
        actions.open = [&](const ShoppingListItem &) { ++opened; };
        ShoppingItemRow row(std::move(actions));
        row.resize(420, ShoppingItemRow::heightFor(entry, 420));
        row.setEntry(entry);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        ThumbnailStrip *strip = row.strip();
        QCOMPARE(row.thumbnails().size(), 12);
        QVERIFY(strip->contentWidth() > strip->width());
        const auto turn = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
            const QPointF at(strip->width() / 2.0, strip->height() / 2.0);
            QWheelEvent event(at, strip->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip, &event);
            return event.isAccepted();
        };
        QVERIFY(!turn(QPoint(0, -120), Qt::NoModifier));
        QCOMPARE(strip->offset(), 0);
        QVERIFY(turn(QPoint(0, -120), Qt::ShiftModifier));
        QVERIFY(strip->offset() > 0);
        for (int i = 0; i < 20; ++i) turn(QPoint(-120, 0), Qt::NoModifier);
        QCOMPARE(strip->offset(), strip->contentWidth() - strip->width());
        ShoppingThumbnail *last = row.thumbnails().last();
        QVERIFY(strip->rect().contains(last->geometry()));
        QTest::mouseClick(strip, Qt::LeftButton, {}, last->geometry().center());
        QCOMPARE(opened, 1);
        // Another item in the same row starts at its first picture.
        entry.item = ShoppingListItem::fromJson(QJsonObject{
            {QStringLiteral("id"), kTomatoes}, {QStringLiteral("group_id"), kSato},
            {QStringLiteral("content"), QStringLiteral("Tomatoes")},
            {QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00Z")},
            {QStringLiteral("updated_at"), QStringLiteral("2026-01-01T00:00:00Z")}, {QStringLiteral("images"), images}});
        row.setEntry(entry);
        QCOMPARE(strip->offset(), 0);
    }

    // By category: a heading per category in the categories' order, "未分類" last; the completed
    // items only in their own section; pictures drawn from the stored files.
    void categoryOrderAndScreenshots() {
        _fx->storeSeedPictures();
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            _container = std::make_unique<ProviderContainer>();
            _container->set(shoppingListSortTypeProvider, ShoppingListSortType::category);
            openPage();
            QVERIFY(waitForList());
            QVERIFY2(shown().startsWith(QStringLiteral("# Vegetables|")), qPrintable(shown()));
            const QString list = listed();
            const QStringList headings = {QStringLiteral("group:Vegetables"), QStringLiteral("group:Dairy"),
                                          QStringLiteral("group:Meat & Fish"), QStringLiteral("group:Bakery"),
                                          QStringLiteral("group:Household"), QStringLiteral("none:未分類"),
                                          QStringLiteral("completed"), QStringLiteral("item:") + kSpinach};
            qsizetype at = -1;
            for (const QString &heading : headings) {
                const qsizetype next = list.indexOf(heading);
                QVERIFY2(next > at, qPrintable(heading));
                at = next;
            }
            ShoppingItemRow *carrots = _page->rowFor(kCarrots);
            QVERIFY(carrots);
            QCOMPARE(carrots->thumbnails().size(), 2);
            QTRY_VERIFY_WITH_TIMEOUT(carrots->thumbnails().first()->shown() == ShoppingThumbnail::Shown::picture, 10000);
            // Each showing of a row signs its pictures afresh: the ring until the new URL comes.
            _page->itemList()->refreshRows();
            carrots = _page->rowFor(kCarrots);
            QCOMPARE(carrots->thumbnails().first()->shown(), ShoppingThumbnail::Shown::signing);
            QTRY_VERIFY_WITH_TIMEOUT(carrots->thumbnails().first()->shown() == ShoppingThumbnail::Shown::picture, 10000);
            QTest::qWait(300); // the remaining pictures and paints settle before the screenshot
            screenshot(_window.get(), dark ? QStringLiteral("shopping_page_dark") : QStringLiteral("shopping_page_light"));

            // The end of the list: the completed section.
            _page->itemList()->ensureVisible(QStringLiteral("item:") + kSencha);
            QTRY_VERIFY(_page->rowFor(kSencha));
            QVERIFY(_page->rowFor(kSencha)->check()->isDone());
            screenshot(_window.get(), dark ? QStringLiteral("shopping_page_completed_dark")
                                           : QStringLiteral("shopping_page_completed_light"));

            QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("shoppingManageCategories")), Qt::LeftButton);
            auto *manager = visibleDialog<ShoppingCategoryManageDialog>(5000);
            QVERIFY(manager);
            QTRY_VERIFY(manager->list() && manager->list()->rowCount() == 5);
            screenshot(_window.get(), dark ? QStringLiteral("shopping_category_manager_dark")
                                           : QStringLiteral("shopping_category_manager_light"));
            manager->reject();
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);

        // Arabic: the marks at the right, names next to them, "未分類" as it is.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        _container = std::make_unique<ProviderContainer>();
        _container->set(shoppingListSortTypeProvider, ShoppingListSortType::category);
        openPage();
        QVERIFY(waitForList());
        ShoppingItemRow *carrots = _page->rowFor(kCarrots);
        QVERIFY(carrots);
        QVERIFY(carrots->check()->x() > carrots->width() / 2);
        QVERIFY(listed().contains(QStringLiteral("none:未分類")));
        QTest::qWait(300); // the remaining pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("shopping_page_arabic"));
        _window.reset();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }

    // Picture changes wait for Save; a failed save keeps the dialog, the fields and the marks, and
    // a later save does what is left.
    void formKeepsEverythingOnFailedSave() {
        _fx->storeSeedPictures();
        openPage();
        QVERIFY(waitForList());
        _page->itemList()->ensureVisible(QStringLiteral("item:") + kCarrots);
        QTRY_VERIFY(_page->rowFor(kCarrots));
        QTest::mouseClick(_page->rowFor(kCarrots), Qt::LeftButton, {}, QPoint(300, 14));
        QPointer<ShoppingItemFormDialog> dialog = visibleDialog<ShoppingItemFormDialog>(5000);
        QVERIFY(dialog);
        QVERIFY(dialog->isEditing());
        QTRY_VERIFY(!dialog->isLoadingPictures());
        QCOMPARE(dialog->visiblePictureCount(), 2);
        QCOMPARE(dialog->categoryBox()->currentText(), QStringLiteral("Vegetables"));
        QTest::qWait(300); // the dialog's pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("shopping_form_dialog_edit"));

        const QString picture = QStringLiteral("74400000-0000-4000-8000-000000000001");
        dialog->markForRemoval(picture);
        QCOMPARE(dialog->visiblePictureCount(), 1);
        auto *name = qobject_cast<QLineEdit *>(dialog->nameField());
        name->setText(QStringLiteral("  Carrots, \"baby\" (100%)  "));

        _fx->sql(QStringLiteral("revoke update on public.shopping_list_todo_items from authenticated"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isSaving() && !dialog->errorText().isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->imagesToDelete().size(), 1);
        QCOMPARE(name->text(), QStringLiteral("  Carrots, \"baby\" (100%)  "));
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.shopping_list_todo_item_images where image_id = '%1'")
                              .arg(picture)),
                 QStringLiteral("1"));

        _fx->sql(QStringLiteral("grant update on public.shopping_list_todo_items to authenticated"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select content from public.shopping_list_todo_items where id = '%1'").arg(kCarrots)),
                 QStringLiteral("Carrots, \"baby\" (100%)"));
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.app_images where id = '%1'").arg(picture)),
                 QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(_page->itemList() && (_page->itemList()->ensureVisible(QStringLiteral("item:") + kCarrots),
                                                        _page->rowFor(kCarrots)) &&
                                     _page->rowFor(kCarrots)->thumbnails().size() == 1,
                                 10000);
    }

    void addFormScreenshot() {
        _container->set(selectedShoppingCategoryIdProvider, std::optional<QString>(kDairy));
        openPage();
        QVERIFY(waitForList());
        QTRY_VERIFY(_page->findChild<QWidget *>(QStringLiteral("shoppingCategoryItem_") + kDairy));
        // The chosen entry shows by its wash alone: its leading edge is the wash, no bar.
        QWidget *dairy = _page->findChild<QWidget *>(QStringLiteral("shoppingCategoryItem_") + kDairy);
        QVERIFY(dairy->property("selected").toBool());
        const QImage entry = dairy->grab().toImage();
        QCOMPARE(entry.pixelColor(1, entry.height() / 2), entry.pixelColor(8, entry.height() / 2));
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("shoppingAddButton")), Qt::LeftButton);
        auto *dialog = visibleDialog<ShoppingItemFormDialog>(5000);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->categoryBox() && dialog->categoryBox()->isVisible());
        QCOMPARE(dialog->categoryBox()->currentText(), QStringLiteral("Dairy"));
        QVERIFY(dialog->notifyBox()->isChecked());
        // A name of blanks adds nothing and the dialog stays.
        QTest::keyClicks(dialog->nameField(), QStringLiteral("   "));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTest::qWait(200); // nothing may follow: the dialog is not closed within this time
        QVERIFY(dialog->isVisible());
        qobject_cast<QPlainTextEdit *>(dialog->nameField())->clear();
        QTest::qWait(200); // the cleared field's paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("shopping_form_dialog_add"));
    }

    // Dropping the first category below the last writes the whole new order.
    void categoryManagerReorders() {
        openPage();
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("shoppingManageCategories")), Qt::LeftButton);
        auto *manager = visibleDialog<ShoppingCategoryManageDialog>(5000);
        QVERIFY(manager);
        QTRY_VERIFY(manager->list() && manager->list()->rowCount() == 5);
        manager->reorder(0, 5);
        QTRY_COMPARE_WITH_TIMEOUT(
            _fx->sql(QStringLiteral("select string_agg(name, ',' order by sort_order) from "
                                    "public.shopping_list_todo_categories where group_id = '%1'").arg(kSato)),
            QStringLiteral("Dairy,Meat & Fish,Bakery,Household,Vegetables"), 10000);
        QTRY_VERIFY(manager->list() && manager->list()->rows().last()->objectName().endsWith(kVegetables));
    }
};

QTEST_MAIN(ShoppingPageTest)
#include "shopping_page_test.moc"
