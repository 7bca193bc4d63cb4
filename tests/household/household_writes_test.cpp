// The household writes against the stand-in: an expense with its receipts, what each failing step
// leaves stored and a retry that stores the expense once, receipts removed and added by an edit,
// an expense deleted without its pictures, categories of both books (add, rename, soft delete,
// reorder), and fixed expenses.

#include "data/household_data_source.h"
#include "data/image_data_source.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "household/household_fixture.h"
#include "state/household/expense_notifier.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::household;

// Writes through HouseholdDataSource, ImageDataSource and ExpenseNotifier, then reads the tables
// back with plain SQL, so a mistake in the write path cannot hide behind the same code's read
// path. One fixture, made in initTestCase, is shared by the tests and owns the client that the
// sources use. Each test begins signed in as Alice of the Sato family and ends with its uploaded
// files deleted and the seed restored. Checks on pictures compare counts taken before and after,
// while checks on rows go by name or id.
class HouseholdWritesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HouseholdFixture> _fx;
    // Holds the picked pictures for the whole run, so a path handed to a failed attempt still
    // leads to a file when the retry uploads it.
    QTemporaryDir _files;

    // Each call builds a new source over the fixture's one client. The client is passed as a raw
    // pointer and stays owned by _fx, so no source may outlive the fixture.
    std::shared_ptr<HouseholdDataSource> household() {
        return std::make_shared<HouseholdDataSource>(PreferencesService{}, _fx->client.get());
    }
    std::shared_ptr<ImageDataSource> images() {
        return std::make_shared<ImageDataSource>(PreferencesService{}, _fx->client.get());
    }
    // A new notifier each time: a retry made through this shares with the failed attempt just the
    // NewExpenseAttempts object passed to both.
    ExpenseNotifier notifier() { return ExpenseNotifier(household(), images()); }
    static std::shared_ptr<NewExpenseAttempts> attempts() { return std::make_shared<NewExpenseAttempts>(); }
    // Trims the answer so that a single value compares directly; numbers arrive as text, for
    // example "2".
    QString value(const QString &query) { return _fx->sql(query).trimmed(); }
    // QImage::save picks the format from the file extension, so "b.jpg" becomes a JPEG and "a.png"
    // a PNG. Using a name twice overwrites the earlier file.
    QString picture(const QString &name, QColor colour = Qt::darkGreen) {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = _files.filePath(name);
        image.save(path);
        return path;
    }
    // What the receipts of the Sato family occupy besides the seed's two.
    QString receiptFootprint() {
        // Gives "records/files/links", which callers split at the slash and compare by position.
        // Records and files are limited to the one group, links are counted over the whole table.
        // QString::arg fills in %1 and leaves %% as it is, which LIKE matches just like a single
        // percent sign.
        return value(QStringLiteral("select (select count(*) from public.app_images where group_id = '%1' "
                                    "and id::text not like '43000000-%%' and id::text not like '83000000-%%' "
                                    "and id::text not like '86000000-%%') || '/' || "
                                    "(select count(*) from storage.objects where service = 'storage' and name like '%1/%%' "
                                    "and name not like '%1/43000000-%%' and name not like '%1/notes/%%') || '/' || "
                                    "(select count(*) from public.expense_images)")
                         .arg(kSatoFamily));
    }
    // Counts over the whole table and not per group, so a test needs an expense name that nothing
    // else uses.
    int expensesNamed(const QString &name) {
        return value(QStringLiteral("select count(*) from public.expenses where name = '%1'").arg(name)).toInt();
    }
    // Returns a picture that can no longer be linked: the value still carries the id, but its
    // record has been deleted. The source and the path are taken by value, so the coroutine frame
    // keeps both alive across the awaits.
    static QCoro::Task<AppImage> uploadThenRemove(std::shared_ptr<ImageDataSource> source, QString path) {
        const AppImage stored = co_await source->uploadImage(std::move(path));
        const QList<AppImage> gone{stored};
        co_await source->deleteImages(gone);
        AppImage answer = stored;
        co_return answer;
    }
    // Runs the task to its end and turns a thrown exception into its text. An empty result means
    // that the task succeeded, and its value is dropped. The project's own Exception is tried
    // first, to get its plain message.
    template<typename T>
    QString failureOf(QCoro::Task<T> task) {
        try {
            awaitTask(std::move(task));
        } catch (const Exception &e) {
            return e.message();
        } catch (const std::exception &e) {
            return Exception::textOf(e);
        }
        return {};
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<HouseholdFixture>(&error);
        // A skip in initTestCase skips the tests of the class as well, so a machine on which the
        // fixture cannot start reports a skip and not a row of failures.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        QVERIFY(_files.isValid());
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        // cleanup() restores the seed after each test; this call gives the first test the same
        // start, even when an earlier run broke off halfway.
        _fx->restoreHouseholdSeed();
    }

    // Signs in again before each test, so that none depends on the session the previous one left.
    void init() { _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice); }
    void cleanup() {
        if (!_fx) return;
        // Uploaded files are found by name, which starts with the group id. The seed's receipts
        // and the files under notes/ are spared, matching what receiptFootprint() leaves out of
        // its count.
        _fx->sql(QStringLiteral("delete from storage.objects where service = 'storage' and name like '%1/%%' "
                                "and name not like '%1/43000000-%%' and name not like '%1/notes/%%'")
                     .arg(kSatoFamily));
        _fx->restoreHouseholdSeed();
    }

    // Two receipts: one expense row, two stored pictures (records and files) and two links in
    // picked order.
    void expenseWithTwoReceipts() {
        // Taken first because the checks below look at the increase, not at absolute numbers.
        const QString before = receiptFootprint();
        const QString id = *awaitTask(notifier().createExpense(attempts(), QStringLiteral("Two receipts"), 1200,
                                                               Timestamp::now(), kFood, std::nullopt, kBob,
                                                               {picture(QStringLiteral("a.png")),
                                                                picture(QStringLiteral("b.jpg"))}));
        QCOMPARE(expensesNamed(QStringLiteral("Two receipts")), 1);
        // Bob pays while Alice is signed in, so a mix-up of payer and recorder would show here.
        QCOMPARE(value(QStringLiteral("select payer_id || ' ' || recorded_by_user_id || ' ' || amount from public.expenses "
                                      "where id = '%1'").arg(id)),
                 kBob + u' ' + kAlice + QStringLiteral(" 1200"));
        const QStringList counts = receiptFootprint().split(u'/');
        const QStringList was = before.split(u'/');
        // Position 0 is the picture records and position 1 the files: two receipts must raise both
        // by 2. The links are checked below for this one expense.
        QCOMPARE(counts.at(0).toInt() - was.at(0).toInt(), 2);
        QCOMPARE(counts.at(1).toInt() - was.at(1).toInt(), 2);
        // The join counts a link only if its picture record exists.
        QCOMPARE(value(QStringLiteral("select count(*) from public.expense_images l join public.app_images i "
                                      "on i.id = l.image_id where l.expense_id = '%1'").arg(id)),
                 QStringLiteral("2"));
        const auto stored = awaitTask(household()->fetchExpense(id));
        QVERIFY(stored);
        // The read embeds the links without an order: compare the pictures as a set.
        QStringList types;
        for (const AppImage &image : ExpenseExtension::images(*stored)) types.append(image.type());
        types.sort();
        QCOMPARE(types, (QStringList{QStringLiteral("jpeg"), QStringLiteral("png")}));
    }

    // Each step that can fail, and what it leaves: a refused row stores nothing; a failed second
    // upload leaves the row and the first picture, unlinked; a failed link insert (the second
    // picture's record is gone by then) leaves the row and the first picture, unlinked. Registering again from the same form then stores the expense once,
    // with the form's current name and both pictures linked.
    void failedStepAndRetry_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("failingUpload"); // 0: none
        QTest::addColumn<bool>("failingLinks");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<int>("picturesLeft");
        // No upload or link is set to fail here; the category alone gets the row refused. That
        // happens before the first upload, hence 0 rows and 0 pictures.
        QTest::newRow("row refused") << kGarden << 0 << false << 0 << 0;
        QTest::newRow("second upload fails") << kFood << 2 << false << 1 << 1;
        // Both uploads go through, but the second picture is deleted again at once: 2 - 1 = 1
        // picture is left.
        QTest::newRow("links fail") << kFood << 0 << true << 1 << 1;
    }
    void failedStepAndRetry() {
        QFETCH(QString, category);
        QFETCH(int, failingUpload);
        QFETCH(bool, failingLinks);
        QFETCH(int, rowsLeft);
        QFETCH(int, picturesLeft);
        const QString before = receiptFootprint();
        const QStringList files{picture(QStringLiteral("c.png")), picture(QStringLiteral("d.png"))};
        // Shared by the failing attempt and the retry. It carries storedId from one to the other,
        // which is how the retry finds the row already stored.
        auto form = attempts();
        ExpenseNotifier failing = notifier();
        auto source = images();
        // Behind a shared pointer, so that copies of the callback count together and the lambda
        // can increment it without being mutable.
        auto calls = std::make_shared<int>(0);
        // A plain function and not a coroutine: it returns the source's task as it is, so its
        // captures need not outlive the call. The exception therefore leaves the call itself and
        // not a later await.
        failing.setUpload([source, calls, failingUpload, failingLinks](QString path) -> QCoro::Task<AppImage> {
            // The count is raised before it is compared, so the first upload is number 1 and a
            // failingUpload of 0 never matches.
            if (++*calls == failingUpload) throw Exception(QStringLiteral("upload refused"));
            // A picture whose record is gone by the time it is linked: the link is refused.
            if (failingLinks && *calls == 2) return uploadThenRemove(source, std::move(path));
            return source->uploadImage(std::move(path));
        });
        // The message may be any text; what counts is that the call failed.
        QVERIFY(!failureOf(failing.createExpense(form, QStringLiteral("Retry me"), 500, Timestamp::now(), category,
                                                 std::nullopt, std::nullopt, files))
                     .isEmpty());
        QCOMPARE(expensesNamed(QStringLiteral("Retry me")), rowsLeft);
        const QStringList was = before.split(u'/');
        const QStringList left = receiptFootprint().split(u'/');
        // Compares the picture records (position 0) and, on the next line, the links (position 2).
        QCOMPARE(left.at(0).toInt() - was.at(0).toInt(), picturesLeft);
        QCOMPARE(left.at(2), was.at(2)); // nothing linked
        // The form remembers an id exactly when a row was stored, including when a later step
        // failed.
        QCOMPARE(bool(form->storedId), rowsLeft == 1);
        // The refused category would be refused again, so this case has no retry to check.
        if (rowsLeft == 0) return;

        // Same form and files, but a changed name and amount, and a notifier whose uploads are not
        // made to fail.
        const auto id = awaitTask(notifier().createExpense(form, QStringLiteral("Retried"), 600, Timestamp::now(),
                                                           category, std::nullopt, std::nullopt, files));
        // The same id, with no "Retry me" left and one "Retried", shows that the stored row was
        // updated and no second one added.
        QCOMPARE(id, form->storedId);
        QCOMPARE(expensesNamed(QStringLiteral("Retry me")), 0);
        QCOMPARE(expensesNamed(QStringLiteral("Retried")), 1);
        // Two and not three: the picture left by the failed attempt must not end up linked in
        // addition to the two picked files.
        QCOMPARE(ExpenseExtension::images(*awaitTask(household()->fetchExpense(*id))).size(), 2);
    }

    // An edit removes the marked receipt (link, record and file) and adds the new one; the
    // payer stays. Deleting the expense then leaves its pictures stored.
    void editAndDeleteReceipts() {
        const QString id = *awaitTask(notifier().createExpense(attempts(), QStringLiteral("Edit me"), 300,
                                                               Timestamp::now(), kFood, std::nullopt, kBob,
                                                               {picture(QStringLiteral("e.png")),
                                                                picture(QStringLiteral("f.png"))}));
        const Expense stored = *awaitTask(household()->fetchExpense(id));
        // The read has no fixed order, so either file may come first. The later checks go by id
        // and hold both ways.
        const AppImage gone = ExpenseExtension::images(stored).at(0);
        const AppImage kept = ExpenseExtension::images(stored).at(1);
        auto changes = std::make_shared<ExpenseReceiptChanges>();
        changes->removed = {gone};
        changes->added = {picture(QStringLiteral("g.png"))};
        awaitTask(notifier().updateExpense(id, QStringLiteral("Edited"), 350, stored.date(), kRent,
                                           QStringLiteral("memo"), changes));
        const Expense edited = *awaitTask(household()->fetchExpense(id));
        QCOMPARE(edited.name(), QStringLiteral("Edited"));
        QCOMPARE(edited.expenseCategoryId(), kRent);
        // updateExpense was given no payer, so Bob has to come from the row as it was stored.
        QCOMPARE(edited.payerId(), std::optional<QString>(kBob));
        QStringList editedIds;
        for (const AppImage &image : ExpenseExtension::images(edited)) editedIds.append(image.id());
        // Two receipts less one removed plus one added is 2 again, so the number alone would also
        // fit an edit that changed nothing. The checks on the ids rule that out.
        QCOMPARE(editedIds.size(), 2);
        QVERIFY(editedIds.contains(kept.id()));
        QVERIFY(!editedIds.contains(gone.id()));
        QCOMPARE(value(QStringLiteral("select count(*) from public.app_images where id = '%1'").arg(gone.id())),
                 QStringLiteral("0"));
        // The picture's filePath() is the object's name in storage, so the file can be looked up
        // separately from its record.
        QCOMPARE(value(QStringLiteral("select count(*) from storage.objects where name = '%1'").arg(gone.filePath())),
                 QStringLiteral("0"));

        awaitTask(notifier().deleteExpense(id));
        QCOMPARE(expensesNamed(QStringLiteral("Edited")), 0);
        // The expense can no longer be asked for its pictures, so the ids read before the delete
        // are used.
        QCOMPARE(value(QStringLiteral("select count(*) from public.app_images where id in ('%1', '%2')")
                           .arg(editedIds.at(0), editedIds.at(1))),
                 QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("select count(*) from storage.objects where name = '%1'")
                           .arg(ExpenseExtension::images(edited).at(0).filePath())),
                 QStringLiteral("1"));
    }

    // Add, rename and soft-delete in the group's book and in Alice's own, and the same for
    // income categories; each stays in its book.
    void categoriesInBothBooks_data() {
        QTest::addColumn<bool>("isGroup");
        QTest::addColumn<bool>("isExpense");
        QTest::newRow("group expense") << true << true;
        QTest::newRow("personal expense") << false << true;
        QTest::newRow("group income") << true << false;
        QTest::newRow("personal income") << false << false;
    }
    void categoriesInBothBooks() {
        QFETCH(bool, isGroup);
        QFETCH(bool, isExpense);
        auto source = household();
        const QString table = isExpense ? QStringLiteral("expense_categories") : QStringLiteral("income_categories");
        // The length serves twice: as the sort order of the new category, one past the last when
        // the orders run from 0, and as the number expected again after the soft delete.
        const int count = isExpense ? int(awaitTask(source->fetchExpenseCategories(isGroup)).size())
                                    : int(awaitTask(source->fetchIncomeCategories(isGroup)).size());
        if (isExpense) {
            awaitTask(source->createExpenseCategory(std::nullopt, QStringLiteral(" Pets "), count, isGroup));
        } else {
            awaitTask(source->createIncomeCategory(QStringLiteral("🎁"), QStringLiteral(" Gifts "), count, isGroup));
        }
        // The spaces belong to the search: the name must be stored as it was passed, untrimmed.
        const QString name = isExpense ? QStringLiteral(" Pets ") : QStringLiteral(" Gifts ");
        // In SQL, joining null with || makes the whole result null, so the columns that may be
        // null are replaced by '-'. A '-' for user_id stands for the group's book.
        const QString row = value(QStringLiteral("select id || '|' || coalesce(user_id::text, '-') || '|' || sort_order "
                                                 "|| '|' || coalesce(emoji, '-') from public.%1 where name = '%2'")
                                      .arg(table, name));
        const QStringList parts = row.split(u'|');
        // An empty answer splits into one part, so this stops the test before the accesses by
        // position below.
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(1), isGroup ? QStringLiteral("-") : kAlice);
        QCOMPARE(parts.at(2).toInt(), count);
        QCOMPARE(parts.at(3), isExpense ? QStringLiteral("-") : QStringLiteral("🎁"));
        const QString id = parts.at(0);
        if (isExpense) {
            awaitTask(source->updateExpenseCategory(id, QStringLiteral("Pet food"), QStringLiteral("🐟")));
            awaitTask(source->deleteExpenseCategory(id));
        } else {
            // Passing no emoji clears the stored one and does not keep it: the row then reads
            // "Presents|-|true". The expense branch goes the other way and sets an emoji where
            // there was none.
            awaitTask(source->updateIncomeCategory(id, QStringLiteral("Presents"), std::nullopt));
            awaitTask(source->deleteIncomeCategory(id));
        }
        // Reads the row by id after the delete: a soft delete keeps it and sets deleted_at, which
        // shows as "true" at the end.
        QCOMPARE(value(QStringLiteral("select name || '|' || coalesce(emoji, '-') || '|' || (deleted_at is not null) "
                                      "from public.%1 where id = '%2'").arg(table, id)),
                 isExpense ? QStringLiteral("Pet food|🐟|true") : QStringLiteral("Presents|-|true"));
        const int after = isExpense ? int(awaitTask(source->fetchExpenseCategories(isGroup)).size())
                                    : int(awaitTask(source->fetchIncomeCategories(isGroup)).size());
        // The fetch leaves out soft-deleted categories, so the list is back to its length from
        // before the add.
        QCOMPARE(after, count);
    }

    // Dragging the first category to the gap after the third stores the list as numbered from 0;
    // what the list does not carry (book, creation time) stays as stored, and so does a rename
    // another member made after the list was read.
    void reorderStoresTheNumberedList() {
        auto source = household();
        QList<ExpenseCategory> list = awaitTask(source->fetchExpenseCategories(true));
        QCOMPARE(list.size(), 8);
        const ExpenseCategory first = list.takeAt(0);
        // Gap 3 is counted with the dragged row still in place. Taking out row 0 moves the later
        // ones up by one, so the insert goes to 3 - 1 = 2.
        list.insert(2, first); // the drop of row 0 into gap 3
        for (qsizetype i = 0; i < list.size(); ++i) {
            ExpenseCategory::Changes place;
            place.sortOrder = int(i);
            list[i] = list.at(i).copyWith(place);
        }
        // Changes the name behind the back of the list read above, which still holds the old one.
        // Writing whole categories back would undo this rename.
        _fx->sql(QStringLiteral("update public.expense_categories set name = 'Renamed meanwhile' where id = '%1'").arg(kFood));
        // The number of rows shows whether the reorder inserted anything instead of updating.
        const QString rowsBefore = value(QStringLiteral("select count(*) from public.expense_categories"));
        // Joined in order of id, so the new sort orders cannot change the string. Without the
        // coalesce a null user_id would make its entry null, and string_agg would skip it.
        const QString keptBefore = value(QStringLiteral("select string_agg(coalesce(user_id::text, '-') || created_at, ',' "
                                                        "order by id) from public.expense_categories"));
        awaitTask(source->updateExpenseCategorySortOrder(list));
        const QList<ExpenseCategory> reordered = awaitTask(source->fetchExpenseCategories(true));
        QStringList ids;
        QList<int> orders;
        for (const auto &c : reordered) {
            ids.append(c.id());
            orders.append(c.sortOrder());
        }
        QCOMPARE(orders, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        // The dragged category, first before, is now third and keeps the name set in between.
        QCOMPARE(ids.at(2), kFood);
        QCOMPARE(reordered.at(2).name(), QStringLiteral("Renamed meanwhile"));
        QCOMPARE(value(QStringLiteral("select count(*) from public.expense_categories")), rowsBefore);
        QCOMPARE(value(QStringLiteral("select string_agg(coalesce(user_id::text, '-') || created_at, ',' order by id) "
                                      "from public.expense_categories")),
                 keptBefore);
    }

    // A fixed expense in the personal book with an end date, then changed with the end date
    // cleared: null is stored, not the old date.
    void fixedExpenseClearedEndDate() {
        auto source = household();
        // The final false selects the personal book, so user_id must be Alice's.
        awaitTask(source->createFixedExpense(QStringLiteral("Gym"), 8000, kBooks, 31,
                                             Timestamp::local(2030, 3, 31), std::nullopt, false));
        const QString id = value(QStringLiteral("select id from public.fixed_expenses where name = 'Gym'"));
        // Time of day and time zone are not among the arguments above, so the values expected here
        // are filled in on the way to the table.
        QCOMPARE(value(QStringLiteral("select user_id || '|' || recorded_by_user_id || '|' || day_of_month || '|' || "
                                      "end_date || '|' || time_of_day || '|' || timezone from public.fixed_expenses "
                                      "where id = '%1'").arg(id)),
                 kAlice + u'|' + kAlice + QStringLiteral("|31|2030-03-31 00:00:00|09:00:00|Asia/Tokyo"));
        awaitTask(source->updateFixedExpense(id, QStringLiteral("Gym"), 8500, kBooks, 1, std::nullopt,
                                             QStringLiteral("yearly plan")));
        // Asks "is null" because joining a null end_date itself would turn the whole answer into
        // null.
        QCOMPARE(value(QStringLiteral("select (end_date is null) || '|' || amount || '|' || day_of_month || '|' || note "
                                      "from public.fixed_expenses where id = '%1'").arg(id)),
                 QStringLiteral("true|8500|1|yearly plan"));
        awaitTask(source->deleteFixedExpense(id));
        // Needs a seed without fixed expenses in Alice's own book; what is checked is that the
        // deleted one is not returned.
        QVERIFY(awaitTask(source->fetchFixedExpenses(false)).isEmpty());
    }

};

// Runs without a GUI application: filling and saving a QImage needs none.
QTEST_GUILESS_MAIN(HouseholdWritesTest)
#include "household_writes_test.moc"
