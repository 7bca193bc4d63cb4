// The shopping list against the stand-in, through the data source and the notifiers: the list read
// with categories and pictures, batch inserts with their notification row, names that round-trip,
// completion with the stock floor, delete-completed with and without a category, category writes
// (next position, delete moving items out, the reorder writing the whole order), refused writes
// that answer false, and a picture batch whose second upload fails.

#include "common/optional_rpc_path.h"
#include "data/shopping_data_source.h"
#include "shopping/shopping_fixture.h"
#include "state/shopping/shopping_notifiers.h"
#include "state/shopping/shopping_state.h"

#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::shopping;

// Drives the shopping code against a running test backend and checks the outcome in the stored
// rows. A test calls the data source or a notifier from its own ProviderContainer, waits for the
// task with awaitTask, and then looks at the database through the fixture's sql, which also sees
// rows the signed-in member is not shown. The tests share that one backend, so init restores the
// seed and signs in again before each of them. Tests that plant a fault there lift it before they
// go on to their final checks.
class ShoppingDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ShoppingFixture> _fx;
    ShoppingDataSource _source;

    // The condition is pasted in as raw SQL and is not limited to a household; a caller that wants
    // one household must name its group_id.
    int count(const QString &where) {
        return _fx->sql(QStringLiteral("select count(*) from public.shopping_list_todo_items where ") + where).toInt();
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<ShoppingFixture>(&error);
        // Skipping in initTestCase skips the tests of the whole class, so a missing backend does
        // not count as a failure.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    void init() {
        // Tests rely on the seed's exact numbers, such as 30 items, and change rows freely, so the
        // restore has to come before each one.
        _fx->restoreSeed();
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSato, kAlice);
    }

    void cleanupTestCase() {
        // init only restores ahead of a test, so the changes of the last one would otherwise stay
        // in the backend.
        if (_fx) _fx->restoreSeed();
    }

    void readsTheListWithCategoriesAndPictures() {
        const QList<ShoppingListItem> items = awaitTask(_source.fetchShoppingListItems());
        QCOMPARE(items.size(), 30);
        // Newest first; two items with the same creation time may stand in either order.
        for (qsizetype i = 1; i < items.size(); ++i) QVERIFY(items[i - 1].createdAt() >= items[i].createdAt());
        const auto byId = [&](const QString &id) {
            const auto it = std::find_if(items.begin(), items.end(), [&](const auto &i) { return i.id() == id; });
            // The lambda returns an item, so it cannot use QVERIFY, which returns without a value.
            // Ending the process keeps the end iterator from being dereferenced.
            if (it == items.end()) qFatal("item %s not listed", qPrintable(id));
            return *it;
        };
        // kSeeds is stored, but in another household, so the list must not contain it.
        QVERIFY(std::none_of(items.begin(), items.end(), [](const auto &i) { return i.id() == kSeeds; }));

        const ShoppingListItem carrots = byId(kCarrots);
        QCOMPARE(carrots.categoryName(), QStringLiteral("Vegetables"));
        QCOMPARE(carrots.images().size(), 2);
        QCOMPARE(carrots.images()[0].displayOrder(), 0);
        QCOMPARE(carrots.images()[1].displayOrder(), 1);
        QVERIFY(carrots.images()[0].appImage().has_value());
        QCOMPARE(carrots.images()[0].shoppingListTodoItemId(), kCarrots);
        // The picture's path starts with the household's id as its first folder.
        QVERIFY(carrots.images()[0].appImage()->filePath().startsWith(kSato + QLatin1Char('/')));

        const ShoppingListItem sencha = byId(kSencha);
        // An item without a category has no category name at all, rather than an empty one.
        QCOMPARE(sencha.categoryName(), std::nullopt);
        QCOMPARE(sencha.content(), QStringLiteral("Green tea \"Sencha\" 100%"));
        QVERIFY(sencha.isCompleted());

        // Display order as stored, a missing order as 0.
        _fx->sql(QStringLiteral("update public.shopping_list_todo_item_images set display_order = case "
                                "when display_order = 0 then 5 else null end where shopping_list_todo_item_id = '%1'")
                     .arg(kCarrots));
        // The update turned the picture order 0 into 5 and the order 1 into null. Read back, the
        // null counts as 0, so the two pictures have changed places: 0 first, then 5.
        const auto again = awaitTask(_source.fetchShoppingListItems());
        const auto it = std::find_if(again.begin(), again.end(), [](const auto &i) { return i.id() == kCarrots; });
        QCOMPARE(it->images()[0].displayOrder(), 0);
        QCOMPARE(it->images()[1].displayOrder(), 5);

        const auto categories = awaitTask(_source.fetchCategories());
        QCOMPARE(categories.size(), 5);
        QCOMPARE(categories.first().id(), kVegetables);
        QCOMPARE(categories.last().id(), kHousehold);
    }

    void createsItemsFromTextWithOneNotification() {
        ProviderContainer container;
        auto &list = container.notifier(shoppingListNotifierProvider);
        // The comma and the line break split the text into three items, and the part after the
        // question mark becomes a memo: the last line gives the content Tea ("green") 100% and the
        // memo 2 boxes.
        QVERIFY(awaitTask(list.createItems(QStringLiteral("Apples, Pears\nTea (\"green\") 100% ? 2 boxes"), kDairy, true)));
        QCOMPARE(count(QStringLiteral("content in ('Apples', 'Pears') and shopping_list_todo_category_id = '%1' "
                                      "and created_by_id = '%2' and not completed")
                           .arg(kDairy, kAlice)),
                 2);
        QCOMPARE(_fx->sql(QStringLiteral("select memo from public.shopping_list_todo_items where content = "
                                         "'Tea (\"green\") 100%'")),
                 QStringLiteral("2 boxes"));
        // Three items were stored in one call, yet there is a single notification row, in the name
        // of the signed-in member.
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) || ':' || min(created_by_id::text) from "
                                         "public.shopping_list_notifications where group_id = '%1'")
                              .arg(kSato)),
                 QStringLiteral("1:") + kAlice);

        // Without notify no row; text of only separators writes nothing and succeeds.
        QVERIFY(awaitTask(list.createItems(QStringLiteral("Plums"))));
        // The ideographic comma separates items just as the plain comma and the line break do.
        QVERIFY(awaitTask(list.createItems(QStringLiteral(" ,\n、\n"))));
        // An empty batch asked to notify stores nothing and writes no notification row.
        awaitTask(_source.createShoppingListItems({}, true));
        // Still the one row from the first call: neither the plums, the separators nor the empty
        // batch added another.
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.shopping_list_notifications")), QStringLiteral("1"));
        // The 30 seeded items, three from the first text and the plums make 34.
        QCOMPARE(count(QStringLiteral("group_id = '%1'").arg(kSato)), 34);

        // A paste of one 5,000-character line is refused whole, with the reason.
        QVERIFY(!awaitTask(list.createItems(QString(5000, QLatin1Char('x')))));
        QVERIFY(list.state().hasError());
        QVERIFY(list.state().errorText().contains(QStringLiteral("at most 500 characters")));
        // The refusal comes before anything is stored, so the count has not moved.
        QCOMPARE(count(QStringLiteral("group_id = '%1'").arg(kSato)), 34);
    }

    void editRoundTripsNamesAndClearsFields() {
        ProviderContainer container;
        auto &list = container.notifier(shoppingListNotifierProvider);
        // Unlike the text given to createItems, an edited name is not split at its comma; quotes,
        // brackets and the percent sign must come back unchanged as well.
        const QString name = QStringLiteral("Tea, \"green\" (100%) 'loose'");
        // A std::nullopt here clears the field rather than leaving it as it was: the item starts
        // out in Vegetables and ends with neither category nor memo.
        QVERIFY(awaitTask(list.updateItem(std::nullopt, name, kCarrots, std::nullopt)));
        const auto items = awaitTask(_source.fetchShoppingListItems());
        const auto it = std::find_if(items.begin(), items.end(), [](const auto &i) { return i.id() == kCarrots; });
        QCOMPARE(it->content(), name);
        QCOMPARE(it->memo(), std::nullopt);
        QCOMPARE(it->categoryId(), std::nullopt);
        QCOMPARE(it->updatedById(), kAlice);
    }

    void completionMovesTheStockNeverBelowZero() {
        ProviderContainer container;
        auto &list = container.notifier(shoppingListNotifierProvider);
        const auto stock = [&] {
            return _fx->sql(QStringLiteral("select quantity from public.inventory_items where id = '%1'").arg(kStock)).toInt();
        };
        // A known start makes the steps below exact: completing adds 5 to 2 for 7, undoing takes 5
        // off for 2, and undoing once more would give -3 but stops at 0.
        _fx->sql(QStringLiteral("update public.inventory_items set quantity = 2 where id = '%1'").arg(kStock));
        QVERIFY(awaitTask(list.toggleCompletion(kToiletPaper, true, kStock, 5)));
        QCOMPARE(stock(), 7);
        // The stock can be changed by a backend function or by a fallback without it; this checks
        // that the route taken is the one expected of this backend.
        QCOMPARE(OptionalRpc::of(_fx->client.get()).lastPath(QStringLiteral("adjust_inventory_quantity")),
                 expectedOptionalPath());
        QVERIFY(awaitTask(list.toggleCompletion(kToiletPaper, false, kStock, 5)));
        QCOMPARE(stock(), 2);
        // The item is already open again at this point, and the stock still goes down: the change
        // follows the call, not a change in the item's state.
        QVERIFY(awaitTask(list.toggleCompletion(kToiletPaper, false, kStock, 5)));
        QCOMPARE(stock(), 0);
        QCOMPARE(count(QStringLiteral("id = '%1' and not completed and updated_by_id = '%2'").arg(kToiletPaper, kAlice)), 1);
        // Quantity 0 leaves the stock alone.
        QVERIFY(awaitTask(list.toggleCompletion(kToiletPaper, true, kStock, 0)));
        QCOMPARE(stock(), 0);

        // A stock row that is gone: the completion is written, the write reports the failure.
        QVERIFY(!awaitTask(list.toggleCompletion(kCarrots, true, QStringLiteral("74300000-0000-4000-8000-00000000dead"), 1)));
        QVERIFY(list.state().hasError());
        // The completion is not rolled back when the stock write fails, so a caller that gets
        // false must not assume that nothing was stored.
        QCOMPARE(count(QStringLiteral("id = '%1' and completed").arg(kCarrots)), 1);
    }

    void deletesCompletedItems() {
        ProviderContainer container;
        auto &list = container.notifier(shoppingListNotifierProvider);
        const int done = count(QStringLiteral("group_id = '%1' and completed").arg(kSato));
        // Two completed items are in Vegetables; there must be more elsewhere, or the second
        // delete would have nothing left to remove.
        QVERIFY(done > 2);
        QVERIFY(awaitTask(list.deleteCompletedItems(kVegetables)));
        QCOMPARE(count(QStringLiteral("group_id = '%1' and completed").arg(kSato)), done - 2);
        QCOMPARE(count(QStringLiteral("shopping_list_todo_category_id = '%1' and completed").arg(kVegetables)), 0);
        // No category means the completed items of the whole household, whatever category they are
        // in.
        QVERIFY(awaitTask(list.deleteCompletedItems(std::nullopt)));
        QCOMPARE(count(QStringLiteral("group_id = '%1' and completed").arg(kSato)), 0);
        // The open items all remain: 30 less the completed ones counted at the start.
        QCOMPARE(count(QStringLiteral("group_id = '%1'").arg(kSato)), 30 - done);
        // The other household is untouched.
        QCOMPARE(count(QStringLiteral("id = '%1'").arg(kSeeds)), 1);
    }

    void categoryWrites() {
        ProviderContainer container;
        auto &categories = container.notifier(shoppingCategoryNotifierProvider);
        // This and the delete below leave a gap between the count and the positions: four
        // categories remain, with Bakery at 4. The new one must get 5, one past the highest
        // position; a position taken from the count would be 4 and clash with Bakery.
        _fx->sql(QStringLiteral("update public.shopping_list_todo_categories set sort_order = 4 where id = '%1'")
                     .arg(kBakery));
        _fx->sql(QStringLiteral("delete from public.shopping_list_todo_categories where id = '%1'").arg(kHousehold));
        QVERIFY(awaitTask(categories.createCategory(QStringLiteral("Drinks"))));
        QCOMPARE(_fx->sql(QStringLiteral("select sort_order || ':' || created_by_id from "
                                         "public.shopping_list_todo_categories where name = 'Drinks'")),
                 QStringLiteral("5:") + kAlice);

        QVERIFY(awaitTask(categories.deleteCategory(kDairy)));
        QCOMPARE(count(QStringLiteral("shopping_list_todo_category_id = '%1'").arg(kDairy)), 0);
        // The zero above would also come out if the items had been deleted with their category, so
        // one known item is checked to be still there, now without a category.
        QCOMPARE(count(QStringLiteral("id = '74200000-0000-4000-8000-000000000007' and "
                                      "shopping_list_todo_category_id is null")),
                 1);

        QVERIFY(awaitTask(categories.updateCategory(kMeat, QStringLiteral("Fish"))));
        QCOMPARE(_fx->sql(QStringLiteral("select name || ':' || updated_by_id from public.shopping_list_todo_categories "
                                         "where id = '%1'").arg(kMeat)),
                 QStringLiteral("Fish:") + kAlice);
    }

    // Another member changes the stock while this change is under way (after its read, before
    // its write when the backend lacks the stock function): both changes count.
    void aStockChangeMeanwhileIsNotOverwritten() {
        const auto stock = [&] {
            return _fx->sql(QStringLiteral("select quantity from public.inventory_items where id = '%1'").arg(kStock)).toInt();
        };
        _fx->sql(QStringLiteral("update public.inventory_items set quantity = 2 where id = '%1'").arg(kStock));
        // The change's write is held at the backend (the function, or the write after the read) while
        // the other member's change lands; then it goes on.
        const bool plain = backendLacksOptionalFunctions();
        // Decides which request to hold. With the function, the change is a single POST to it;
        // without, it is a read followed by a PATCH of the row, and holding only the PATCH lets
        // the read see the old stock.
        QJsonObject hold;
        hold.insert(QStringLiteral("method"), plain ? QStringLiteral("PATCH") : QStringLiteral("POST"));
        hold.insert(QStringLiteral("path"), plain ? QStringLiteral("/rest/v1/inventory_items")
                                                  : QStringLiteral("/rest/v1/rpc/adjust_inventory_quantity"));
        // The hold has to be in place before the change starts, or its write could get through
        // before the other member's.
        QCOMPARE(_fx->backend->send("POST", QStringLiteral("/test/v1/faults/hold"), QJsonDocument(hold).toJson()).status,
                 204);
        // Asks the backend how many requests are waiting at the hold.
        const auto held = [&] {
            const auto answer = _fx->backend->send("GET", QStringLiteral("/test/v1/faults/hold"));
            return QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("waiting")).toInt();
        };
        // The task is not awaited yet: its write is about to be held, so waiting for it here would
        // never get as far as the other member's change.
        QCoro::Task<void> change = InventoryDataSource(_fx->client.get()).updateInventoryQuantity(kStock, 5, true);
        // Waiting this way keeps the event loop running, which the change needs to send its
        // requests; it gives up after ten seconds.
        const bool waiting = QTest::qWaitFor([&] { return held() > 0; }, 10000);
        if (waiting) {
            _fx->sql(QStringLiteral("update public.inventory_items set quantity = 10 where id = '%1'").arg(kStock));
        }
        // The hold is lifted whether or not a write arrived, and before the await below, which
        // could not finish while the write is held.
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        std::exception_ptr failure;
        try {
            awaitTask(std::move(change));
        } catch (...) {
            // The exception is kept and checked later, so that a write that never arrived is
            // reported first, as the more telling cause.
            failure = std::current_exception();
        }
        // Checked only now, because a failed check returns at once and would have left the hold in
        // place and the change unfinished.
        QVERIFY2(waiting, "the change's write never reached the backend");
        QVERIFY(!failure);
        // The other member's 10 plus 5. Writing back a sum made from the earlier read would give 2
        // + 5 = 7 and lose the other change.
        QCOMPARE(stock(), 15);
    }

    // Dragging the first of three to the end writes 0, 1 and 2 to the former second, third and
    // first; only the order is written, so a rename made meanwhile by someone else stays.
    void reorderWritesTheWholeOrder() {
        _fx->sql(QStringLiteral("delete from public.shopping_list_todo_categories where id in ('%1', '%2')")
                     .arg(kBakery, kHousehold));
        // Read before the rename below, so this copy still carries the old name; writing whole
        // rows from it would undo the rename.
        QList<ShoppingListCategory> loaded = awaitTask(_source.fetchCategories());
        QCOMPARE(loaded.size(), 3);
        _fx->sql(QStringLiteral("update public.shopping_list_todo_categories set name = 'Greens' where id = '%1'")
                     .arg(kVegetables));
        // Vegetables, Dairy, Meat & Fish becomes Dairy, Meat & Fish, Vegetables; the position in
        // the list is what gets stored.
        loaded.move(0, 2);
        ProviderContainer container;
        QVERIFY(awaitTask(container.notifier(shoppingCategoryNotifierProvider).updateCategorySortOrder(loaded)));
        QCOMPARE(OptionalRpc::of(_fx->client.get()).lastPath(QStringLiteral("reorder_shopping_list_categories")),
                 expectedOptionalPath());
        QCOMPARE(_fx->sql(QStringLiteral("select string_agg(name || '=' || sort_order, ' ' order by sort_order) from "
                                         "public.shopping_list_todo_categories where group_id = '%1'").arg(kSato)),
                 QStringLiteral("Dairy=0 Meat & Fish=1 Greens=2"));

        // Another household's category in the list refuses the whole reorder.
        ShoppingListCategory::Fields foreign;
        foreign.id = kGarden;
        // The entry claims to be in this household, so its own fields do not give it away; only
        // the stored row shows where it belongs.
        foreign.groupId = kSato;
        foreign.name = QStringLiteral("Garden");
        loaded.append(ShoppingListCategory(foreign));
        QVERIFY(!awaitTask(container.notifier(shoppingCategoryNotifierProvider).updateCategorySortOrder(loaded)));
        QCOMPARE(_fx->sql(QStringLiteral("select sort_order from public.shopping_list_todo_categories where id = '%1'")
                              .arg(kVegetables)),
                 QStringLiteral("2"));
    }

    // An empty order is still sent, as an upsert of no rows, and changes nothing stored; its failure
    // is reported like any other.
    void anEmptyOrderIsSentAndStoresNothing() {
        // Takes in the ids and positions of all stored categories, so a change to any one of them
        // shows in the comparison at the end.
        const QString order = QStringLiteral("select string_agg(id || '=' || sort_order, ' ' order by id) from "
                                             "public.shopping_list_todo_categories");
        const QString before = _fx->sql(order);
        // The planted failure is what shows that a request goes out: if an empty order were
        // answered without one, the call below would succeed.
        QJsonObject fail;
        fail.insert(QStringLiteral("method"), QStringLiteral("POST"));
        fail.insert(QStringLiteral("path"), QStringLiteral("/rest/v1/shopping_list_todo_categories"));
        fail.insert(QStringLiteral("status"), 500);
        QCOMPARE(_fx->backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"), QJsonDocument(fail).toJson()).status,
                 204);
        ProviderContainer container;
        auto &categories = container.notifier(shoppingCategoryNotifierProvider);
        QVERIFY(!awaitTask(categories.updateCategorySortOrder({})));
        QVERIFY(categories.state().hasError());
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        QVERIFY(awaitTask(categories.updateCategorySortOrder({})));
        // A write that succeeds also clears the error left in the state by the one before.
        QVERIFY(!categories.state().hasError());
        QCOMPARE(_fx->sql(order), before);
    }

    // Policies by household: writing into a group one is not a member of is refused and reported.
    void refusedWritesAnswerFalse() {
        // Replaces the sign-in made by init: the household is the same, but this member does not
        // belong to it.
        _fx->signIn(QStringLiteral("carol@kivelo.test"), kSato, kCarol);
        ProviderContainer container;
        auto &list = container.notifier(shoppingListNotifierProvider);
        QVERIFY(!awaitTask(list.createItems(QStringLiteral("Intruder"))));
        QVERIFY(list.state().hasError());
        QCOMPARE(count(QStringLiteral("content = 'Intruder'")), 0);
        // Reading is not refused as writing is: the rows are simply left out, and the answer is an
        // empty list.
        QVERIFY(awaitTask(_source.fetchShoppingListItems()).isEmpty());
    }

    // A batch stops at its failed upload: the picture uploaded before it stays stored, and none of
    // the batch is linked to the item.
    void aFailedUploadLinksNothingAndKeepsWhatWasStored() {
        QTemporaryDir files;
        QVERIFY(files.isValid());
        QImage image(16, 16, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled before it is saved.
        image.fill(Qt::darkGreen);
        const QString good = files.filePath(QStringLiteral("good.png"));
        QVERIFY(image.save(good));
        const QString links = QStringLiteral("select count(*) from public.shopping_list_todo_item_images where "
                                             "shopping_list_todo_item_id = '%1'").arg(kTomatoes);
        const QString linksBefore = _fx->sql(links).trimmed();
        const QString picturesBefore = _fx->sql(QStringLiteral("select count(*) from public.app_images")).trimmed();
        // string_agg gives null when there are no rows; coalesce turns that into a text the
        // clean-up can split again.
        const QString idsBefore =
            _fx->sql(QStringLiteral("select coalesce(string_agg(id::text, ','), '') from public.app_images")).trimmed();
        // Set up after the ids are noted and before the upload, so the pictures added by this test
        // are removed however it ends, including by a failed check that returns early.
        const auto cleanUp = qScopeGuard([&] {
            _fx->sql(QStringLiteral("delete from public.app_images where id::text <> all(string_to_array('%1', ','))")
                         .arg(idsBefore));
        });
        ProviderContainer container;
        auto &images = container.notifier(shoppingImageNotifierProvider);
        // The order matters: the good file goes first and is stored, while the second path names a
        // file that was never written.
        QVERIFY(!awaitTask(images.uploadAndAttachImages(kTomatoes, {good, files.filePath(QStringLiteral("gone.png"))})));
        QVERIFY(images.state().hasError());
        // The first picture was uploaded but is not linked, so linking must wait until the uploads
        // of the batch have succeeded.
        QCOMPARE(_fx->sql(links).trimmed(), linksBefore);
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.app_images")).trimmed().toInt(),
                 picturesBefore.toInt() + 1);
    }
};

// Starts a core application without a GUI: the tasks and timed waits need its event loop, and
// QImage can draw and save without a window system.
QTEST_GUILESS_MAIN(ShoppingDataSourceTest)
#include "shopping_data_source_test.moc"
