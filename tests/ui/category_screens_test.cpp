// The category screens every feature configures: the editor's save rules (blank names, trimming,
// a failed write keeping what was typed), typed input surviving Escape, the palette's exact-text
// tick; the manager's states, its drop handling (one order write at a time, nothing written for
// a drop that moves nothing or where no order is stored) and failed writes said in a snack bar;
// the side panel's entries, choice, loading and failure states.
#include "design_system/app_style.h"
#include "platform/await_task.h"
#include "reactive/reactive.h"
#include "ui/components/category_manager.h"
#include "ui/components/category_side_panel.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

using namespace kivelo;
using kivelo::test::awaitTask;

namespace {

// The state behind the callbacks in editorConfig() and managerConfig(). They hold a plain pointer
// to it, so it has to stay alive for as long as a screen or a running write can still call them.
struct FakeCategories {
    // Left untouched, this stands for a list still loading; a test fills in either the error or
    // the entries before it builds the manager.
    CategoryListState state;
    std::function<void()> render;
    QStringList saved;
    // Shared by delete and reorder, as both go through slowWrite(); a test that mixed the two
    // could not tell them apart here.
    int writes = 0;
    int reloads = 0;
    // The answer given to every write. Its default value counts as success, and assigning a text
    // turns the write into a failure with that message.
    CategoryWriteResult failure;
};

// Answers after a short wait, so a second drop can arrive while the first is written.
QCoro::Task<CategoryWriteResult> slowWrite(FakeCategories *fake) {
    // Counted before the wait, so a test can check right after a drop whether a write has begun,
    // while its answer is still pending.
    ++fake->writes;
    co_await QCoro::sleepFor(std::chrono::milliseconds(60));
    co_return fake->failure;
}

// Records the name even when the write is set to fail, so a test can tell "sent and refused" from
// "not sent at all". The draft is taken by value and so lives in the coroutine's own frame.
QCoro::Task<CategoryWriteResult> recordName(FakeCategories *fake, CategoryDraft draft) {
    fake->saved.append(draft.name);
    co_return fake->failure;
}

// The name is the id in upper case: entry("b") is shown as "B". Tests can therefore compare ids
// and visible names without mixing them up.
CategoryEntry entry(const QString &id, bool fixed = false) {
    CategoryEntry e = CategoryEntry::named(id, id.toUpper());
    e.fixed = fixed;
    return e;
}

// The "test" prefix is what the tests search by, as in "testColor". Trimming, the message for an
// empty name and the palette keep their defaults here; a test that depends on one sets it on the
// returned config.
CategoryEditor::Config editorConfig(FakeCategories *fake) {
    CategoryEditor::Config config;
    config.names = QStringLiteral("test");
    config.title = [] { return QStringLiteral("Category"); };
    config.nameCaption = [] { return QStringLiteral("Name"); };
    config.saveLabel = [] { return QStringLiteral("Save"); };
    config.save = [fake](CategoryDraft draft) { return recordName(fake, std::move(draft)); };
    return config;
}

// With storesOrder false the reorder callback stays unset, and that alone tells the manager that
// this feature stores no order.
CategoryManager::Config managerConfig(FakeCategories *fake, bool storesOrder) {
    CategoryManager::Config config;
    config.names = QStringLiteral("test");
    config.handle = CategoryManager::Handle::trailing;
    config.title = [] { return QStringLiteral("Categories"); };
    config.addLabel = [] { return QStringLiteral("Add"); };
    config.emptyText = [] { return QStringLiteral("None yet"); };
    config.emptyAddLabel = [] { return QStringLiteral("Add the first"); };
    config.errorText = [](const QString &error) { return QStringLiteral("Error: ") + error; };
    config.presetBadge = [] { return QStringLiteral("Preset"); };
    config.deleteTitle = [] { return QStringLiteral("Delete"); };
    config.deleteMessage = [](const CategoryEntry &e) { return QStringLiteral("Delete %1?").arg(e.name); };
    config.watch = [fake](WidgetRef &, std::function<void()> render) { fake->render = std::move(render); };
    // Hands out a copy of the state as it is at the time of the call, so a test must prepare the
    // state before it opens the manager.
    config.read = [fake](WidgetRef &) { return fake->state; };
    config.editor = [fake](ProviderContainer &, const std::optional<CategoryEntry> &, QWidget *parent) {
        return new CategoryEditor(editorConfig(fake), CategoryDraft{}, parent);
    };
    config.remove = [fake](ProviderContainer *, CategoryEntry) { return slowWrite(fake); };
    if (storesOrder) config.reorder = [fake](ProviderContainer *, int, int) { return slowWrite(fake); };
    // Only counts the request and leaves the entries as they are. After a "reload" the manager
    // therefore reads the same list again, which is why the drop test expects the old order back.
    config.afterDelete = [fake](WidgetRef &) { ++fake->reloads; };
    config.afterReorder = [fake](WidgetRef &) { ++fake->reloads; };
    return config;
}

// An absent snack bar and an empty one both give an empty string, so "nothing was said" can be
// compared like any other text.
QString snackText(QWidget *host) {
    auto *snack = host->findChild<SnackBar *>();
    return snack ? snack->text() : QString();
}

} // namespace

