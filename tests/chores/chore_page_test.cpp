// The chore page against the stand-in, driven headless: today's list and the overdue section; a
// chore completed by two members through the dialog, the split credited as previewed, and undone;
// a completion the backend refuses; the category manager's points field; the duty tab's week steps
// and views; the dashboard's period steps; screenshots of every tab and dialog, light, dark and
// right to left.

#include "common/page_test_fixture.h"
#include "common/screenshot.h"
#include "common/screenshot_variants.h"
#include "common/test_helpers.h"
#include "chores/chore_backend_fixture.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "state/chore/chore_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/error_view.h"
#include "ui/page/desktop_chore_page.h"
#include "ui/widget/chore/chore_add_selection_dialog.h"
#include "ui/widget/chore/chore_reward_tab.h"
#include "ui/widget/chore/chore_card.h"
#include "ui/widget/chore/chore_category_manage_dialog.h"
#include "ui/widget/chore/chore_completion_dialog.h"
#include "ui/widget/chore/chore_dashboard_tab.h"
#include "ui/widget/chore/chore_duty_tab.h"
#include "ui/widget/chore/chore_task_tab.h"
#include "widgets/snack_bar.h"
#include "widgets/virtual_list.h"
#include "ui/components/empty_view.h"
#include "ui/components/ui_kit.h"
#include "foundation/core/app_clock.h"
#include "widgets/transition_set.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

using kivelo::test::screenshot;

using namespace kivelo;
using namespace kivelo::test;

namespace {


// The page builds its dialogs after events and backend answers have run, so each lookup gets the
// same 15 second limit. Callers check the returned pointer with QVERIFY before they use it.
template<typename T>
T *waitForVisible(const char *objectName = nullptr) {
    return visibleDialog<T>(15000, objectName);
}

// Collects the texts of the visible snack bars. It walks all widgets of the application, so a bar
// is found whatever its parent is. The order is that of allWidgets(), not the order in which the
// bars appeared.
QStringList snackTexts() {
    QStringList texts;
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *bar = qobject_cast<SnackBar *>(w); bar && bar->isVisible()) texts.append(bar->text());
    }
    return texts;
}

// The rows of day `day` (0 Monday) in the duty tab's by-date list: its chores, or its "none" row.
QStringList dayRows(const QStringList &rows, int day) {
    // With rows strip, day0, none0, day1, a, b, day2 and day 1, `from` is 3, `to` stops at 6, and
    // mid(4, 2) gives a and b. A missing heading gives an empty list, which also fails a
    // comparison with the "none" row.
    const qsizetype from = rows.indexOf(QStringLiteral("day%1").arg(day));
    if (from < 0) return {};
    // The last day has no heading after it, so the scan also ends at the end of the list.
    qsizetype to = from + 1;
    while (to < rows.size() && !rows[to].startsWith(QStringLiteral("day"))) ++to;
    return rows.mid(from + 1, to - from - 1);
}

// Shown and enabled: the member can use it.
bool usable(QWidget *root, const QString &name) {
    // Returns a bool instead of asserting, so that the caller's QVERIFY ends the test itself. The
    // warning names the widget, because a QVERIFY inside a loop reports the same expression for
    // every name.
    auto *widget = root->findChild<QWidget *>(name);
    if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) {
        qWarning().noquote() << name << "is not usable";
        return false;
    }
    return true;
}

// Looks at every widget of that name, since a hidden one may come before the visible one.
// isVisible() is false under a hidden parent, so a widget on a tab that is not current does not
// count as shown.
bool shown(QWidget *root, const QString &name) {
    for (QWidget *widget : root->findChildren<QWidget *>(name)) {
        if (widget->isVisible()) return true;
    }
    return false;
}

// Texts of the labels below `root` with that name, hidden ones included. Callers that need a
// visible label must check that themselves.
QStringList labelsNamed(QWidget *root, const QString &name) {
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>(name)) texts.append(label->text());
    return texts;
}

} // namespace

// QObject has to be the first base for moc. The test bodies use the fixture's _page, _window,
// _container and _fx. Each test calls openPage() itself instead of leaving it to init(), so it can
// first change rows or make the backend fail and have the first read see that.
class ChorePageTest : public QObject, PageTestFixture<ChoreBackendFixture, DesktopChorePage> {
    Q_OBJECT

    void openPage() { buildPage(QSize(1100, 760)); }

    // Asks the current page each time and stores nothing, because a test may build more than one
    // page.
    ChoreTaskTab *tasks() { return _page->taskTab(); }

    // The list can be null before the first answer, so that is tested first on every poll. A true
    // result means at least one row exists, not that all of them have arrived; tests therefore go
    // on polling for the row ids or the card they need.
    bool waitForList() {
        return QTest::qWaitFor([&] { return tasks()->choreList() && !tasks()->choreList()->rows().isEmpty(); }, 15000);
    }

    // Reads from the database through the fixture, past the client, so a comparison shows what was
    // stored and not what the page believes.
    QString value(const QString &query) { return _fx->value(query); }

private slots:
    void initTestCase() {
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
    }

    // Runs before every test function and every data row. The seed is restored before signing in,
    // so nothing the client reads can come from the previous test. This is why tests may complete,
    // skip or delete the seeded chores without putting them back.
    void init() {
        _fx->restoreChoreSeed();
        signInFresh();
    }

    // Qt Test also calls this after a failed test, so a page left open by an early return is still
    // taken down.
    void cleanup() { tearDownPage(); }

