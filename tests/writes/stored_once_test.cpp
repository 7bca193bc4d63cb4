// Creates whose answer is lost: the stand-in stores the row and then closes the connection without
// an answer, the member does again what the screen invites (Register, Create, Add, Save), and what
// is stored is one row with the values of the last attempt. Each case goes through the layer that
// keeps the create's id for the member: the form, the notifier behind it, or the data source with
// the id a form keeps.

#include "common/demo_ids.h"
#include "data/album_data_source.h"
#include "data/create_once.h"
#include "data/household_data_source.h"
#include "data/image_data_source.h"
#include "data/service/r2_storage_service.h"
#include "design_system/app_style.h"
#include "foundation/core/exception.h"
#include "household/household_fixture.h"
#include "reactive/reactive.h"
#include "state/calendar/add_event_notifier.h"
#include "state/household/expense_notifier.h"
#include "state/meal/meal_plan_notifier.h"
#include "state/note/note_state.h"
#include "ui/widget/household/household_entry_dialog.h"
#include "ui/widget/shopping/shopping_item_form_dialog.h"

#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::household;

namespace {

// Picks the branch in act(), which performs the create, and in stored(), which reads it back, so a
// new value needs a case in both as well as a row in the data table and a delete in removeMade().
// In expenseAfterFailedUpload the first attempt fails through a throwing upload, not through a
// lost answer.
enum class Create {
    expense,
    expenseAfterFailedUpload,
    income,
    event,
    shoppingItem,
    fixedExpense,
    expenseCategory,
    noteFolder,
    note,
    album,
    albumPicture,
    mealPlan,
};

// Starts the name, title, content or memo of what the cases write, so that stored() and
// removeMade() can find those rows with like 'Lost answer%'. Notes and album pictures carry no
// such text and are found by group or album and by age.
const QString kMark = QStringLiteral("Lost answer");
const QString kGardenAlbum = QStringLiteral("82000000-0000-4000-8000-000000000003");

} // namespace

// Lets the enum travel through the test table's columns and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Create)

class StoredOnceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HouseholdFixture> _fx;
    // Rebuilt for each data row by init(), so notifier state from one create does not reach the
    // next. The dialogs are given this container by reference and _window as parent, which is why
    // cleanup() drops the window first.
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    QTemporaryDir _files;

    // Trimmed so that whitespace around the query's output cannot upset the exact comparison with
    // the expected text.
    QString value(const QString &query) { return _fx->sql(query).trimmed(); }

    // The next writes to `path` are stored, and their answers never arrive: also the one the
    // network layer sends again by itself when a reused connection closes without an answer.
    void loseAnswer(const QString &path) {
        const QJsonObject body{{QStringLiteral("path"), path},
                               {QStringLiteral("method"), QStringLiteral("POST")},
                               {QStringLiteral("count"), 2}};
        const int status =
            _fx->backend->send("POST", QStringLiteral("/test/v1/faults/lose-answer"), QJsonDocument(body).toJson()).status;
        // Integer division accepts 200 to 299: 204 / 100 is 2, 404 / 100 is 4. On failure QVERIFY2
        // returns from this helper, not from the test that called it; the failure is recorded and
        // the test goes on.
        QVERIFY2(status / 100 == 2, qPrintable(QString::number(status)));
    }
    // Checks the fixture and its backend itself, because cleanup() calls it before its own test of
    // _fx.
    void clearFaults() {
        if (_fx && _fx->backend) _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
    }
    // Runs the task to its end and turns an exception into true, dropping the task's value. Since
    // true means failure, act() negates it. What does not derive from std::exception passes
    // through to the caller.
    template<typename T>
    bool fails(QCoro::Task<T> task) {
        try {
            awaitTask(std::move(task));
        } catch (const std::exception &) {
            return true;
        }
        return false;
    }
    // Writes the same green 24 by 16 image to the same path on each call, so the second attempt
    // offers a file identical to the first one's.
    QString picture() {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = _files.filePath(QStringLiteral("receipt.png"));
        image.save(path);
        return path;
    }
    // A new notifier per call: the throwing upload set in attempt 1 is gone in attempt 2, and what
    // links the two attempts is the NewExpenseAttempts object in `held`.
    ExpenseNotifier expenses() {
        return ExpenseNotifier(std::make_shared<HouseholdDataSource>(PreferencesService{}, _fx->client.get()),
                               std::make_shared<ImageDataSource>(PreferencesService{}, _fx->client.get()));
    }
    // Presses the form's Register or Add and waits until its write has ended.
    static void press(QPushButton *button, const std::function<bool()> &busy) {
        // The wait's result is dropped on purpose: after 20 seconds without an end the caller
        // still judges by whether the dialog is open.
        button->click();
        (void)QTest::qWaitFor([&] { return !busy(); }, 20000);
    }

    // The member's action, `attempt` 1 (whose answer is lost) or 2, with `held` what the form keeps
    // between them. Answers whether the attempt reported success.
    bool act(Create create, int attempt, std::shared_ptr<void> &held) {
        // The name differs per attempt, "Lost answer first" then "Lost answer second", so the
        // stored row shows whether the second attempt's values replaced the first one's.
        const QString name = kMark + (attempt == 1 ? QStringLiteral(" first") : QStringLiteral(" second"));
        switch (create) {
        case Create::expense:
        case Create::expenseAfterFailedUpload: {
            // Created in attempt 1 and found again in attempt 2. `held` has lost its type, so the
            // cast has to name the type that the same case stored; the shared pointer still
            // remembers how to destroy it.
            if (!held) held = std::make_shared<NewExpenseAttempts>();
            auto form = std::static_pointer_cast<NewExpenseAttempts>(held);
            ExpenseNotifier notifier = expenses();
            QStringList receipts;
            if (create == Create::expenseAfterFailedUpload) {
                receipts.append(picture());
                if (attempt == 1) {
                    // With no co_await or co_return this lambda is a plain function, so it throws
                    // at the call itself instead of handing back a failing task. The test expects
                    // the expense row to be stored by then, without its receipt.
                    notifier.setUpload([](QString) -> QCoro::Task<AppImage> { throw Exception(QStringLiteral("offline")); });
                }
            }
            // The payer is picked between the two Registers.
            const std::optional<QString> payer = attempt == 1 ? std::nullopt : std::optional<QString>(kBob);
            // Attempt 1 sends amount 100 and no payer, attempt 2 sends 200 and kBob. One row
            // reading "Lost answer second 200" with Bob's id therefore proves that the second
            // attempt updated the first one's row.
            return !fails(notifier.createExpense(form, name, 100 * attempt, Timestamp::now(), kFood, std::nullopt,
                                                 payer, receipts));
        }
        case Create::income: {
            if (!held) {
                auto *dialog = new IncomeFormPanel(*_container, kSalary, _window.get());
                dialog->open();
                // The categories arrive after the dialog opens, so the form is filled once the box
                // has entries. A timeout answers false, which in attempt 1 looks like the expected
                // failure; the check for a stored row then catches it.
                if (!QTest::qWaitFor([dialog] { return dialog->categoryBox()->count() > 0; }, 10000)) return false;
                // A QPointer does not own the dialog, the window does. It turns null when the
                // dialog is deleted, so attempt 2 can tell a form that is gone from one that
                // stayed open.
                held = std::shared_ptr<QPointer<HouseholdEntryDialog>>(new QPointer<HouseholdEntryDialog>(dialog));
            }
            auto dialog = *std::static_pointer_cast<QPointer<HouseholdEntryDialog>>(held);
            if (!dialog) return false;
            dialog->nameField()->setText(name);
            dialog->amountField()->setText(QString::number(100 * attempt));
            awaitTask(dialog->submit());
            // A form that closed or was deleted counts as success, one still visible as failure.
            // The null test comes first because submit() may have ended with the dialog gone.
            return !dialog || !dialog->isVisible();
        }
        case Create::event: {
            // The open form watches the notifier, which keeps it (and its id) between the attempts.
            if (!held) held = std::make_shared<ProviderSubscription>(_container->listen(addEventProvider, [](const auto &...) {}));
            auto &notifier = _container->notifier(addEventProvider);
            // Just the first attempt initialises. The second carries on with the state the
            // notifier kept, as a form left open would; initialising again would start a new
            // create instead of repeating this one.
            if (attempt == 1) awaitTask(notifier.initForCreate(Timestamp::now()));
            notifier.updateTitle(name);
            return awaitTask(notifier.createEvent());
        }
        case Create::shoppingItem: {
            if (!held) {
                auto *dialog = new ShoppingItemFormDialog(*_container, std::nullopt, std::nullopt, _window.get());
                dialog->open();
                held = std::shared_ptr<QPointer<ShoppingItemFormDialog>>(new QPointer<ShoppingItemFormDialog>(dialog));
            }
            auto dialog = *std::static_pointer_cast<QPointer<ShoppingItemFormDialog>>(held);
            if (!dialog) return false;
            auto *names = qobject_cast<QPlainTextEdit *>(dialog->nameField());
            // Both attempts enter the same text, so here the row count, not the value, reveals a
            // duplicate.
            names->setPlainText(kMark + QStringLiteral(" milk"));
            // The lambda copies the QPointer, so a dialog deleted while the wait runs reads as no
            // longer saving.
            press(dialog->saveButton(), [dialog] { return dialog && dialog->isSaving(); });
            return !dialog || !dialog->isVisible();
        }
        case Create::fixedExpense:
        case Create::expenseCategory:
        case Create::noteFolder:
        case Create::album: {
            // The id its form keeps for every save.
            if (!held) held = std::make_shared<CreateOnce>();
            const QString id = std::static_pointer_cast<CreateOnce>(held)->id();
            auto household = std::make_shared<HouseholdDataSource>(PreferencesService{}, _fx->client.get());
            if (create == Create::fixedExpense) {
                return !fails(household->createFixedExpense(name, 100 * attempt, kFood, 5, std::nullopt, std::nullopt,
                                                            true, id));
            }
            if (create == Create::expenseCategory) {
                return !fails(household->createExpenseCategory(std::nullopt, name, 90, true, id));
            }
            if (create == Create::noteFolder) {
                return awaitTask(_container->notifier(noteFolderNotifierProvider).createFolder(u"📁"_qs, name, id));
            }
            AlbumDataSource albums(PreferencesService{}, nullptr, nullptr, _fx->client.get());
            return !fails(albums.createAlbum(CreateAlbum({.title = name}), id));
        }
        case Create::note:
            // An empty optional means the create failed. No title is passed, which is why stored()
            // has to look for the note by group and age.
            return awaitTask(_container->notifier(noteNotifierProvider).createNote(std::nullopt)).has_value();
        case Create::albumPicture: {
            // The same file picked again for the same album.
            auto worker = std::make_shared<R2StorageService>(_fx->client.get());
            const QString base = _fx->backend->env().mediaWorkerUrl;
            worker->setBaseUrlSource([base] { return base; });
            AlbumDataSource albums(PreferencesService{},
                                   std::make_shared<ImageDataSource>(PreferencesService{}, _fx->client.get()), worker,
                                   _fx->client.get());
            // `held` stays empty here and the data source is built anew each time, so the album
            // and the file's content are what the two attempts have in common.
            return !fails(albums.uploadImageToAlbum(kGardenAlbum, picture(), {}));
        }
        case Create::mealPlan:
            return awaitTask(_container->notifier(mealPlanNotifierProvider)
                                 .addMealPlanWithMemo(QDate::currentDate(), kMark, MealSlot::dinner));
        }
        return false;
    }

    // What is stored of the action: "<rows>|<the last attempt's value>".
    QString stored(Create create) {
        // Joining null to text in SQL gives null. With no matching row max() is null, so most of
        // these queries yield an empty string and not "0|"; a check for "1|" fails either way.
        const QString like = kMark + u'%';
        switch (create) {
        case Create::expense:
            // Without coalesce an expense that has no payer, as after attempt 1, would turn the
            // whole result null and look like a missing row.
            return value(u"select count(*) || '|' || max(name) || ' ' || max(amount) || ' ' || coalesce(max(payer_id::text), 'none') "
                         "from public.expenses where name like '%1'"_qs.arg(like));
        case Create::expenseAfterFailedUpload:
            // The trailing number counts the receipts linked to the matching expenses, so "1" at
            // the end means that the second attempt attached the receipt once.
            return value(u"select count(*) || '|' || max(name) || ' ' || coalesce(max(payer_id::text), 'none') || ' ' || "
                         "(select count(*) from public.expense_images l join public.expenses e on e.id = l.expense_id "
                         "where e.name like '%1') from public.expenses where name like '%1'"_qs.arg(like));
        case Create::income:
            return value(u"select count(*) || '|' || max(name) || ' ' || max(amount) from public.incomes where name like '%1'"_qs
                             .arg(like));
        case Create::event:
            return value(u"select count(*) || '|' || max(title) from public.events where title like '%1'"_qs.arg(like));
        case Create::shoppingItem:
            return value(u"select count(*) || '|' || max(content) from public.shopping_list_todo_items where content like '%1'"_qs
                             .arg(like));
        case Create::fixedExpense:
            return value(u"select count(*) || '|' || max(name) || ' ' || max(amount) from public.fixed_expenses "
                         "where name like '%1' and deleted_at is null"_qs.arg(like));
        case Create::expenseCategory:
            return value(u"select count(*) || '|' || max(name) from public.expense_categories where name like '%1'"_qs.arg(like));
        case Create::noteFolder:
            return value(u"select count(*) || '|' || max(name) from public.note_folders where name like '%1'"_qs.arg(like));
        case Create::note:
            // Nothing follows the bar because the note has no value to compare. The count relies
            // on init() having removed recent untitled notes of the group.
            return value(u"select count(*) || '|' from public.notes where group_id = '%1' and created_at > now() - interval '1 minute'"_qs
                             .arg(kSatoFamily));
        case Create::album:
            return value(u"select count(*) || '|' || max(title) from public.albums where title like '%1'"_qs.arg(like));
        case Create::albumPicture:
            // Links first, then distinct pictures: "1|1" is one picture linked once, "2|1" would
            // be the same picture linked twice and "2|2" two pictures.
            return value(u"select count(*) || '|' || count(distinct i.id) from public.album_images l "
                         "join public.app_images i on i.id = l.image_id "
                         "where l.album_id = '%1' and l.created_at > now() - interval '2 minutes'"_qs.arg(kGardenAlbum));
        case Create::mealPlan:
            return value(u"select count(*) || '|' || max(memo) from public.meal_plans where memo like '%1' and deleted_at is null"_qs
                             .arg(like));
        }
        return {};
    }

    // Runs before and after each data row, so leftovers of an interrupted run do not count.
    // Receipt links go before their expenses, since they are found through the expense's name. The
    // 10 minutes for pictures and untitled notes exceed the 2 and 1 minutes stored() looks back.
    void removeMade() {
        const QString like = kMark + u'%';
        _fx->sql(u"delete from public.expense_images where expense_id in (select id from public.expenses where name like '%1');"
                 "delete from public.expenses where name like '%1';"
                 "delete from public.incomes where name like '%1';"
                 "delete from public.events where title like '%1';"
                 "delete from public.shopping_list_todo_items where content like '%1';"
                 "delete from public.fixed_expenses where name like '%1';"
                 "delete from public.expense_categories where name like '%1';"
                 "delete from public.note_folders where name like '%1';"
                 "delete from public.albums where title like '%1';"
                 "delete from public.meal_plans where memo like '%1';"
                 "delete from public.app_images where id in (select image_id from public.album_images "
                 "where album_id = '%3' and created_at > now() - interval '10 minutes');"
                 "delete from public.notes where group_id = '%2' and created_at > now() - interval '10 minutes' "
                 "and coalesce(title, '') = '';"_qs.arg(like, kSatoFamily, kGardenAlbum));
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        QString error;
        _fx = std::make_unique<HouseholdFixture>(&error);
        // Skipping in initTestCase() skips the whole class, with the fixture's error as the
        // reason.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        QVERIFY(_files.isValid());
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _fx->restoreHouseholdSeed();
    }

    void init() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _container = std::make_unique<ProviderContainer>();
        _window = std::make_unique<QWidget>();
        _window->resize(1000, 760);
        _window->show();
        removeMade();
    }

    // The order matters: faults are lifted before anything else talks to the backend, and the
    // window deletes its dialogs while the container they refer to still exists.
    void cleanup() {
        clearFaults();
        _window.reset();
        _container.reset();
        if (!_fx) return;
        removeMade();
        _fx->restoreHouseholdSeed();
    }

    // The first attempt's row is stored and its answer lost (the form says so and stays); the
    // second attempt completes that row with what the member set meanwhile.
    void repeatedCreateStoresOnce_data() {
        QTest::addColumn<Create>("create");
        QTest::addColumn<QString>("lostPath"); // empty: the first attempt fails later, on its own
        QTest::addColumn<QString>("expected");
        const QString first = kMark + QStringLiteral(" first");
        const QString second = kMark + QStringLiteral(" second");
        QTest::newRow("expense, payer picked before Register again")
            << Create::expense << u"/rest/v1/expenses"_qs << u"1|%1 200 %2"_qs.arg(second, kBob);
        QTest::newRow("expense with receipt after a failed upload, payer picked")
            << Create::expenseAfterFailedUpload << QString() << u"1|%1 %2 1"_qs.arg(second, kBob);
        QTest::newRow("income") << Create::income << u"/rest/v1/incomes"_qs << u"1|%1 200"_qs.arg(second);
        QTest::newRow("event") << Create::event << u"/rest/v1/events"_qs << u"1|%1"_qs.arg(second);
        QTest::newRow("shopping item") << Create::shoppingItem << u"/rest/v1/shopping_list_todo_items"_qs
                                       << u"1|%1 milk"_qs.arg(kMark);
        QTest::newRow("fixed expense") << Create::fixedExpense << u"/rest/v1/fixed_expenses"_qs
                                       << u"1|%1 200"_qs.arg(second);
        QTest::newRow("expense category") << Create::expenseCategory << u"/rest/v1/expense_categories"_qs
                                          << u"1|%1"_qs.arg(second);
        QTest::newRow("note folder") << Create::noteFolder << u"/rest/v1/note_folders"_qs << u"1|%1"_qs.arg(second);
        // The expected text ends at the bar, matching the note query, which adds no value after
        // the count.
        QTest::newRow("note") << Create::note << u"/rest/v1/notes"_qs << u"1|"_qs;
        QTest::newRow("album") << Create::album << u"/rest/v1/albums"_qs << u"1|%1"_qs.arg(second);
        // The picture's row and its link: by the server function, or as table calls without it.
        QTest::newRow("album picture") << Create::albumPicture << u"/rest/v1/rpc/add_album_media|/rest/v1/album_images"_qs
                                       << u"1|1"_qs;
        QTest::newRow("meal plan") << Create::mealPlan << u"/rest/v1/meal_plans"_qs << u"1|%1"_qs.arg(kMark);
        Q_UNUSED(first);
    }

    // `held` is local, so the form state and the event subscription it keeps are released before
    // cleanup() destroys the container.
    void repeatedCreateStoresOnce() {
        QFETCH(Create, create);
        QFETCH(QString, lostPath);
        QFETCH(QString, expected);
        std::shared_ptr<void> held;
        // Paths are separated by a bar and each gets its own fault. Skipping empty parts means
        // that an empty lostPath sets none.
        for (const QString &path : lostPath.split(u'|', Qt::SkipEmptyParts)) loseAnswer(path);
        QVERIFY2(!act(create, 1, held), "the attempt without an answer reported success");
        // The row is there although the member was told the write failed (an album picture's row
        // is taken back by the client when its link failed without the server function).
        if (create != Create::albumPicture) QVERIFY(stored(create).startsWith(u"1|"_qs));
        // A fault covers two requests and may not be used up, and of the album picture's two paths
        // one may never be called; what is left would swallow the second attempt's answer.
        clearFaults();
        QVERIFY2(act(create, 2, held), "the second attempt failed");
        QCOMPARE(stored(create), expected);
    }
};

// With Qt Widgets in use this creates a QApplication, which the dialogs need.
QTEST_MAIN(StoredOnceTest)
#include "stored_once_test.moc"
