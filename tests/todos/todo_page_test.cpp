// The todo page against the stand-in, driven headless: a todo created, completed and deleted
// through the page and its dialog; a tick that rebinds one card and keeps the list on show;
// completed todos deleted from every category; rows the page cannot read; screenshots of the
// page (light, dark and Arabic), the form dialog and the category manager.

#include "common/page_test_fixture.h"
#include "common/screenshot.h"
#include "common/test_helpers.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "state/todo/category_notifier.h"
#include "state/todo/todo_state.h"
#include "todos/todo_backend_fixture.h"
#include "ui/page/desktop_todo_page.h"
#include "ui/widget/todo/category_edit_dialog.h"
#include "ui/widget/todo/category_manage_dialog.h"
#include "ui/widget/todo/category_picker_dialog.h"
#include "i18n/locale_settings.h"
#include "ui/widget/todo/member_picker_dialog.h"
#include "ui/widget/todo/todo_card.h"
#include "ui/widget/todo/todo_confirm_dialog.h"
#include "ui/widget/todo/todo_form_dialog.h"
#include "ui/components/ui_kit.h"
#include "widgets/check_circle_button.h"
#include "widgets/snack_bar.h"
#include "widgets/virtual_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

const QString kBathroom = QStringLiteral("62000000-0000-4000-8000-000000000001");
const QString kSchool = QStringLiteral("61000000-0000-4000-8000-000000000002");