    // Today's chores open first by time, the done one last; the overdue one behind its header.
    void showsTodayAndOverdue() {
        openPage();
        QVERIFY(waitForList());
        QTRY_COMPARE(tasks()->rowIds(), (QStringList{QStringLiteral("heading"), chores::kBathroomToday,
                                                     chores::kGroceriesToday, chores::kRubbishToday,
                                                     QStringLiteral("overdue")}));
        // One of today's three chores is done. The overdue chore is not part of the 3.
        QCOMPARE(tasks()->progressText(), QStringLiteral("1 / 3"));
        // Less than the 15 points of the bathroom chore alone, which is still open: open chores do
        // not add to this sum.
        QCOMPARE(tasks()->pointsText(), QStringLiteral("5 pt"));
        ChoreCard *rubbish = tasks()->card(chores::kRubbishToday);
        QVERIFY(rubbish->checkMark()->isDone());
        // A done chore can only be deleted; skipping is offered while it is still open, as the
        // next check shows.
        QCOMPARE(rubbish->menuEntries(), QStringList{QStringLiteral("delete")});
        QCOMPARE(tasks()->card(chores::kBathroomToday)->menuEntries(),
                 (QStringList{QStringLiteral("skip"), QStringLiteral("delete")}));
        QCOMPARE(tasks()->card(chores::kBathroomToday)->pointsText(), QStringLiteral("15pt"));
        QVERIFY(tasks()->card(chores::kBathroomToday)->hasStripe());

        // The overdue row ids are absent until this header is clicked, so the exact list compared
        // above also proves that the section starts closed.
        auto *header = tasks()->choreList()->rowFor(QStringLiteral("overdue"))->findChild<QWidget *>(
            QStringLiteral("choreOverdueHeader"));
        QTest::mouseClick(header, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(tasks()->rowIds().contains(chores::kWindowsOverdue), 15000);
        QCOMPARE(tasks()->rowIds().last(), chores::kWindowsOverdue);

        // The add button is the page's to answer.
        QSignalSpy added(_page, &DesktopChorePage::addRequested);
        // Clicked before openAddDialogOnRequest(), so this click is seen through the signal alone.
        // The same button is clicked again after the wiring to see the dialog.
        QTest::mouseClick(tasks()->addButton(), Qt::LeftButton);
        QCOMPARE(added.count(), 1);
        // Wired as in the running client, it opens the choice of what to add.
        _page->openAddDialogOnRequest();
        QTest::mouseClick(tasks()->addButton(), Qt::LeftButton);
        QVERIFY(waitForVisible<ChoreAddSelectionDialog>());
        // Closes the dialog again, so it does not stay over the page while the tab is changed.
        waitForVisible<ChoreAddSelectionDialog>()->reject();
        // The fourth tab is the reward tab.
        _page->setCurrentTab(DesktopChorePage::reward);
        // qobject_cast gives null for another type, so this checks which widget the tab holds and
        // not merely that there is one.
        QVERIFY(qobject_cast<ChoreRewardTab *>(_page->tabWidget(DesktopChorePage::reward)));
    }

    // A reload after a chore was completed elsewhere updates the list in place: the chore moves
    // behind the open ones, its row alone is rebound, and every row still shows its own chore.
    void reloadMovesCompletedChoreInPlace() {
        openPage();
        QVERIFY(waitForList());
        QTRY_COMPARE(tasks()->rowIds(), (QStringList{QStringLiteral("heading"), chores::kBathroomToday,
                                                     chores::kGroceriesToday, chores::kRubbishToday,
                                                     QStringLiteral("overdue")}));
        // The list and the groceries row are remembered by pointer: the same pointers after the
        // reload prove an update in place, which equal ids alone would not. The counters are reset
        // here so that they cover the reload only.
        VirtualList *list = tasks()->choreList();
        QWidget *groceriesRow = list->rowFor(chores::kGroceriesToday);
        list->resetStats();
        // Written straight to the database, so the client's state knows nothing of it. The two
        // providers are invalidated by hand afterwards to make them read again.
        _fx->sql(QStringLiteral("update public.chores set status = 'done', completed_at = now(), completed_by = '%1' "
                                "where id = '%2'")
                     .arg(kAlice, chores::kBathroomToday));
        _container->invalidate(todayChoresProvider);
        _container->invalidate(pendingChoresProvider);
        // The progress text is the sign that the reload has arrived. The checks after it do not
        // wait, so this poll has to stay in front of them.
        QTRY_COMPARE_WITH_TIMEOUT(tasks()->progressText(), QStringLiteral("2 / 3"), 15000);

        QCOMPARE(tasks()->choreList(), list);
        const QStringList ids = tasks()->rowIds();
        QCOMPARE(ids.size(), 5);
        QCOMPARE(ids.mid(0, 2), (QStringList{QStringLiteral("heading"), chores::kGroceriesToday}));
        // Positions 2 and 3 hold the two done chores. They are compared as a set, because this
        // test makes no claim about their order among themselves.
        QCOMPARE(QSet<QString>(ids.begin() + 2, ids.begin() + 4),
                 (QSet<QString>{chores::kBathroomToday, chores::kRubbishToday}));
        QCOMPARE(ids.last(), QStringLiteral("overdue"));
        // mid(1, 3) takes the three chore rows and leaves out the heading at 0 and the overdue
        // header at 4. Each card is asked for its own chore, which would expose a row that moved
        // but kept another chore's data.
        for (const QString &id : ids.mid(1, 3)) {
            ChoreCard *card = tasks()->card(id);
            QVERIFY2(card && card->chore() && card->chore()->id() == id, qPrintable(id));
            // Of the three, only the groceries are still open.
            QCOMPARE(card->checkMark()->isDone(), id != chores::kGroceriesToday);
        }
        QCOMPARE(list->rowFor(chores::kGroceriesToday), groceriesRow);
        // One binding: the bathroom row. A count of 3 here would mean that the unchanged rows were
        // filled again too.
        QCOMPARE(list->stats().bound, 1);
    }

    // Alice and Bob clean the bathroom together: each is credited the 7 points the dialog showed;
    // undoing takes both credits back.
    void completeWithTwoMembersAndUndo() {
        openPage();
        QVERIFY(waitForList());
        QTRY_VERIFY_WITH_TIMEOUT(tasks()->card(chores::kBathroomToday), 15000);
        QTest::mouseClick(tasks()->card(chores::kBathroomToday), Qt::LeftButton, {}, QPoint(300, 20));
        auto *dialog = waitForVisible<ChoreCompletionDialog>();
        QVERIFY(dialog);
        // The dialog can be visible before its member tiles exist, so the tile is polled for
        // before the selection is read.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->memberTile(kBob), 15000);
        // The starting state is Alice alone, not collaborative: she would get the full 15 points,
        // and with nothing to divide the formula is empty.
        QCOMPARE(dialog->selection().memberIds, QStringList{kAlice});
        QVERIFY(!dialog->selection().collaborative);
        QCOMPARE(dialog->pointsText(), QStringLiteral("15 pt"));
        QCOMPARE(dialog->formulaText(), QString());

        dialog->collaborativeBox()->click();
        // A tile changes its look over 150 ms.
        QCOMPARE(dialog->tileTransition()->duration(), 150);
        QCOMPARE(dialog->tileTransition()->curve().type(), QEasingCurve::Linear);
        // Read before the click, so the change to 1.0 below is known to come from selecting Bob.
        QCOMPARE(dialog->tileTransition()->value(kBob), 0.0);
        QTest::mouseClick(dialog->memberTile(kBob), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->selection().memberIds, (QStringList{kAlice, kBob}), 15000);
        // Both outcomes are valid: the poll above runs the event loop, and on a slow machine the
        // 150 ms may already be over. The next line then waits for the end value.
        QVERIFY(dialog->tileTransition()->isRunning(kBob) || dialog->tileTransition()->value(kBob) == 1.0);
        QTRY_COMPARE(dialog->tileTransition()->value(kBob), 1.0);
        // The split is a whole-number division: 15 / 2 = 7 each. The odd point is dropped, so 14
        // points are credited in all.
        QCOMPARE(dialog->pointsText(), QStringLiteral("7 pt"));
        QCOMPARE(dialog->formulaText(), QStringLiteral("15 pt ÷ 2 people = 7 pt/person"));
        QVERIFY(dialog->memberTile(kBob)->property("selected").toBool());
        screenshot(_window.get(), QStringLiteral("chore_completion_dialog"));

        // The dialog may be deleted once it closes, and a plain pointer would then dangle. A null
        // guard and a hidden dialog both count as closed.
        QPointer<ChoreCompletionDialog> guard(dialog);
        QTest::mouseClick(dialog->completeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 15000);
        QCOMPARE(value(QStringLiteral("select status from public.chores where id = '%1'").arg(chores::kBathroomToday)),
                 QStringLiteral("done"));
        // All credits are joined into one string, so a third credit or a wrong amount fails the
        // same comparison. The order by makes the result stable; Alice's id is expected to sort
        // before Bob's.
        QCOMPARE(value(QStringLiteral("select string_agg(completed_by || ':' || points, ',' order by completed_by) from "
                                      "public.chore_completion_logs where chore_id = '%1'")
                           .arg(chores::kBathroomToday)),
                 QStringLiteral("%1:7,%2:7").arg(kAlice, kBob));
        QVERIFY(snackTexts().contains(QStringLiteral("Chore completed")));
        QTRY_COMPARE_WITH_TIMEOUT(tasks()->progressText(), QStringLiteral("2 / 3"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(tasks()->card(chores::kBathroomToday) && tasks()->card(chores::kBathroomToday)->checkMark()->isDone(), 15000);

        // Undo: the check mark of the done chore asks first; cancelling changes nothing.
        tasks()->card(chores::kBathroomToday)->checkMark()->click();
        auto *confirm = waitForVisible<ConfirmDialog>();
        QVERIFY(confirm);
        confirm->cancelButton()->click();
        QTest::qWait(200); // nothing may follow the cancel: no write within this time
        QCOMPARE(value(QStringLiteral("select status from public.chores where id = '%1'").arg(chores::kBathroomToday)),
                 QStringLiteral("done"));
        // The cancelled question is finished, so the mark is clicked again and `confirm` is set to
        // the new dialog before its button is used.
        tasks()->card(chores::kBathroomToday)->checkMark()->click();
        confirm = waitForVisible<ConfirmDialog>();
        QVERIFY(confirm);
        // Reset just before confirming, so the completion and the cancelled question do not count
        // towards the numbers checked below.
        VirtualList *list = tasks()->choreList();
        list->resetStats();
        confirm->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            value(QStringLiteral("select status from public.chores where id = '%1'").arg(chores::kBathroomToday)),
            QStringLiteral("pending"), 15000);
        // Read once, without waiting: by the time the status is pending again, both members'
        // credits must already be gone.
        QCOMPARE(value(QStringLiteral("select count(*) from public.chore_completion_logs where chore_id = '%1'")
                           .arg(chores::kBathroomToday)),
                 QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(tasks()->progressText(), QStringLiteral("1 / 3"), 15000);
        // The reloaded list kept the others' rows: the undone chore's row alone moved among the
        // open ones, re-keyed and measured, and nothing was built.
        QTRY_VERIFY(tasks()->card(chores::kBathroomToday) && !tasks()->card(chores::kBathroomToday)->checkMark()->isDone());
        QCOMPARE(tasks()->choreList(), list);
        QVERIFY2(list->stats().indexed <= 1, qPrintable(QString::number(list->stats().indexed)));
        QVERIFY2(list->stats().measured <= 1, qPrintable(QString::number(list->stats().measured)));
        QCOMPARE(list->stats().created, 0);
    }

    // A completion the backend refuses (the chore was skipped meanwhile) shows the reason, keeps the
    // dialog open with its selection and credits nobody.
    void refusedCompletionCreditsNothing() {
        openPage();
        QVERIFY(waitForList());
        QTRY_VERIFY_WITH_TIMEOUT(tasks()->card(chores::kGroceriesToday), 15000);
        // Opens the dialog through the tab's own method, without a click on the card; the click
        // path is covered by the completion test with two members.
        tasks()->open(*tasks()->card(chores::kGroceriesToday)->chore());
        auto *dialog = waitForVisible<ChoreCompletionDialog>();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->completeButton(), 15000);
        // Assigned to everyone: all three members shown in chores, sharing the 10 points.
        QCOMPARE(dialog->selection().memberIds.size(), 3);
        QVERIFY(dialog->selection().collaborative);
        // 10 / 3 = 3 each, and the remaining point is dropped.
        QCOMPARE(dialog->pointsText(), QStringLiteral("3 pt"));
        // Done only after the dialog is open, so the dialog still holds the chore as pending and
        // sends a completion that the backend has to refuse.
        _fx->sql(QStringLiteral("update public.chores set status = 'skipped' where id = '%1'").arg(chores::kGroceriesToday));
        QTest::mouseClick(dialog->completeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!snackTexts().isEmpty(), 15000);
        QVERIFY2(snackTexts().first().startsWith(QStringLiteral("Error: ")), qPrintable(snackTexts().first()));
        QVERIFY(dialog->isVisible());
        // The error can appear before the button is enabled again, so this is polled. An enabled
        // button lets the member try once more with the selection kept.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->completeButton()->isEnabled(), 15000);
        QCOMPARE(dialog->selection().memberIds.size(), 3);
        QCOMPARE(value(QStringLiteral("select count(*) from public.chore_completion_logs where chore_id = '%1'")
                           .arg(chores::kGroceriesToday)),
                 QStringLiteral("0"));
    }

    // A completion stored whose answer was lost, and whose check after it failed too: the dialog
    // says so and stays open; Complete again finds the first completion and closes, one credit.
    void completionClickedAgainAfterLostAnswer() {
        openPage();
        QVERIFY(waitForList());
        QTRY_VERIFY_WITH_TIMEOUT(tasks()->card(chores::kBathroomToday), 15000);
        tasks()->open(*tasks()->card(chores::kBathroomToday)->chore());
        QPointer<ChoreCompletionDialog> dialog = waitForVisible<ChoreCompletionDialog>();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->completeButton(), 15000);
        // The request that completes a chore depends on the backend profile: an insert into the
        // log table when hosted, otherwise a call of the complete_chore function. The hold below
        // must name the right one, or it would not catch the write.
        const bool hosted = qEnvironmentVariable("KIVELO_BACKEND_PROFILE") == QStringLiteral("hosted");
        const QString write = hosted ? QStringLiteral("/rest/v1/chore_completion_logs") : QStringLiteral("/rest/v1/rpc/complete_chore");
        // Set before the click, since a write sent earlier would pass through with its answer.
        _fx->holdWrite(write, QStringLiteral("POST"));
        QTest::mouseClick(dialog->completeButton(), Qt::LeftButton);
        QVERIFY(_fx->loseHeldAnswer(write, QStringLiteral("POST"), true));
        QTRY_VERIFY_WITH_TIMEOUT(!snackTexts().isEmpty(), 15000);
        QVERIFY2(snackTexts().first().startsWith(QStringLiteral("Error: ")), qPrintable(snackTexts().first()));
        // Ends the faults before the second click, so that this attempt can reach the backend and
        // find the stored completion.
        _fx->clearFaults();
        // The pointer is tested first, because a dialog that closed wrongly may already be
        // deleted.
        QVERIFY(dialog && dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->completeButton()->isEnabled(), 15000);
        QTest::mouseClick(dialog->completeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 15000);
        // Uses contains() and not first(), since the bar with the earlier error may still be
        // visible.
        QTRY_VERIFY_WITH_TIMEOUT(snackTexts().contains(QStringLiteral("Chore completed")), 15000);
        // Status and credits come back as one string. A second credit would make it "done", then
        // Alice's 15 twice with a comma between, and fail the comparison.
        QCOMPARE(value(QStringLiteral("select status || ' ' || (select string_agg(completed_by || ':' || points, ',') "
                                      "from public.chore_completion_logs where chore_id = c.id) from public.chores c "
                                      "where id = '%1'").arg(chores::kBathroomToday)),
                 QStringLiteral("done %1:15").arg(kAlice));
    }

    // Points that are not a whole number are stored as 10; a blank name saves nothing.
    void categoryPoints() {
        openPage();
        QVERIFY(waitForList());
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("choreManageCategories")), Qt::LeftButton);
        auto *manager = waitForVisible<ChoreCategoryManageDialog>();
        QVERIFY(manager);
        // The count is the base for the check at the end: after one category is saved, 10 rows are
        // expected.
        QTRY_COMPARE_WITH_TIMEOUT(manager->rows().size(), 9, 15000);
        QVERIFY(manager->rows().first()->findChild<QWidget *>(QStringLiteral("choreCategoryPresetBadge")));
        screenshot(_window.get(), QStringLiteral("chore_category_manager"));
        manager->showCreateDialog();
        auto *edit = waitForVisible<ChoreCategoryEditDialog>();
        QVERIFY(edit);
        QCOMPARE(edit->selectedColor(), QStringLiteral("#607D8B"));
        QCOMPARE(edit->pointsField()->text(), QStringLiteral("10"));
        // Only spaces, which counts as blank. The save leaves the dialog open and the same dialog
        // is then used for the valid name.
        edit->nameField()->setText(QStringLiteral("   "));
        edit->saveButton()->click();
        QTest::qWait(200); // nothing may follow: the dialog is not closed within this time
        QVERIFY(edit->isVisible());