// Each data row gets a fresh container from init() and builds its own window through host(), so no
// screen or provider state passes from one row to the next.
class CategoryScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> _window;
    std::unique_ptr<ProviderContainer> _container;

    // Replaces the previous window, which deletes the widgets parented to it. It returns null if
    // the window is not exposed in time; the caller checks that itself, because a QVERIFY in here
    // would leave just this helper and not the test.
    QWidget *host() {
        _window = std::make_unique<QWidget>();
        _window->resize(900, 800);
        _window->show();
        return QTest::qWaitForWindowExposed(_window.get()) ? _window.get() : nullptr;
    }

private slots:
    void initTestCase() { AppStyle::install(); }
    void init() { _container = std::make_unique<ProviderContainer>(); }
    void cleanup() {
        // The window goes first: the managers inside it were built with a reference to the
        // container, which must outlive them.
        _window.reset();
        _container.reset();
    }

    // "sent" lists the names that reach the write callback, and "shown" is the error text expected
    // when the dialog stays open.
    void editorSave_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("trimName");
        QTest::addColumn<bool>("emptyMessage");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("shown");
        // Three blanks trim down to nothing, so no write starts, and without a configured message
        // the dialog stays open silently.
        QTest::newRow("blank ignored") << "   " << true << false << "" << QStringList() << true << "";
        QTest::newRow("blank refused with a message") << "   " << true << true << "" << QStringList() << true << "Enter a name";
        // With trimming off, two blanks count as a real name: they are sent unchanged and the
        // message for an empty name is not used, although it is configured.
        QTest::newRow("blanks kept as a name") << "  " << false << true << "" << QStringList{"  "} << false << "";
        QTest::newRow("trimmed before saving") << "  Garden  " << true << false << "" << QStringList{"Garden"} << false << "";
        QTest::newRow("failed write keeps the dialog") << "Garden" << true << false << "Refused" << QStringList{"Garden"}
                                                       << true << "Refused";
    }
    void editorSave() {
        QFETCH(QString, typed);
        QFETCH(bool, trimName);
        QFETCH(bool, emptyMessage);
        QFETCH(QString, failure);
        QFETCH(QStringList, sent);
        QFETCH(bool, staysOpen);
        QFETCH(QString, shown);
        QWidget *parent = host();
        QVERIFY(parent);
        FakeCategories fake;
        // Assigned just for the failing row; the others keep the default result, which lets the
        // dialog close.
        if (!failure.isEmpty()) fake.failure = failure;
        CategoryEditor::Config config = editorConfig(&fake);
        config.trimName = trimName;
        if (emptyMessage) config.emptyNameMessage = [] { return QStringLiteral("Enter a name"); };
        // The editor may be deleted once it has closed; the QPointer then turns null instead of
        // dangling.
        QPointer<CategoryEditor> editor = new CategoryEditor(config, CategoryDraft{}, parent);
        editor->open();
        editor->nameField()->setText(typed);
        awaitTask(editor->submit());
        QCOMPARE(fake.saved, sent);
        // The pointer is tested before isVisible(), so a deleted editor counts as closed. The
        // retry gives a closing dialog time to disappear.
        QTRY_COMPARE(bool(editor) && editor->isVisible(), staysOpen);
        // Past this point the editor is used directly, which works only in the rows where it is
        // still open.
        if (!staysOpen) return;
        QCOMPARE(editor->errorText(), shown);
        // The field keeps the text exactly as typed, blanks included; trimming applies to what is
        // sent, not to what the user sees. The save button must be enabled again so that a second
        // try is possible.
        QCOMPARE(editor->nameField()->text(), typed);
        QVERIFY(editor->saveButton()->isEnabled());
    }

    // Escape closes the editor like its Cancel, a click outside never drops what was typed; a
    // stored colour that is not written as in the palette ticks no circle until one is chosen.
    void editorKeepsTypedInput() {
        QWidget *parent = host();
        QVERIFY(parent);
        FakeCategories fake;
        CategoryEditor::Config config = editorConfig(&fake);
        config.palette = {QStringLiteral("#607D8B"), QStringLiteral("#4CAF50")};
        config.colorCaption = [] { return QStringLiteral("Colour"); };
        CategoryDraft initial;
        initial.name = QStringLiteral("Food");
        // The same colour as the first palette entry but in lower case. The match is by text, so
        // "#607d8b" does not tick "#607D8B".
        initial.color = QStringLiteral("#607d8b");
        QPointer<CategoryEditor> untouched = new CategoryEditor(config, initial, parent);
        untouched->open();
        QTest::keyClick(untouched->nameField(), Qt::Key_Escape);
        QTRY_VERIFY(!untouched || !untouched->isVisible());

        QPointer<CategoryEditor> editor = new CategoryEditor(config, initial, parent);
        editor->open();
        // Returns the palette texts of all ticked circles, so one comparison shows both that the
        // right circle is ticked and that no other is.
        const auto ticked = [&editor] {
            QStringList colors;
            for (QWidget *circle : editor->findChildren<QWidget *>(QStringLiteral("testColor"))) {
                if (circle->property("selected").toBool()) colors.append(circle->property("color").toString());
            }
            return colors;
        };
        QCOMPARE(ticked(), QStringList());
        // Moves the cursor to the end without selecting. With the text selected, typing would
        // replace it; this way "Food" and " 2" become "Food 2".
        editor->nameField()->end(false);
        QTest::keyClicks(editor->nameField(), QStringLiteral(" 2"));
        // Sent to the editor widget itself, close to its top left corner, which is the spot used
        // as a click outside the form.
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWait(100); // the click must not close the editor: it is still open after this time
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->nameField()->text(), QStringLiteral("Food 2"));
        editor->selectColor(QStringLiteral("#4CAF50"));
        QCOMPARE(ticked(), QStringList{QStringLiteral("#4CAF50")});
        QTest::keyClick(editor->nameField(), Qt::Key_Escape);
        QTRY_VERIFY(!editor || !editor->isVisible());
        // Covers both editors: neither the untouched one nor the one with changed name and colour
        // may save when Escape closes it.
        QCOMPARE(fake.saved, QStringList());
    }

    // The loading row is checked by the presence of a LoadingView; the other rows compare the
    // "shown" text.
    void managerStates_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        QTest::newRow("loading") << "loading" << "loading";
        QTest::newRow("failed") << "failed" << "Error: unreachable";
        QTest::newRow("empty") << "empty" << "None yet";
        QTest::newRow("listed") << "listed" << "A,B,C";
    }
    void managerStates() {
        QFETCH(QString, state);
        QFETCH(QString, shown);
        QWidget *parent = host();
        QVERIFY(parent);
        FakeCategories fake;
        if (state == u"failed") fake.state.error = QStringLiteral("unreachable");
        // A list that is set but empty means "loaded, nothing there". Leaving the entries unset,
        // as the loading row does, means something else.
        if (state == u"empty") fake.state.entries = QList<CategoryEntry>();
        if (state == u"listed") fake.state.entries = QList<CategoryEntry>{entry("a", true), entry("b"), entry("c")};
        auto *manager = new CategoryManager(*_container, managerConfig(&fake, true), parent);
        manager->open();
        if (state == u"loading") {
            QVERIFY(manager->findChild<LoadingView *>());
        } else if (state == u"failed") {
            // The label holds what errorText makes of the raw error: "Error: " followed by
            // "unreachable".
            QCOMPARE(manager->findChild<QLabel *>(QStringLiteral("testError"))->text(), shown);
        } else if (state == u"empty") {
            QCOMPARE(manager->findChild<QLabel *>(QStringLiteral("testEmpty"))->text(), shown);
            QVERIFY(manager->findChild<QPushButton *>(QStringLiteral("testEmptyAdd")));
        } else {
            QStringList names;
            // Read row by row, so the joined text checks the order as well as the names.
            for (QWidget *row : manager->rows()) names.append(row->findChild<QLabel *>(QStringLiteral("testName"))->text());
            QCOMPARE(names.join(u','), shown);
            // A preset is marked and offers neither edit nor delete.
            QVERIFY(manager->rows().first()->findChild<QLabel *>(QStringLiteral("testPresetBadge")));
            QVERIFY(!manager->rows().first()->findChild<QPushButton *>(QStringLiteral("testDelete")));
            QVERIFY(manager->rows().last()->findChild<QPushButton *>(QStringLiteral("testEdit")));
        }
        // The add button stays usable in every state.
        QVERIFY(manager->findChild<QPushButton *>(QStringLiteral("testAdd"))->isEnabled());
    }

    // "from" is a row index and "gap" a position between rows, counted before the move: with three
    // rows, 0 is above the first and 3 below the last.
    void managerDrops_data() {
        QTest::addColumn<bool>("storesOrder");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("dropAgain");
        QTest::addColumn<int>("writes");
        QTest::newRow("a drop is written") << true << 0 << 3 << false << 1;
        QTest::newRow("a drop while one is written is ignored") << true << 0 << 3 << true << 1;
        // Gap 2 lies directly below row 1, so taking the row out and putting it back there leaves
        // the order a, b, c unchanged.
        QTest::newRow("a drop into its own place writes nothing") << true << 1 << 2 << false << 0;
        QTest::newRow("no stored order, nothing written") << false << 0 << 3 << true << 0;
    }
    void managerDrops() {
        QFETCH(bool, storesOrder);
        QFETCH(int, from);
        QFETCH(int, gap);
        QFETCH(bool, dropAgain);
        QFETCH(int, writes);
        QWidget *parent = host();
        QVERIFY(parent);
        FakeCategories fake;
        fake.state.entries = QList<CategoryEntry>{entry("a"), entry("b"), entry("c")};
        // Set for every row of the table. Where nothing is written the failure is not reached, and
        // the snack bar must stay away.
        fake.failure = QStringLiteral("Order not saved");
        auto *manager = new CategoryManager(*_container, managerConfig(&fake, storesOrder), parent);
        manager->open();
        QVERIFY(manager->list());
        // Started without waiting for the end, so the next line runs while the first write is
        // still in its 60 ms pause.
        launch(manager->reorderRows(from, gap), QStringLiteral("test"));
        // Row 2 to gap 0 would be a real move; it is ignored because a write is running or because
        // no order is stored, not because it changes nothing.
        if (dropAgain) launch(manager->reorderRows(2, 0), QStringLiteral("test"));
        // A write starts at the drop; its reload follows the write's answer.
        QCOMPARE(fake.writes, writes);
        QTRY_COMPARE(fake.reloads, writes);
        // Checked again after the answer: the second drop must not have been queued and written
        // late.
        QCOMPARE(fake.writes, writes);
        // The rows wait for the reloaded list; a failed write says so.
        QTRY_COMPARE(manager->shownIds(), (QStringList{"a", "b", "c"}));
        QCOMPARE(snackText(parent), writes ? QStringLiteral("Order not saved") : QString());
    }

    // Cancelling the question writes nothing; a failed delete is said and the list reloads.
    void managerDeleteFailure() {
        QWidget *parent = host();
        QVERIFY(parent);
        FakeCategories fake;
        fake.state.entries = QList<CategoryEntry>{entry("a")};
        fake.failure = QStringLiteral("Delete refused");
        auto *manager = new CategoryManager(*_container, managerConfig(&fake, false), parent);
        manager->open();
        // This button is used for both clicks below. That relies on the cancelled question leaving
        // the rows in place.
        auto *remove = manager->rows().first()->findChild<QPushButton *>(QStringLiteral("testDelete"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QPointer<ConfirmDialog> question;
        // The question may appear only after the event loop has run, so the search is repeated.
        // The inner parentheses mark the assignment as intended.
        QTRY_VERIFY((question = parent->findChild<ConfirmDialog *>()));
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question || !question->isVisible());
        QTest::qWait(100); // nothing may follow the cancel: no write within this time
        QCOMPARE(fake.writes, 0);

        QTest::mouseClick(remove, Qt::LeftButton);
        // Visibility is required as well, because the cancelled dialog may still be a child of the
        // window and would otherwise be found in place of the new one.
        QTRY_VERIFY((question = parent->findChild<ConfirmDialog *>()) && question->isVisible());
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // The reload must come even though the delete failed, and by then exactly one write has
        // been made.
        QTRY_COMPARE(fake.reloads, 1);
        QCOMPARE(fake.writes, 1);
        QTRY_COMPARE(snackText(parent), QStringLiteral("Delete refused"));
    }

    // "All" is handed in separately from the loaded list, so it stays on offer while the list is
    // loading or has failed.
    void sidePanel_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("showError");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("loaded") << "loaded" << false << QStringList{"All", "A", "B"};
        QTest::newRow("loading") << "loading" << false << QStringList{"All"};
        QTest::newRow("failed, error shown") << "failed" << true << QStringList{"All"};
        QTest::newRow("failed, error not shown") << "failed" << false << QStringList{"All"};
    }
    void sidePanel() {
        QFETCH(QString, state);
        QFETCH(bool, showError);
        QFETCH(QStringList, entries);
        QWidget *parent = host();
        QVERIFY(parent);
        // Starts with a value that no click can produce, so both later results, "a" and the empty
        // choice for "All", show up as changes.
        std::optional<QString> chosen = QStringLiteral("none");
        CategorySidePanel::Config config;
        config.itemNames = QStringLiteral("testItem");
        config.title = [] { return QStringLiteral("Category"); };
        config.buttonName = QStringLiteral("testManage");
        config.buttonTooltip = [] { return QStringLiteral("Manage"); };
        config.onButton = [] {};
        config.select = [&chosen](const std::optional<QString> &id) { chosen = id; };
        auto *panel = new CategorySidePanel(config, parent);
        panel->resize(240, 600);
        panel->show();
        using Value = AsyncValue<QList<CategoryEntry>>;
        const Value value = state == u"loaded"  ? Value::data({entry("a"), entry("b")})
                            : state == u"failed" ? Value::error(std::make_exception_ptr(std::runtime_error("down")))
                                                 : Value::loading();
        // The second argument is the id of the selected entry, the third the items put before the
        // list. The function turns loaded entries into items; without data the panel shows just
        // the leading ones.
        panel->showEntries(value, QStringLiteral("b"), {CategorySidePanel::allItem()},
                    [](const QList<CategoryEntry> &list) {
                        QList<CategorySidePanel::Item> items;
                        for (const CategoryEntry &e : list) items.append(CategorySidePanel::Item::of(e));
                        return items;
                    },
                    showError);
        QStringList names;
        for (QWidget *item : panel->findChildren<QWidget *>()) {
            // Goes by the name prefix because the items are named after their ids, such as
            // "testItem_a", with "testItemAll" for the leading one.
            if (!item->objectName().startsWith(u"testItem")) continue;
            // An item can hold more than one label; the last one carries its name.
            names.append(item->findChildren<QLabel *>().last()->text());
        }
        QCOMPARE(names, entries);
        QCOMPARE(bool(panel->findChild<LoadingView *>()), state == u"loading");
        auto *error = panel->findChild<ErrorView *>();
        // A failure alone is not enough for an error view: with showError false the panel just
        // shows "All".
        QCOMPARE(bool(error), state == u"failed" && showError);
        if (state == u"loaded") {
            QTRY_VERIFY(panel->findChild<QWidget *>(QStringLiteral("testItem_a"))->isVisible());
            QVERIFY(panel->findChild<QWidget *>(QStringLiteral("testItem_b"))->property("selected").toBool());
            QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("testItemAll"))->property("selected").toBool());
            QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("testItem_a")), Qt::LeftButton);
            QTRY_COMPARE(chosen, std::optional<QString>(QStringLiteral("a")));
            QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("testItemAll")), Qt::LeftButton);
            // Choosing "All" reports an empty optional, not an empty id.
            QTRY_COMPARE(chosen, std::optional<QString>());
        }
        // The error view offers nothing to press.
        if (error) QVERIFY(error->findChildren<QPushButton *>().isEmpty());
    }
};

QTEST_MAIN(CategoryScreensTest)
#include "category_screens_test.moc"