// Dialogs lie inside the window they were opened over.
template<typename T>
T *waitForTopLevel(const char *objectName) {
    // Every caller verifies the returned pointer before using it, so a dialog that never appears
    // ends the test there and is not dereferenced.
    return visibleDialog<T>(5000, objectName);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each test, also when a check has failed. A failed QVERIFY or QCOMPARE returns from the
// test at once, so whatever must be undone in any case belongs in cleanup(). The tests share the
// fixture's backend, container, window and page: they set providers, open the page, click real
// widgets, wait for the outcome, and compare what the page shows with what an SQL query finds
// stored.
class TodoPageTest : public QObject, PageTestFixture<TodoBackendFixture, DesktopTodoPage> {
    Q_OBJECT

    void openPage() { buildPage(QSize(1100, 720)); }

    // Null means that there is no list yet or that it has no card for this id. Waiting for
    // !card(id) is therefore also satisfied while the list is away, which is why the tests follow
    // such a wait with a database query.
    TodoCard *card(const QString &id) {
        return _page->todoList() ? qobject_cast<TodoCard *>(_page->todoList()->rowFor(id)) : nullptr;
    }

    QString titlesShown() {
        QStringList titles;
        if (_page->todoList()) {
            for (QWidget *row : _page->todoList()->rows()) titles.append(static_cast<TodoCard *>(row)->titleLines().join(u' '));
        }
        return titles.join(QLatin1Char(','));
    }

    // Returns the text of the first fact of that kind, or an empty string when the card has none,
    // so an isEmpty() check tells whether the fact is there at all.
    static QString fact(TodoCard *card, TodoCard::FactKind kind) {
        for (const TodoCard::Fact &f : card->facts()) {
            if (f.kind == kind) return f.text;
        }
        return {};
    }

    // Ready means at least one row or the empty view. A loading or error view counts as neither
    // and lets the wait run out after ten seconds. Since the empty view is enough, a test that
    // needs a certain card still has to look for it by id.
    bool waitForList() {
        return QTest::qWaitFor([&] { return (_page->todoList() && !_page->todoList()->rows().isEmpty()) ||
                                             _page->findChild<QWidget *>(QStringLiteral("todoEmptyView")); },
                               10000);
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase() skips all tests of the class, so without a backend the run ends
        // as skipped, not failed, and shows the error as its reason.
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
    }

    void init() {
        // The rows are put back before the sign-in, so the new session starts on seeded data
        // whatever the previous test created, renamed or deleted.
        _fx->restoreSeed();
        signInFresh();
    }

    void cleanup() {
        // Two tests revoke these rights to make the backend refuse a write, and a check that fails
        // in between returns before their own grant. Granting a right that is already held changes
        // nothing, so this can run after every test.
        _fx->sql(QStringLiteral("grant update on public.todo_categories to authenticated;"
                                "grant delete on public.todo_subtasks to authenticated"));
        tearDownPage();
    }

    // The seeded household: open todos newest first, their facts, the assignee marks.
    void showsTheSeededTodos() {
        openPage();
        QVERIFY(waitForList());
        QCOMPARE(titlesShown(), QStringLiteral("Water the plants,Weekly shopping run,Sign the field trip form,"
                                               "Clean the bathroom"));
        TodoCard *bathroom = card(kBathroom);
        // One of the three sub-tasks is done in the seed; aTickRebindsOneCard() starts from the
        // same 1/3.
        QCOMPARE(fact(bathroom, TodoCard::FactKind::subTasks), QStringLiteral("1/3"));
        QVERIFY(!fact(bathroom, TodoCard::FactKind::dueDate).isEmpty());
        QVERIFY(bathroom->findChild<QWidget *>(QStringLiteral("memberAvatar")));
        TodoCard *plants = card(QStringLiteral("62000000-0000-4000-8000-000000000004"));
        QCOMPARE(plants->facts().size(), 0);
        QVERIFY(card(QStringLiteral("62000000-0000-4000-8000-000000000003"))
                    ->findChild<QWidget *>(QStringLiteral("everyoneAvatar")));

        // A category filter, then all again.
        auto *school = _page->findChild<QWidget *>(QStringLiteral("todoCategoryItem_") + kSchool);
        QVERIFY(school);
        // Entries are inset 16 at the sides and 12 above and below.
        QCOMPARE(school->layout()->contentsMargins(), QMargins(16, 12, 16, 12));
        QTest::mouseClick(school, Qt::LeftButton);
        QTRY_COMPARE(titlesShown(), QStringLiteral("Sign the field trip form"));
        screenshot(_window.get(), QStringLiteral("todo_page_filtered"));
        QTest::mouseClick(_page->findChild<QWidget *>(QStringLiteral("todoCategoryItemAll")), Qt::LeftButton);
        // Three commas stand for four titles, so the whole list is back after the filter.
        QTRY_COMPARE(titlesShown().count(QLatin1Char(',')), 3);
    }

    void screenshots() {
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            _container = std::make_unique<ProviderContainer>();
            _container->set(includeCompletedProvider, true);
            openPage();
            QVERIFY(waitForList());
            QTRY_VERIFY(card(kLibraryBooks));
            screenshot(_window.get(), dark ? QStringLiteral("todo_page_dark") : QStringLiteral("todo_page_light"));
            if (!dark) {
                QTest::mouseClick(card(kBathroom), Qt::LeftButton, {}, QPoint(200, 20));
                auto *dialog = waitForTopLevel<TodoFormDialog>(nullptr);
                QVERIFY(dialog);
                QTRY_VERIFY(dialog->isInitialised());
                QTest::qWait(300); // the dialog's paints settle before the screenshot
                screenshot(_window.get(), QStringLiteral("todo_form_dialog_edit"));
                // Closes the form without saving, so the category manager is opened from the page
                // and not underneath another dialog.
                dialog->reject();
                QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("todoManageCategories")), Qt::LeftButton);
                auto *manager = waitForTopLevel<CategoryManageDialog>(nullptr);
                QVERIFY(manager);
                QTRY_VERIFY(manager->findChild<QWidget *>(QStringLiteral("categoryList")));
                screenshot(_window.get(), QStringLiteral("todo_category_manager"));
                manager->reject();
            }
            // The page goes before the next pass replaces the container.
            _window.reset();
        }
        // Takes back the forced colours; otherwise the Arabic page below would be drawn in the
        // dark theme of the last pass.
        AppTheme::instance().setColors(std::nullopt);

        // Arabic: Latin titles, sub-tasks and category names sit at the leading (right) edge next to
        // their circles and icons.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        _container = std::make_unique<ProviderContainer>();
        openPage();
        QVERIFY(waitForList());
        QTRY_VERIFY(card(kBathroom));
        TodoCard *bathroom = card(kBathroom);
        QWidget *check = bathroom->findChild<QWidget *>(QStringLiteral("todoToggle"));
        // The circle must lie in the right half of the card, and the title must end to the left of
        // it with a gap of less than 20 pixels. With the circle at x = 700, the title's right edge
        // has to fall between 680 and 700. A title left at the far side of the card would pass the
        // second check but not the third.
        QVERIFY(check->x() > bathroom->width() / 2);
        QVERIFY(bathroom->titleRect().right() < check->x());
        QVERIFY(bathroom->titleRect().right() > check->x() - 20);
        screenshot(_window.get(), QStringLiteral("todo_page_arabic"));
        _window.reset();
        // Other tests compare English texts, such as "Please enter a category name", so the
        // language has to go back.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }

    // Ticking a sub-task rebinds its card alone; the list never blanks and keeps its place.
    void aTickRebindsOneCard() {
        openPage();
        QVERIFY(waitForList());
        // A QPointer turns null when the list is destroyed, which lets the watcher below notice a
        // list that was thrown away and built anew.
        QPointer<VirtualList> list = _page->todoList();
        QTRY_VERIFY(card(kBathroom));
        TodoCard *bathroom = card(kBathroom);
        // Drops the counts from the page's first layout, so the figures checked at the end belong
        // to the tick alone.
        list->resetStats();
        bool blanked = false;
        QTimer watch;
        // Looks at the page every millisecond while the waits below run the event loop. The flag
        // is only ever set, so a loading view that has come and gone by the end still fails the
        // test. The timer is declared after the variables its handler captures and is destroyed
        // before them.
        connect(&watch, &QTimer::timeout, this, [&] {
            blanked = blanked || !list || _page->findChild<QWidget *>(QStringLiteral("todoLoadingView"));
        });
        watch.start(1);
        QList<QAbstractButton *> subTasks = bathroom->findChildren<QAbstractButton *>(QStringLiteral("todoSubTaskToggle"));
        QCOMPARE(subTasks.size(), 3);
        QAbstractButton *open = nullptr;
        // With one of three done in the seed, two are open and the loop keeps the last of them.
        // The cast relies on the object name being used for CheckCircleButton alone.
        for (QAbstractButton *b : subTasks) {
            if (!static_cast<CheckCircleButton *>(b)->isDone()) open = b;
        }
        // Read before the click, so the query below does not depend on what the rebind does to
        // this button.
        const QString subTaskId = open->property("subTaskId").toString();
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fact(bathroom, TodoCard::FactKind::subTasks), QStringLiteral("2/3"), 10000);
        // The card's 2/3 could come from local state alone; the two queries prove that the tick
        // was stored, and on the very sub-task that was clicked.
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todo_subtasks where todo_id = '%1' and completed")
                              .arg(kBathroom)),
                 QStringLiteral("2"));
        QCOMPARE(_fx->sql(QStringLiteral("select completed from public.todo_subtasks where id = '%1'").arg(subTaskId)),
                 QStringLiteral("t"));
        QVERIFY(!blanked);
        // The same widget as before the tick: the card was given new data in place. The counts
        // agree, with one card bound and none created.
        QCOMPARE(card(kBathroom), bathroom);
        QCOMPARE(list->stats().bound, 1);
        QCOMPARE(list->stats().created, 0);
        // The list heard of the one changed todo: nothing re-indexed, one height measured at most.
        QCOMPARE(list->stats().indexed, 0);
        QVERIFY(list->stats().measured <= 1);
    }

    // A long list's first layout measures only the cards it shows (at most once more when the
    // scroll bar's arrival narrows them); the others are measured as they come into view.
    void firstLayoutMeasuresOnlyTheShownCards() {
        _fx->fillBenchHousehold(400);
        signInFresh();
        openPage();
        QVERIFY(waitForList());
        VirtualList *list = _page->todoList();
        QTRY_VERIFY(list->items().size() >= 300);
        // The scroll bar takes width from the cards and can cause a second measuring. The counts
        // are read only once it is there, so that pass is included.
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        const qsizetype shown = list->rows().size();
        QVERIFY(shown < 60);
        // Each shown card may be measured twice, once without and once with the scroll bar. With
        // 12 cards on show the limit is 24, far below the 300 or more a full measuring would take.
        QVERIFY2(list->stats().measured <= 2 * shown,
                 qPrintable(QStringLiteral("%1 measured, %2 shown").arg(list->stats().measured).arg(shown)));
        list->resetStats();
        // The counts are checked right after the jump with no wait between, so the cards that come
        // into view must be measured during the scroll itself. The cards jumped over stay
        // unmeasured, which keeps the count within the rows now shown plus one.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QVERIFY(list->stats().measured > 0);
        QVERIFY(list->stats().measured <= list->rows().size() + 1);
    }

    // A theme change reaches the shown page and the dialog open on it.
    void themeChangeReachesPageAndDialog() {
        openPage();
        QVERIFY(waitForList());
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("todoAddButton")), Qt::LeftButton);
        // Held in a QPointer because the dialog belongs to the page's code, which may delete it
        // once it is closed.
        QPointer<TodoFormDialog> dialog = waitForTopLevel<TodoFormDialog>(nullptr);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isInitialised());
        const AppColors dark = AppColors::fromPattern(ColorPattern::dark);
        AppTheme::instance().setColors(dark);
        // Compared without waiting: setColors() has to reach widgets that are already on show
        // before it returns.
        QCOMPARE(_page->palette().color(QPalette::Window), dark.background());
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("todoCategoryPanel"))->palette().color(QPalette::Window),
                 dark.secondaryBackground());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("todoFormHeading"))->palette().color(QPalette::WindowText),
                 dark.label());
        // The form's body gets its background from a style sheet, not from its palette, so the
        // check looks for the colour's hex form in the sheet's text.
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("todoFormBody"))
                    ->styleSheet()
                    .contains(UiKit::hex(dark.background())));
        screenshot(_window.get(), QStringLiteral("todo_form_dialog_after_theme_change"));
    }

    // Create through the add button, complete with the card's circle, delete from the dialog.
    void createCompleteAndDelete() {
        openPage();
        QVERIFY(waitForList());
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("todoAddButton")), Qt::LeftButton);
        QPointer<TodoFormDialog> dialog = waitForTopLevel<TodoFormDialog>(nullptr);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isInitialised());
        // The title holds markup on purpose. The card, the message and the stored row must all
        // give it back character for character, so a place that treats it as rich text shows up.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("todoTitleField")), QStringLiteral("Buy <b>milk</b>"));
        auto *subTask = dialog->findChild<QLineEdit *>(QStringLiteral("todoSubTaskInput"));
        QTest::keyClicks(subTask, QStringLiteral("Oat milk"));
        // Return in the sub-task field must leave the form open, because the save button is
        // clicked next.
        QTest::keyClick(subTask, Qt::Key_Return);
        screenshot(_window.get(), QStringLiteral("todo_form_dialog_new"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("todoFormSave")), Qt::LeftButton);
        // A closed dialog may be hidden or already deleted; the QPointer lets the check cover
        // both.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(titlesShown().startsWith(QStringLiteral("Buy <b>milk</b>,")), 10000);
        auto *snack = _window->findChild<SnackBar *>();
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("Created \"Buy <b>milk</b>\""));
        // Green marks success; deleteCompletedEverywhere() expects red for a failure.
        QCOMPARE(snack->background(), AppTheme::colors().green());
        const QString id = _fx->sql(QStringLiteral("select id from public.todos where title = 'Buy <b>milk</b>'"));
        // No assignee was picked in the dialog, so the stored row is the form's own default.
        QCOMPARE(_fx->sql(QStringLiteral("select user_id from public.todo_assignees where todo_id = '%1'").arg(id)), kAlice);

        // Completing hides it while completed todos are not shown.
        QTest::mouseClick(card(id)->findChild<QAbstractButton *>(QStringLiteral("todoToggle")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!card(id), 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select completed from public.todos where id = '%1'").arg(id)), QStringLiteral("t"));
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("todoShowCompletedSwitch")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(card(id), 10000);

        // Delete from the edit dialog; cancelling the question first changes nothing.
        QTest::mouseClick(card(id), Qt::LeftButton, {}, QPoint(200, 20));
        dialog = waitForTopLevel<TodoFormDialog>(nullptr);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isInitialised());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("todoFormDelete")), Qt::LeftButton);
        QPointer<TodoConfirmDialog> confirm = waitForTopLevel<TodoConfirmDialog>(nullptr);
        QVERIFY(confirm);
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!confirm || !confirm->isVisible());
        // Cancelling closes the question alone; the form beneath it stays open for the second try.
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("todoFormDelete")), Qt::LeftButton);
        // The pointer still refers to the cancelled question. Waiting until that one is deleted
        // makes sure the next lookup finds the new question and not the old one.
        QTRY_VERIFY(!confirm);
        confirm = waitForTopLevel<TodoConfirmDialog>(nullptr);
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!card(id), 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.todos where id = '%1'").arg(id)), QStringLiteral("0"));
    }

    // With a category selected and completed todos hidden, the deletion still takes every
    // completed todo of the group; a refused deletion is not reported as done.
    void deleteCompletedEverywhere() {
        // Set before the page is built, so it opens already filtered to this category.
        _container->set(selectedCategoryIdProvider, std::optional<QString>(QStringLiteral("61000000-0000-4000-8000-000000000001")));
        openPage();
        QVERIFY(waitForList());
        // Refusing the sub-tasks alone is enough to make the whole deletion fail, which is what
        // the red message below has to report.
        _fx->sql(QStringLiteral("revoke delete on public.todo_subtasks from authenticated"));
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("todoDeleteCompleted")), Qt::LeftButton);
        QPointer<TodoConfirmDialog> confirm = waitForTopLevel<TodoConfirmDialog>(nullptr);
        QVERIFY(confirm);
        // The message shown now: a bar found earlier may be gone by the next look (bars close by
        // themselves), so each look finds it afresh and never uses one it did not find.
        const auto shownSnack = [this]() -> QPointer<SnackBar> {
            const auto bars = _window->findChildren<SnackBar *>();
            // Walks from the end, where children added later stand, so with several bars visible
            // the newest one is returned.
            for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
                if ((*it)->isVisible()) return *it;
            }
            return nullptr;
        };
        // Gives an empty string while no bar is visible. That matches none of the expected texts,
        // so the waits below simply go on looking.
        const auto snackText = [&] {
            const QPointer<SnackBar> bar = shownSnack();
            return bar ? bar->text() : QString();
        };
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(snackText().startsWith(QStringLiteral("Failed to delete")), 30000);
        QPointer<SnackBar> failed = shownSnack();
        QVERIFY(failed);
        QCOMPARE(failed->background(), AppTheme::colors().red());
        // The right is given back before the second attempt, which is the same click and the same
        // question but now has to succeed.
        _fx->sql(QStringLiteral("grant delete on public.todo_subtasks to authenticated"));

        // The first question must be gone before the button is pressed again, or the lookup could
        // return the old dialog.
        QTRY_VERIFY(!confirm);
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("todoDeleteCompleted")), Qt::LeftButton);
        confirm = waitForTopLevel<TodoConfirmDialog>(nullptr);
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        // The macro runs the query anew at each look, so this waits for the row to vanish from the
        // database and not just from the page.
        QTRY_COMPARE_WITH_TIMEOUT(_fx->sql(QStringLiteral("select count(*) from public.todos where id = '%1'").arg(kLibraryBooks)),
                                  QStringLiteral("0"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("Completed todos deleted"), 30000);
        QPointer<SnackBar> done = shownSnack();
        QVERIFY(done);
        QCOMPARE(done->background(), AppTheme::colors().green());
    }

    // A todo row of the wrong shape is left out (and logged): the page shows the rest, here none,
    // never its error view; the panel stays.
    void wrongRowsAreLeftOut() {
        _fx->sql(QStringLiteral(
            "alter function public.fetch_todo_by_date_v3(uuid) rename to fetch_todo_by_date_v3_kept;"
            "create function public.fetch_todo_by_date_v3(_group_id uuid) returns setof json language sql as "
            "$$ select json_build_object('todo', json_build_object('id', 1, 'title', 'x')) $$;"
            "grant execute on function public.fetch_todo_by_date_v3(uuid) to authenticated;"));
        openPage();
        // The result is stored and checked only after the real function is back. A QVERIFY here
        // would return on failure and leave the replacement in place for the tests that follow.
        const bool shown = QTest::qWaitFor([&] { return _page->findChild<QWidget *>(QStringLiteral("todoEmptyView")); },
                                           10000);
        _fx->sql(QStringLiteral("drop function public.fetch_todo_by_date_v3(uuid);"
                                "alter function public.fetch_todo_by_date_v3_kept(uuid) rename to fetch_todo_by_date_v3;"));
        QVERIFY(shown);
        QVERIFY(!_page->findChild<QWidget *>(QStringLiteral("todoErrorView")));
        QVERIFY(_page->findChild<QWidget *>(QStringLiteral("todoCategoryItemAll")));
    }

    // The current choice is marked once at most; a choice calls one callback, closing calls none.
    void pickersMarkTheCurrentChoice() {
        QWidget parent;
        parent.resize(900, 700);
        parent.show();
        // Collects the object names of all widgets whose "selected" property is true. A widget
        // without that property yields false, so plain labels and buttons do not appear.
        const auto selectedEntries = [](QDialog *d) {
            QStringList names;
            for (QWidget *w : d->findChildren<QWidget *>()) {
                if (w->property("selected").toBool()) names.append(w->objectName());
            }
            return names;
        };
        // The outer optional tells whether the callback ran at all, the inner one which category
        // it was given. "No category" can thus be told apart from "nothing picked yet".
        std::optional<std::optional<QString>> picked;
        // No category: the first entry; a deleted category: nothing.
        auto *none = new CategoryPickerDialog(*_container, [&](std::optional<QString> id) { picked = id; },
                                              std::nullopt, &parent);
        QTRY_VERIFY(none->findChild<QWidget *>(QStringLiteral("categoryPickerNone")));
        QCOMPARE(selectedEntries(none), QStringList{QStringLiteral("categoryPickerNone")});
        auto *gone = new CategoryPickerDialog(*_container, [&](std::optional<QString> id) { picked = id; },
                                              QStringLiteral("61000000-0000-4000-8000-0000000000ff"), &parent);
        // Waits for the entries to be there first; the check for no marked entry would also pass
        // on a dialog that has not been filled.
        QTRY_VERIFY(gone->findChild<QWidget *>(QStringLiteral("categoryPickerNone")));
        QVERIFY(selectedEntries(gone).isEmpty());
        gone->open();
        QTest::mouseClick(gone->findChild<QPushButton *>(QStringLiteral("todoPickerClose")), Qt::LeftButton);
        // Both dialogs write to the same variable, so it must still be unset here for the next
        // check to prove anything.
        QVERIFY(!picked.has_value());
        none->open();
        QTest::mouseClick(none->findChild<QWidget *>(QStringLiteral("categoryPickerEntry_") + kSchool), Qt::LeftButton);
        QTRY_VERIFY(picked.has_value());
        QCOMPARE(*picked, std::optional<QString>(kSchool));
        QVERIFY(!none->isVisible());

        // Everyone set: no member is marked although the member id matches.
        bool everyone = false;
        QString member;
        // Opened with everyone set and kAlice as the member: the everyone flag wins, and only one
        // entry is marked.
        auto *members = new MemberPickerDialog(*_container, true, [&](bool v) { everyone = v; },
                                               [&](QString id) { member = id; }, kAlice, &parent);
        QTRY_VERIFY(members->findChild<QWidget *>(QStringLiteral("memberPickerEntry_") + kHana));
        QCOMPARE(selectedEntries(members), QStringList{QStringLiteral("memberPickerEveryone")});
        QCOMPARE(members->findChild<QWidget *>(QStringLiteral("memberPickerEntry_") + kHana)
                     ->findChild<QLabel *>(QStringLiteral("todoPickerName"))->text(),
                 QStringLiteral("Hana"));
        members->open();
        QTest::mouseClick(members->findChild<QWidget *>(QStringLiteral("memberPickerEntry_") + kBob), Qt::LeftButton);
        QTRY_COMPARE(member, kBob);
        // Picking a member calls the member callback alone. The dialog was opened with everyone
        // set, yet it does not report that flag as changed.
        QVERIFY(!everyone);
    }

    // From the empty view to a one-entry list; names stored trimmed; a rename starts with the name;
    // a refused write closes the name dialog without a word; a deleted category leaves its todos
    // uncategorised.
    void categoryManager() {
        // Removes the group's seeded data so that the manager starts with its empty view.
        _fx->clearSatoTodos();
        QWidget parent;
        parent.resize(900, 700);
        parent.show();
        auto *manager = new CategoryManageDialog(*_container, &parent);
        manager->open();
        QTRY_VERIFY(manager->findChild<QWidget *>(QStringLiteral("categoryEmpty")));
        QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("categoryEmptyAdd")), Qt::LeftButton);
        QPointer<CategoryEditDialog> edit = waitForTopLevel<CategoryEditDialog>(nullptr);
        QVERIFY(edit);
        // Saving without a name must keep the dialog open and show the error in it; the name is
        // then typed into the same dialog.
        QTest::mouseClick(edit->findChild<QPushButton *>(QStringLiteral("categoryEditSave")), Qt::LeftButton);
        QTRY_COMPARE(edit->findChild<QLabel *>(QStringLiteral("categoryNameError"))->text(),
                     QStringLiteral("Please enter a category name"));
        // The spaces around the name are there to be trimmed: the query below expects exactly
        // "Garage".
        QTest::keyClicks(edit->findChild<QLineEdit *>(QStringLiteral("categoryNameField")), QStringLiteral("  Garage  "));
        QTest::mouseClick(edit->findChild<QPushButton *>(QStringLiteral("categoryEditSave")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!edit, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(manager->findChild<QWidget *>(QStringLiteral("categoryList")), 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select name from public.todo_categories where group_id = '%1'").arg(kSatoFamily)),
                 QStringLiteral("Garage"));

        // Rename refused by the backend: the dialog closes as after a save and nothing is said; the
        // reloaded list holds the stored name.
        _fx->sql(QStringLiteral("revoke update on public.todo_categories from authenticated"));
        QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("categoryEdit")), Qt::LeftButton);
        edit = waitForTopLevel<CategoryEditDialog>(nullptr);
        QVERIFY(edit);
        auto *field = edit->findChild<QLineEdit *>(QStringLiteral("categoryNameField"));
        QCOMPARE(field->text(), QStringLiteral("Garage"));
        // Puts the cursor at the end with nothing selected, so the typed text is appended and the
        // field reads "Garage 2" whatever was selected when the dialog opened.
        field->end(false);
        QTest::keyClicks(field, QStringLiteral(" 2"));
        QTest::mouseClick(edit->findChild<QPushButton *>(QStringLiteral("categoryEditSave")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!edit, 10000);
        // The refusal shows only in the provider's state. Waiting for it first proves that the
        // write was tried and failed before the list and the stored name are looked at.
        QTRY_VERIFY_WITH_TIMEOUT(_container->read(categoryNotifierProvider).hasError(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(manager->findChild<QWidget *>(QStringLiteral("categoryList")), 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select name from public.todo_categories where group_id = '%1'").arg(kSatoFamily)),
                 QStringLiteral("Garage"));
        QVERIFY(!parent.findChild<SnackBar *>());
        _fx->sql(QStringLiteral("grant update on public.todo_categories to authenticated"));

        // Delete: cancel first, then confirm; the todo in it stays, uncategorised.
        const QString category = _fx->sql(QStringLiteral("select id from public.todo_categories where group_id = '%1'")
                                              .arg(kSatoFamily));
        _fx->sql(QStringLiteral("insert into public.todos (id, title, group_id, category_id) values "
                                "(gen_random_uuid(), 'In garage', '%1', '%2')")
                     .arg(kSatoFamily, category));
        QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("categoryDelete")), Qt::LeftButton);
        QPointer<TodoConfirmDialog> confirm = waitForTopLevel<TodoConfirmDialog>(nullptr);
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel *>(QStringLiteral("todoConfirmMessage"))->text(),
                 QStringLiteral("Delete \"Garage\"?"));
        QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        // Waits for the cancelled question to be deleted, so that the next lookup cannot return
        // it.
        QTRY_VERIFY(!confirm);
        QVERIFY(manager->findChild<QWidget *>(QStringLiteral("categoryList")));
        QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("categoryDelete")), Qt::LeftButton);
        confirm = waitForTopLevel<TodoConfirmDialog>(nullptr);
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        // The only category is gone, so the manager falls back to the view it started with.
        QTRY_VERIFY_WITH_TIMEOUT(manager->findChild<QWidget *>(QStringLiteral("categoryEmpty")), 10000);
        QCOMPARE(_fx->sql(QStringLiteral("select coalesce(category_id::text, 'none') from public.todos where title = 'In garage'")),
                 QStringLiteral("none"));
    }

    void cleanupTestCase() {
        // Also runs after a skipped initTestCase(), when the fixture or its backend may not exist.
        // Otherwise it leaves the database as seeded.
        if (_fx && _fx->backend) _fx->restoreSeed();
    }
};

// The tests build real widgets, so they need the full application object that QTEST_MAIN creates.
QTEST_MAIN(TodoPageTest)
#include "todo_page_test.moc"