        // The spaces around the name are there on purpose: the query below looks for exactly
        // 'Garden', so it finds the row only if the name was trimmed before it was stored.
        edit->nameField()->setText(QStringLiteral("  Garden  "));
        edit->pointsField()->setText(QStringLiteral("abc"));
        edit->selectColor(QStringLiteral("#4CAF50"));
        screenshot(_window.get(), QStringLiteral("chore_category_edit"));
        QPointer<ChoreCategoryEditDialog> guard(edit);
        edit->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 15000);
        // Points and colour are joined into one value: "abc" was stored as 10, next to the colour
        // chosen above.
        QCOMPARE(value(QStringLiteral("select default_points || ' ' || color from public.chore_categories where "
                                      "group_id = '%1' and name = 'Garden'")
                           .arg(kSatoFamily)),
                 QStringLiteral("10 #4CAF50"));
        QTRY_COMPARE_WITH_TIMEOUT(manager->rows().size(), 10, 15000);
        // A negative whole number is still a whole number and is kept as -5, while 2.5 is not one
        // and becomes 10.
        QCOMPARE(ChoreCategoryEditDialog::pointsFor(QStringLiteral("-5")), -5);
        QCOMPARE(ChoreCategoryEditDialog::pointsFor(QStringLiteral("2.5")), 10);
    }

    // The week steps (no step past four weeks ahead), the label's reset, and the three views.
    void dutyTab() {
        openPage();
        _page->setCurrentTab(DesktopChorePage::duty);
        auto *duty = static_cast<ChoreDutyTab *>(_page->tabWidget(DesktopChorePage::duty));
        QVERIFY(duty);
        // The list is missing until the week's chores are loaded, so its row ids may only be read
        // after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(duty->dateList(), 15000);
        QStringList rows = duty->dateRowIds();
        QCOMPARE(rows.first(), QStringLiteral("strip"));
        // Qt counts weekdays from 1 for Monday to 7 for Sunday, the row ids from 0. A Wednesday is
        // 3 and so belongs to "day2".
        const int todayIndex = AppClock::today().dayOfWeek() - 1;
        const QStringList todays = dayRows(rows, todayIndex);
        QVERIFY(todays.contains(chores::kBathroomToday));
        // Skipped chores are not listed.
        QVERIFY(!rows.contains(chores::kWaterSkipped));
        // Today's heading, once scrolled into view, carries the badge and the day's count; the
        // strip marks today's cell only.
        duty->dateList()->ensureVisible(QStringLiteral("day%1").arg(todayIndex));
        QCoreApplication::processEvents();
        QWidget *todayRow = duty->dateList()->rowFor(QStringLiteral("day%1").arg(todayIndex));
        QVERIFY(todayRow);
        QVERIFY(todayRow->findChild<QWidget *>(QStringLiteral("dutyDayHeading"))->property("today").toBool());
        // isVisibleTo() asks whether the badge would show if the row did. The answer therefore
        // does not depend on where the row is in the scrolled list.
        QVERIFY(todayRow->findChild<QLabel *>(QStringLiteral("dutyTodayBadge"))->isVisibleTo(todayRow));
        // The number is taken from the row ids read above, so with three chores today the label
        // must be "3件". Today has at least the bathroom chore, so a "none" row cannot be counted
        // here by mistake.
        QCOMPARE(labelsNamed(todayRow, QStringLiteral("dutyDayCount")).first(),
                 QString::number(todays.size()) + QStringLiteral("件"));
        for (QWidget *row : duty->dateList()->rows()) {
            auto *heading = row->findChild<QWidget *>(QStringLiteral("dutyDayHeading"));
            // Rows without a heading, rows whose heading is hidden, and today's own heading are
            // passed over; all other headings must not show the badge.
            if (!heading || !heading->isVisibleTo(row) || heading->property("day").toInt() == todayIndex) continue;
            QVERIFY(!heading->findChild<QLabel *>(QStringLiteral("dutyTodayBadge"))->isVisibleTo(row));
        }
        duty->dateList()->ensureVisible(QStringLiteral("strip"));
        QCoreApplication::processEvents();
        QWidget *strip = duty->dateList()->rowFor(QStringLiteral("strip"));
        QVERIFY(strip);
        const QList<QWidget *> cells = strip->findChildren<QWidget *>(QStringLiteral("dutyWeekCell"));
        QCOMPARE(cells.size(), 7);
        // The cells run from Monday to Sunday, so the cell index can be compared with todayIndex
        // directly.
        for (int i = 0; i < 7; ++i) QCOMPARE(cells[i]->property("today").toBool(), i == todayIndex);
        screenshot(_window.get(), QStringLiteral("chore_duty_by_date"));

        QCOMPARE(duty->relativeWeekText(), QStringLiteral("This Week"));
        // In the current week there is nothing to return to: the hint is empty, and the click on
        // the label below leaves the offset at 0.
        QCOMPARE(duty->resetText(), QString());
        QTest::mouseClick(duty->weekLabel(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(duty->weekOffset(), 0);
        // Four steps reach the limit exactly, and the button is disabled on arrival there, not
        // only after a further click.
        for (int i = 0; i < 4; ++i) duty->nextButton()->click();
        QCOMPARE(duty->weekOffset(), 4);
        QVERIFY(!duty->nextButton()->isEnabled());
        QCOMPARE(duty->relativeWeekText(), QStringLiteral("4 weeks later"));
        QCOMPARE(duty->resetText(), QStringLiteral("Click to return to this week"));
        QTRY_VERIFY_WITH_TIMEOUT(duty->dateList(), 15000);
        rows = duty->dateRowIds();
        // One strip and, for each of the seven days, a heading and a "none" row: 1 + 7 * 2 = 15.
        // Empty days keep their place in the list.
        QCOMPARE(rows.size(), 1 + 7 * 2);
        for (int i = 0; i < 7; ++i) QCOMPARE(dayRows(rows, i), QStringList{QStringLiteral("none%1").arg(i)});
        // Today is not in this week, so no heading may be marked, not even the one with today's
        // weekday.
        for (QWidget *row : duty->dateList()->rows()) {
            if (auto *heading = row->findChild<QWidget *>(QStringLiteral("dutyDayHeading"))) {
                QVERIFY(!heading->property("today").toBool());
            }
        }
        // From 4, seven steps back give 4 - 7 = -3. The button for earlier weeks is still enabled
        // there.
        for (int i = 0; i < 7; ++i) duty->previousButton()->click();
        QCOMPARE(duty->weekOffset(), -3);
        QVERIFY(duty->previousButton()->isEnabled());
        QCOMPARE(duty->relativeWeekText(), QStringLiteral("3 weeks ago"));
        QTest::mouseClick(duty->weekLabel(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(duty->weekOffset(), 0, 15000);

        // By person: one card per member shown in chores, also without chores.
        duty->setViewMode(DutyViewMode::byPerson);
        // Each view gives its content widget a different object name. Waiting for the name makes
        // sure the cards are not looked up in the view that is being replaced.
        QTRY_VERIFY_WITH_TIMEOUT(duty->content()->objectName() == QStringLiteral("dutyByPerson"), 15000);
        const QList<QWidget *> cards = duty->content()->findChildren<QWidget *>(QStringLiteral("dutyPersonCard"));
        QCOMPARE(cards.size(), 3);
        screenshot(_window.get(), QStringLiteral("chore_duty_by_person"));

        // By chore: the rubbish schedule's card with its recurrence; the others below.
        duty->setViewMode(DutyViewMode::byChore);
        QTRY_VERIFY_WITH_TIMEOUT(duty->content()->objectName() == QStringLiteral("dutyByChore"), 15000);
        QStringList titles = labelsNamed(duty->content(), QStringLiteral("dutyScheduleTitle"));
        QVERIFY(!titles.isEmpty());
        QVERIFY(!labelsNamed(duty->content(), QStringLiteral("dutyScheduleRecurrence")).isEmpty());
        screenshot(_window.get(), QStringLiteral("chore_duty_by_chore"));
        // Another week keeps the view.
        duty->nextButton()->click();
        // Checked right after the step, without waiting for the new week's chores: the view mode
        // must not depend on the load.
        QVERIFY(duty->viewMode() == DutyViewMode::byChore);
    }

    // The period steps stop four ahead; choosing another period returns to the current one. A
    // category is named as its completions stored it (another client's "Cleaning" stays so).
    void dashboardTab() {
        // Inserted before the page is built, so the first read already includes it. The time is
        // one second past midnight of the backend's own household day, which keeps the row on
        // today's date at whatever hour the test runs.
        _fx->sql(QStringLiteral("insert into public.chore_completion_logs (group_id, title, category_name, points, "
                                "completed_by, completed_at) values ('%1', 'Sweep the porch', 'Cleaning', 4, '%2', "
                                "private.household_today() + time '00:00:01')")
                     .arg(kSatoFamily, kAlice));
        openPage();
        _page->setCurrentTab(DesktopChorePage::dashboard);
        auto *dashboard = static_cast<ChoreDashboardTab *>(_page->tabWidget(DesktopChorePage::dashboard));
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->findChildren<QWidget *>(QStringLiteral("dashboardBalanceRow")).isEmpty(), 15000);
        // Either ranking rows or the empty notice will do; the point is that the section has
        // finished loading before the screenshot.
        QTRY_VERIFY_WITH_TIMEOUT(!dashboard->findChildren<QWidget *>(QStringLiteral("dashboardRankingRow")).isEmpty() ||
                                     dashboard->findChild<QWidget *>(QStringLiteral("dashboardRankingEmpty")),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(labelsNamed(dashboard, QStringLiteral("dashboardCategoryName")).contains(QStringLiteral("Cleaning")),
                                 10000);
        screenshot(_window.get(), QStringLiteral("chore_dashboard"), 250);
        // Three steps leave one more allowed, the fourth disables the button. click() does nothing
        // on a disabled button, so the fifth leaves the offset at 4.
        for (int i = 0; i < 3; ++i) dashboard->nextButton()->click();
        QCOMPARE(_container->read(statsOffsetProvider), 3);
        QVERIFY(dashboard->nextButton()->isEnabled());
        dashboard->nextButton()->click();
        QCOMPARE(_container->read(statsOffsetProvider), 4);
        QVERIFY(!dashboard->nextButton()->isEnabled());
        dashboard->nextButton()->click();
        QCOMPARE(_container->read(statsOffsetProvider), 4);
        // 4 - 6 = -2, an offset other than 0, so the return to 0 on choosing the month can be
        // seen.
        for (int i = 0; i < 6; ++i) dashboard->previousButton()->click();
        QCOMPARE(_container->read(statsOffsetProvider), -2);
        dashboard->periodButton(StatsPeriod::month)->click();
        QVERIFY(_container->read(selectedStatsPeriodProvider) == StatsPeriod::month);
        QCOMPARE(_container->read(statsOffsetProvider), 0);
        // The expected text comes from the tab's own periodLabel(), so this checks that the month
        // and offset 0 are used, not the wording itself.
        QCOMPARE(dashboard->periodText(),
                 ChoreDashboardTab::periodLabel(StatsPeriod::month, 0, AppClock::today()));
    }

    // With every read failing, each tab shows its failure where its list or section is, and its
    // header, navigation and panels stay usable; once the backend answers, the task tab's refresh
    // brings the list back and the duty tab comes back when shown again.
    void controlsStayUsableWhileReadsFail_data() { addScreenshotVariantRows(); }
    // Runs once for every row added by the data function. The suffix keeps the screenshots of one
    // row from overwriting those of another.
    void controlsStayUsableWhileReadsFail() {
        const ScreenshotVariant variant;
        // Comes before openPage(), so the page never gets a good answer that it could go on
        // showing in place of the error.
        QCOMPARE(_fx->backend->failEveryAnswer(), 204);
        // A failed check returns from the test at once; the guard then lets the backend answer
        // again, so the following tests do not inherit the failures.
        auto answerAgain = qScopeGuard([&] { _fx->backend->answerAgain(); });
        openPage();
        QWidget *task = tasks();
        QTRY_VERIFY_WITH_TIMEOUT(shown(task, QStringLiteral("choreErrorView")), 15000);
        QVERIFY(qobject_cast<ErrorView *>(task->findChild<QWidget *>(QStringLiteral("choreErrorView"))));
        for (const char *name : {"choreRefresh", "choreAddButton", "choreManageCategories", "choreTabBar"})
            QVERIFY(usable(_page, QString::fromLatin1(name)));
        screenshot(_window.get(), QStringLiteral("chore_task_failed_") + variant.suffix());

        // The tab has to be made current first, since both shown() and usable() need widgets that
        // are really visible.
        _page->setCurrentTab(DesktopChorePage::duty);
        QWidget *duty = _page->tabWidget(DesktopChorePage::duty);
        QTRY_VERIFY_WITH_TIMEOUT(shown(duty, QStringLiteral("dutyError")), 15000);
        for (const char *name : {"dutyPreviousWeek", "dutyNextWeek", "dutyViewSwitch"})
            QVERIFY(usable(duty, QString::fromLatin1(name)));
        screenshot(_window.get(), QStringLiteral("chore_duty_failed_") + variant.suffix());

        _page->setCurrentTab(DesktopChorePage::dashboard);
        QWidget *stats = _page->tabWidget(DesktopChorePage::dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(shown(stats, QStringLiteral("dashboardError")), 15000);
        for (const char *name : {"dashboardPrevious", "dashboardNext", "dashboardPeriodLabel"})
            QVERIFY(usable(stats, QString::fromLatin1(name)));

        _page->setCurrentTab(DesktopChorePage::reward);
        QWidget *rewards = _page->tabWidget(DesktopChorePage::reward);
        QTRY_VERIFY_WITH_TIMEOUT(shown(rewards, QStringLiteral("choreRewardsError")), 15000);
        QVERIFY(usable(rewards, QStringLiteral("choreRewardAdd")));

        // From here the backend is restored by the explicit call, and the dismissed guard does not
        // repeat it at the end.
        answerAgain.dismiss();
        _fx->backend->answerAgain();
        // The refresh button gets a real mouse click, so its tab must be the visible one again.
        _page->setCurrentTab(DesktopChorePage::task);
        QTest::mouseClick(task->findChild<QAbstractButton *>(QStringLiteral("choreRefresh")), Qt::LeftButton);
        QVERIFY(waitForList());
        QVERIFY(!shown(task, QStringLiteral("choreErrorView")));
        _page->setCurrentTab(DesktopChorePage::duty);
        // No refresh is clicked on this tab; showing it is enough. Waiting for the loading state
        // to go as well makes sure that the error was not merely replaced by a running read.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(duty, QStringLiteral("dutyError")) && !shown(duty, QStringLiteral("dutyLoading")),
                                 15000);
    }

    // The task tab's details: the summary card leads the scrolling list, 24 above its first row,
    // and stays when there is no chore, the empty view (a 64 px icon, its text at 16 px) after it;
    // category names at 12 px; the card menu's entries 48 high, Delete in red.
    void taskTabDetails() {
        openPage();
        QVERIFY(waitForList());
        VirtualList *list = tasks()->choreList();
        // The card is the list's header and not one of its items. The pointer is kept to prove at
        // the end that the same card survives the list becoming empty.
        QWidget *summary = list->header();
        QVERIFY(summary);
        QCOMPARE(summary->objectName(), QStringLiteral("choreSummaryCard"));
        QVERIFY(summary->isVisible());
        // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to reach
        // the edge. A card at top 0 with height 100 has bottom 99, and the first row starts at
        // 124.
        QCOMPARE(list->itemRect(0).top(), summary->geometry().bottom() + 1 + 24);
        // The lambda is called in place, and the macro evaluates it anew on each poll, so category
        // items that arrive later are found.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *item : tasks()->findChildren<QWidget *>()) {
                    if (item->objectName().startsWith(QStringLiteral("choreCategoryItem_"))) return true;
                }
                return false;
            }(),
            15000);
        // The names end in a part that differs per category, so the items are matched by prefix; a
        // lookup by one exact name would not find them all.
        for (QWidget *item : tasks()->findChildren<QWidget *>()) {
            if (!item->objectName().startsWith(QStringLiteral("choreCategoryItem_"))) continue;
            // The name and the points ("10pt") are both 12 px.
            for (QLabel *label : item->findChildren<QLabel *>()) {
                if (!label->text().isEmpty()) QCOMPARE(label->font().pixelSize(), 12);
            }
        }

        ChoreCard *bathroom = tasks()->card(chores::kBathroomToday);
        QTest::mouseClick(bathroom->findChild<QPushButton *>(QStringLiteral("choreMenuButton")), Qt::LeftButton);
        QMenu *menu = nullptr;
        // The assignment is inside the polled expression, so `menu` holds the popup as soon as
        // there is one. The cast leaves it null while no popup is open or the popup is not a menu.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        auto *remove = menu->findChild<QWidget *>(QStringLiteral("choreMenuDelete"));
        auto *skip = menu->findChild<QWidget *>(QStringLiteral("choreMenuSkip"));
        QVERIFY(remove && skip);
        QCOMPARE(remove->height(), 48);
        QCOMPARE(skip->height(), 48);
        QLabel *deleteText = nullptr;
        // The label is found by its translated text, so the check holds in the language in use.
        // Its colour is compared with the kit's red and not with a fixed value.
        for (QLabel *label : remove->findChildren<QLabel *>()) {
            if (label->text() == t().common().delete_()) deleteText = label;
        }
        QVERIFY(deleteText);
        QCOMPARE(deleteText->palette().color(QPalette::WindowText), UiKit::colors().red());
        screenshot(menu, QStringLiteral("chore_card_menu"));
        // An open popup takes the mouse input, so it is closed before the refresh button is
        // clicked.
        menu->close();

        // No chore today and none overdue: the summary reads 0 / 0 and 0 pt, the empty view follows.
        _fx->sql(QStringLiteral("delete from public.chores where group_id = '%1'").arg(kSatoFamily));
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("choreRefresh")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tasks()->progressText(), QStringLiteral("0 / 0"), 15000);
        QCOMPARE(tasks()->pointsText(), QStringLiteral("0 pt"));
        // The list is fetched again, as the reload could have replaced it. It must still exist,
        // with no items but with its header.
        list = tasks()->choreList();
        QVERIFY(list && list->items().isEmpty());
        QCOMPARE(list->header(), summary);
        QVERIFY(summary->isVisible());
        auto *empty = list->findChild<EmptyView *>(QStringLiteral("choreEmptyView"));
        QVERIFY(empty);
        QTRY_VERIFY(empty->isVisible());
        // bottom() is the card's last pixel row, so "greater than" means that the two do not
        // overlap.
        QVERIFY(empty->geometry().top() > summary->geometry().bottom());
        QCOMPARE(empty->findChild<QWidget *>(QStringLiteral("emptyViewIcon"))->size(), QSize(64, 64));
        QCOMPARE(empty->findChild<QWidget *>(QStringLiteral("emptyViewMessage"))->font().pixelSize(), 16);
        QCOMPARE(empty->message(), t().chore().noChores());
        screenshot(_window.get(), QStringLiteral("chore_page_no_chores"));
    }

    // Takes the light and dark screenshots, then the Arabic ones laid out right to left. The
    // checks only wait until the content is there, so that no picture shows a half-loaded tab.
    // Colours and language are settings of the whole process and are put back at the end of each
    // part.
    void screenshots() {
        for (const bool dark : {false, true}) {
            // The colours are set before the page is built, so it is created in them from the
            // start.
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            // A new container gives each round its own provider state, so the dark page loads its
            // data afresh.
            _container = std::make_unique<ProviderContainer>();
            openPage();
            QVERIFY(waitForList());
            tasks()->setOverdueOpen(true);
            QTRY_VERIFY_WITH_TIMEOUT(tasks()->card(chores::kWindowsOverdue), 15000);
            screenshot(_window.get(), dark ? QStringLiteral("chore_page_dark") : QStringLiteral("chore_page_light"));
            // The duty and dashboard tabs are captured here only in dark; their own tests already
            // take them in the colours in force there.
            if (dark) {
                _page->setCurrentTab(DesktopChorePage::duty);
                auto *duty = static_cast<ChoreDutyTab *>(_page->tabWidget(DesktopChorePage::duty));
                QTRY_VERIFY_WITH_TIMEOUT(duty->content()->objectName() == QStringLiteral("dutyByDate"), 15000);
                screenshot(_window.get(), QStringLiteral("chore_duty_by_date_dark"));
                _page->setCurrentTab(DesktopChorePage::dashboard);
                QTRY_VERIFY_WITH_TIMEOUT(
                    !_page->findChildren<QWidget *>(QStringLiteral("dashboardBalanceRow")).isEmpty(), 15000);
                screenshot(_window.get(), QStringLiteral("chore_dashboard_dark"));
            }
            // The window goes before the next round replaces the container that its page works
            // with.
            _window.reset();
        }
        // Drops the fixed colours. The theme is a single shared object, so they would otherwise
        // stay in force for every later page.
        AppTheme::instance().setColors(std::nullopt);

        // Setting the locale is a coroutine; waitFor() runs the event loop until it has finished,
        // so the page below is built with the Arabic texts and direction.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        _container = std::make_unique<ProviderContainer>();
        openPage();
        QVERIFY(waitForList());
        QTRY_VERIFY_WITH_TIMEOUT(tasks()->card(chores::kBathroomToday), 15000);
        screenshot(_window.get(), QStringLiteral("chore_page_arabic"));
        _page->setCurrentTab(DesktopChorePage::duty);
        auto *duty = static_cast<ChoreDutyTab *>(_page->tabWidget(DesktopChorePage::duty));
        QTRY_VERIFY_WITH_TIMEOUT(duty->content()->objectName() == QStringLiteral("dutyByDate"), 15000);
        screenshot(_window.get(), QStringLiteral("chore_duty_by_date_arabic"));
        _page->setCurrentTab(DesktopChorePage::dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(!_page->findChildren<QWidget *>(QStringLiteral("dashboardBalanceRow")).isEmpty(), 15000);
        screenshot(_window.get(), QStringLiteral("chore_dashboard_arabic"), 250);
        // The page is gone before the language changes back, so it does not have to follow that
        // change.
        _window.reset();
        // The other tests compare English texts such as "This Week", so English has to be in force
        // again.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

// Creates the application object and runs the private slots in the order they are declared. The
// moc file is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(ChorePageTest)
#include "chore_page_test.moc"
