// The chore dialogs and the reward tab against the stand-in, driven headless on a plain window:
// a chore added from a template through the add choice (each dialog closing before the next
// opens, a double press making one chore); the chore form's refusals and a failed write that
// keeps it open; a schedule refused without weekdays, created, and edited keeping its interval;
// a template added and deleted in the manager; rewards exchanged, completed and cancelled, an
// exchange the backend refuses and a completion that fails both reported as failures; and
// screenshots of every dialog and the tab (light and dark).

#include "common/screenshot.h"
#include "chores/chore_backend_fixture.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/widget/chore/chore_add_selection_dialog.h"
#include "ui/widget/chore/chore_form_dialog.h"
#include "ui/widget/chore/chore_reward_tab.h"
#include "ui/widget/chore/chore_schedule_form_dialog.h"
#include "ui/widget/chore/chore_schedule_list_dialog.h"
#include "ui/widget/chore/chore_preset_form_dialog.h"
#include "ui/widget/chore/chore_template_manager.h"
#include "ui/widget/chore/reward_form_dialog.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <functional>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidgetAction>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QtTest>

using kivelo::test::screenshot;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::chores;

namespace {

// Id of a template in the chore seed. choreFromTemplate() expects its title, 15 points and 11:00,
// and other tests wait for its button or card as the sign that the templates have loaded.
const QString kBathroomPreset = QStringLiteral("72500000-0000-4000-8000-000000000001");


// Searches every widget of the application by type, so it finds a dialog wherever it hangs. A
// closed dialog that is not yet deleted is not visible and is passed over. The widgets come in no
// set order, so with two visible dialogs of one type either may be returned.
template<typename T>
T *shown() {
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) return d;
    }
    return nullptr;
}

// Polls shown() while the event loop runs, for up to 10 seconds, so a dialog that opens after a
// load or after another one closes is still found. The result of the wait is dropped because the
// pointer says the same: null means nothing appeared, and callers check it before use.
template<typename T>
T *waitFor() {
    T *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = shown<T>()) != nullptr; }, 10000);
    return found;
}

// The text of the newest snack bar on the window, or empty.
QString snackText(QWidget *window) {
    // Read from the back, since later bars stand later in the list. Hidden bars are skipped, so a
    // message that has gone is not reported, and the empty result is what
    // failedDeleteSaysNothing() takes as proof that nothing was said.
    const auto bars = window->findChildren<SnackBar *>();
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        if ((*it)->isVisible()) return (*it)->text();
    }
    return {};
}

} // namespace

// One fixture serves the whole run, while init() gives every test Alice's session, the seed rows,
// a new container and a new window. A test drives dialogs on that window and then reads the
// database through value(), so it checks both what the user sees and what was stored. Tests share
// the backend and the application's theme and locale, so whatever a test changes there has to be
// put back by it, by cleanup() or by the next init().
class ChoreDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ChoreBackendFixture> _fx;
    // Declared before the window so that it is destroyed after it: the dialogs and the tab on the
    // window are handed a reference to this container.
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;

    // Assigning the new window deletes the earlier one together with all widgets parented to it,
    // so pointers to its dialogs or tab end here. The container is left as it is.
    void openWindow() {
        _window = std::make_unique<QWidget>();
        // 1100 is wide enough for the three point cards. rewardCardCutsLongTexts() counts on that:
        // it expects no scroll bar until it narrows the window to 600.
        _window->resize(1100, 760);
        _window->setObjectName(QStringLiteral("testWindow"));
        _window->setAutoFillBackground(true);
        // Bound to a colour slot, not set to a fixed colour, because some tests change the theme
        // while the window is open.
        ThemeBinding::bindColor(_window.get(), QPalette::Window, AppColorSlot::background);
        _window->show();
    }

    // Asks the database through the fixture and not through the container, so a check of stored
    // rows does not depend on what a provider holds at that moment.
    QString value(const QString &query) { return _fx->value(query); }

    // Waits for the dialog itself, so it can be called right after the click that asks the
    // question. If no dialog appears, the running test is marked as failed here.
    void answerYes() {
        auto *confirm = waitFor<ConfirmDialog>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    }

private slots:
    // The style is installed once, before any window is made. A fixture that reports an error
    // skips the whole class with that text as the reason, since a skip in initTestCase() keeps the
    // test functions from running.
    void initTestCase() {
        AppStyle::install();
        QString error;
        _fx = std::make_unique<ChoreBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    // Runs before every test function and every data row. Signing in comes before the container is
    // made, so the first provider read already happens as Alice, and the new container carries
    // over no value from the test before.
    void init() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _fx->restoreChoreSeed();
        _container = std::make_unique<ProviderContainer>();
        openWindow();
    }

    // Runs after a failed test too, so the rights that tests revoke come back even when a test
    // stopped before its own grant. Granting a right that is already held changes nothing, so the
    // statement needs no check.
    void cleanup() {
        _fx->sql(QStringLiteral("grant insert on public.chores to authenticated;"
                                "grant delete on public.chore_schedules, public.chore_presets to authenticated"));
        // The window goes first: its widgets use the container and must not outlive it.
        _window.reset();
        _container.reset();
        // The theme belongs to the application, not to the window, so colours set by a test would
        // otherwise carry over into the next one.
        AppTheme::instance().setColors(std::nullopt);
    }

    // init() restores the seed before each test, which leaves the rows of the last one; this takes
    // those away as well.
    void cleanupTestCase() {
        if (_fx) _fx->restoreChoreSeed();
    }

    // Add choice -> template selection -> chore form, each dialog closed before the next opens; the
    // form comes filled from the template, and a double press on Create stores one chore.
    void choreFromTemplate() {
        // Chores with this title may already be stored, so the test compares with the count before
        // it. For the same reason the later queries take just rows created within the last minute.
        const QString before = value(QStringLiteral("select count(*) from public.chores where title = 'Clean the bathroom'"));
        auto *choice = ChoreAddSelectionDialog::open(_window.get(), *_container);
        QTest::mouseClick(choice->choiceWidget(ChoreAddSelectionDialog::Choice::fromTemplate), Qt::LeftButton);
        auto *select = waitFor<ChoreTemplateSelectDialog>();
        QVERIFY(select);
        // The next dialog is visible by now, so finding the first one gone shows that the two do
        // not overlap.
        QVERIFY(!shown<ChoreAddSelectionDialog>());
        // The dialog opens before its templates have loaded; a click is possible once the card
        // exists.
        QTRY_VERIFY_WITH_TIMEOUT(select->card(kBathroomPreset), 10000);

        QTest::mouseClick(select->card(kBathroomPreset), Qt::LeftButton);
        auto *form = waitFor<ChoreFormDialog>();
        QVERIFY(form);
        QVERIFY(!shown<ChoreTemplateSelectDialog>());
        QCOMPARE(form->titleField()->text(), QStringLiteral("Clean the bathroom"));
        QCOMPARE(form->pointsField()->text(), QStringLiteral("15"));
        QCOMPARE(form->timeField()->button()->text(), QStringLiteral("11:00"));
        QCOMPARE(form->categoryField()->chosenId(), std::optional<QString>(kCleaning));
        // The chosen id is there at once, but the button with the category's name appears when the
        // categories have arrived.
        QTRY_VERIFY(form->categoryField()->button()->isVisible());
        QVERIFY(form->categoryField()->button()->text().startsWith(QStringLiteral("掃除")));
        // Bob is chosen by id before the test waits for the member chips, so the choice has to
        // survive their arrival. The query at the end finds him as the one assignee.
        form->memberChips()->toggle(kBob);
        QTRY_VERIFY(!form->memberChips()->chips().isEmpty());

        // Two mouse clicks and a direct click() follow each other without a wait, so the later
        // ones arrive while the first save is under way or done. One chore more than before is the
        // whole effect allowed.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown<ChoreFormDialog>(), 10000);
        const QString count = QStringLiteral("select count(*) from public.chores where title = 'Clean the bathroom'");
        QTRY_COMPARE_WITH_TIMEOUT(value(count).toInt(), before.toInt() + 1, 10000);
        QTest::qWait(300); // nothing may follow: no second chore from the repeated clicks within this time
        QCOMPARE(value(count).toInt(), before.toInt() + 1);
        // In order: 15 points, 11 hours, 0 minutes, the category, the template's description, due
        // today by the household's date (t) and not for everyone (f). concat_ws leaves out nulls,
        // so a missing value would shift the rest and fail the comparison.
        QCOMPARE(value(QStringLiteral("select concat_ws('/', points, scheduled_hour, scheduled_minute, category_id, "
                                      "description, due_date = private.household_today(), assigned_to_all) from public.chores "
                                      "where title = 'Clean the bathroom' and created_at > now() - interval '1 minute'")),
                 QStringLiteral("15/11/0/%1/Tiles and mirror too/t/f").arg(kCleaning));
        // A second assignee would add a comma and another id, so equality with Bob's id also
        // proves that he is alone.
        QCOMPARE(value(QStringLiteral("select string_agg(user_id::text, ',') from public.chore_assignees a join "
                                      "public.chores c on c.id = a.chore_id where c.title = 'Clean the bathroom' and "
                                      "c.created_at > now() - interval '1 minute'")),
                 kBob);
    }

    // A blank title is refused in the form; a failed write keeps the dialog and what was typed; the
    // next press stores it, a negative number as the penalty typed, for everyone although a member
    // had been chosen before.
    void choreFormRefusesAndKeepsInput() {
        auto *form = ChoreFormDialog::open(_window.get(), *_container);
        form->titleField()->setText(QStringLiteral("   "));
        // The title check runs within the click, before anything is sent, so its error can be read
        // without waiting.
        form->submitButton()->click();
        QCOMPARE(form->titleError()->text(), QStringLiteral("Please enter title"));
        QVERIFY(form->titleError()->isVisible());

        // The blanks around the title serve two checks: after the failed write they must still be
        // in the field, while the stored row is looked up without them.
        form->titleField()->setText(QStringLiteral("  Polish the shoes "));
        form->pointsField()->setText(QStringLiteral("-3"));
        // The form's own checks pass from here on; the database refuses the insert, which makes
        // this a real failed write and not one stopped in the form.
        _fx->sql(QStringLiteral("revoke insert on public.chores from authenticated"));
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(snackText(_window.get()).startsWith(QStringLiteral("Error: ")), 10000);
        // Saving has to end before the next press, because a form that is still saving takes no
        // second one.
        QTRY_VERIFY(!form->isSaving());
        QVERIFY(form->isVisible());
        // The error from the first press is gone, since this press passed the title check and
        // failed later.
        QVERIFY(!form->titleError()->isVisible());
        QCOMPARE(form->titleField()->text(), QStringLiteral("  Polish the shoes "));
        QCOMPARE(form->pointsField()->text(), QStringLiteral("-3"));
        QCOMPARE(value(QStringLiteral("select count(*) from public.chores where title = 'Polish the shoes'")),
                 QStringLiteral("0"));

        // Bob chosen, then everyone: stored for everyone, without member rows.
        form->memberChips()->toggle(kBob);
        form->everyoneBox()->setChecked(true);
        QVERIFY(form->memberChips()->isHidden());
        // The right comes back before the press, so the same form with the same input can now be
        // stored.
        _fx->sql(QStringLiteral("grant insert on public.chores to authenticated"));
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown<ChoreFormDialog>(), 10000);
        QCOMPARE(value(QStringLiteral("select concat_ws('/', points, assigned_to_all) from public.chores "
                                      "where title = 'Polish the shoes'")),
                 QStringLiteral("-3/t"));
        QCOMPARE(value(QStringLiteral("select count(*) from public.chore_assignees a join public.chores c on "
                                      "c.id = a.chore_id where c.title = 'Polish the shoes'")),
                 QStringLiteral("0"));
    }

    // Weekly without a weekday is refused, the error of an earlier empty title staying until a
    // press passes every check; days land sorted; the edit keeps the stored interval and stores
    // the active switch.
    void scheduleCreatedAndEdited() {
        auto *choice = ChoreAddSelectionDialog::open(_window.get(), *_container);
        // choose() takes the choice without a mouse event; the clicked way is covered by
        // choreFromTemplate().
        choice->choose(ChoreAddSelectionDialog::Choice::createSchedule);
        auto *form = waitFor<ChoreScheduleFormDialog>();
        QVERIFY(form);
        // A new schedule offers no active switch, so the pointer is null here. The edit form below
        // has one.
        QVERIFY(!form->activeSwitch());
        QVERIFY(form->everyoneBox()->isChecked());
        QVERIFY(form->recurrenceType() == ChoreRecurrenceType::daily);
        form->submitButton()->click();
        QCOMPARE(form->titleError()->text(), QStringLiteral("Please enter title"));
        QVERIFY(form->titleError()->isVisible());
        form->titleField()->setText(QStringLiteral("Water the plants"));
        // 1.0 is the full tint of the chosen type and 0.0 none. The form starts on daily.
        QCOMPARE(form->segmentTint(ChoreRecurrenceType::daily), 1.0);
        QTest::mouseClick(form->segment(ChoreRecurrenceType::weekly), Qt::LeftButton);
        QVERIFY(form->weekdaySelector()->isVisible());
        // The tint moves over to the new type in 200 ms.
        QVERIFY(form->segmentTint(ChoreRecurrenceType::weekly) < 1.0);
        QTRY_COMPARE(form->segmentTint(ChoreRecurrenceType::weekly), 1.0);
        QCOMPARE(form->segmentTint(ChoreRecurrenceType::daily), 0.0);
        form->submitButton()->click();
        QTRY_COMPARE(snackText(_window.get()), QStringLiteral("Please select at least one day of the week"));
        QVERIFY(!form->isSaving());
        QVERIFY(form->titleError()->isVisible());
        // Sunday is pressed before Monday, so {1, 7} comes from sorting and not from the order of
        // the clicks.
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("choreWeekday_7")), Qt::LeftButton);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("choreWeekday_1")), Qt::LeftButton);
        QCOMPARE(form->weeklyDays(), (QList<int>{1, 7}));
        screenshot(_window.get(), QStringLiteral("chore_schedule_form_create"), 250);
        // The form may be deleted once it has saved and closed. The guarded pointer then turns
        // null, and the check below reads the title error just while the form still exists.
        QPointer<ChoreScheduleFormDialog> creating(form);
        form->submitButton()->click();
        QVERIFY(!creating || !creating->titleError()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!shown<ChoreScheduleFormDialog>(), 10000);
        const QString id = value(QStringLiteral("select id from public.chore_schedules where title = 'Water the plants'"));
        // Weekly on days 1 and 7, then what the test left untouched: an interval of 1, active, for
        // everyone, 10 points.
        QCOMPARE(value(QStringLiteral("select concat_ws('/', recurrence_type, weekly_days, recurrence_interval, is_active, "
                                      "assigned_to_all, points) from public.chore_schedules where id = '%1'").arg(id)),
                 QStringLiteral("weekly/{1,7}/1/t/t/10"));

        // Stored with an interval of 3 meanwhile; the list and the form open on the new values.
        _fx->sql(QStringLiteral("update public.chore_schedules set recurrence_interval = 3 where id = '%1'").arg(id));
        auto *list = ChoreScheduleListDialog::open(_window.get(), *_container);
        QTRY_VERIFY_WITH_TIMEOUT(list->editButton(id), 10000);
        QTest::mouseClick(list->editButton(id), Qt::LeftButton);
        auto *edit = waitFor<ChoreScheduleFormDialog>();
        QVERIFY(edit && edit->isEditing());
        QCOMPARE(edit->weeklyDays(), (QList<int>{1, 7}));
        QVERIFY(edit->activeSwitch()->isChecked());
        // Adds Wednesday to Monday and Sunday, so the stored list must become {1,3,7}, sorted and
        // not appended.
        edit->toggleWeekday(3);
        edit->activeSwitch()->setChecked(false);
        edit->titleField()->setText(QStringLiteral("Water the orchids"));
        edit->pointsField()->setText(QStringLiteral("-5"));
        screenshot(_window.get(), QStringLiteral("chore_schedule_form_edit"), 250);
        edit->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown<ChoreScheduleFormDialog>(), 10000);
        // The 3 after the weekdays is the interval set in the database, kept through the edit; f
        // is the switch turned off, and -5 the penalty as typed.
        QCOMPARE(value(QStringLiteral("select concat_ws('/', title, weekly_days, recurrence_interval, is_active, points) "
                                      "from public.chore_schedules where id = '%1'").arg(id)),
                 QStringLiteral("Water the orchids/{1,3,7}/3/f/-5"));
        // The list reloads and marks it inactive.
        QTRY_VERIFY_WITH_TIMEOUT(list->findChild<QWidget *>(QStringLiteral("choreScheduleItem_") + id) &&
                                     list->findChild<QWidget *>(QStringLiteral("choreScheduleItem_") + id)
                                         ->findChild<QLabel *>(QStringLiteral("choreInactiveBadge")),
                                 10000);
    }

    // Added in the manager with a title and a penalty; deleted after a yes.
    void templateAddedAndDeleted() {
        auto *manager = ChorePresetManageDialog::open(_window.get(), *_container);
        // The edit button of a known template shows that the list has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(manager->editButton(kBathroomPreset), 10000);
        QTest::mouseClick(manager->addButton(), Qt::LeftButton);
        auto *form = waitFor<ChorePresetFormDialog>();
        QVERIFY(form);
        form->titleField()->setText(QStringLiteral("Sort the post"));
        form->pointsField()->setText(QStringLiteral("-2"));
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown<ChorePresetFormDialog>(), 10000);
        const QString id = value(QStringLiteral("select id from public.chore_presets where title = 'Sort the post'"));
        // coalesce writes "-" for each null, because concat_ws would drop it. Fields left empty in
        // the form must be stored as null: an empty description would give "-2//-/-".
        QCOMPARE(value(QStringLiteral("select concat_ws('/', points, coalesce(description, '-'), coalesce(category_id::text, "
                                      "'-'), coalesce(default_hour::text, '-')) from public.chore_presets where id = '%1'")
                           .arg(id)),
                 QStringLiteral("-2/-/-/-"));
        // The id comes from the database, so finding its button shows that the manager has
        // reloaded and lists the new row.
        QTRY_VERIFY_WITH_TIMEOUT(manager->deleteButton(id), 10000);
        QTest::mouseClick(manager->deleteButton(id), Qt::LeftButton);
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(value(QStringLiteral("select count(*) from public.chore_presets where id = '%1'").arg(id)),
                                  QStringLiteral("0"), 10000);
        // The row is already gone from the database; this waits for the open manager to drop it as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(!manager->deleteButton(id), 10000);
    }

    // A refused delete of a schedule or a template says nothing: the reloaded list still holds it.
    // An active schedule's card has no frame.
    void failedDeleteSaysNothing_data() {
        // One column tells the two dialogs apart; the press, the answer and the checks after it
        // are shared by both rows.
        QTest::addColumn<bool>("schedule");
        QTest::newRow("schedule") << true;
        QTest::newRow("template") << false;
    }
    void failedDeleteSaysNothing() {
        QFETCH(bool, schedule);
        const QString id = schedule ? kRubbishSchedule : kBathroomPreset;
        const QString table = schedule ? QStringLiteral("chore_schedules") : QStringLiteral("chore_presets");
        // Taking away just the delete right makes the delete fail while reading still works, so
        // the list can load again afterwards. cleanup() gives the right back.
        _fx->sql(QStringLiteral("revoke delete on public.%1 from authenticated").arg(table));
        // These two functions hide which dialog is open from the shared part below. The button is
        // fetched anew on each call because a reload may replace it.
        std::function<QPushButton *()> deleteButton;
        std::function<bool()> failed;
        if (schedule) {
            auto *list = ChoreScheduleListDialog::open(_window.get(), *_container);
            deleteButton = [list] { return list->deleteButton(kRubbishSchedule); };
            failed = [this] { return _container->read(choreScheduleNotifierProvider).hasError(); };
            QTRY_VERIFY_WITH_TIMEOUT(deleteButton(), 10000);
            auto *card = list->findChild<QWidget *>(QStringLiteral("choreScheduleItem_") + id);
            QVERIFY(card);
            QVERIFY2(card->styleSheet().contains(QStringLiteral("border: none")), qPrintable(card->styleSheet()));
        } else {
            auto *manager = ChorePresetManageDialog::open(_window.get(), *_container);
            deleteButton = [manager] { return manager->deleteButton(kBathroomPreset); };
            failed = [this] { return _container->read(chorePresetNotifierProvider).hasError(); };
            QTRY_VERIFY_WITH_TIMEOUT(deleteButton(), 10000);
        }
        QTest::mouseClick(deleteButton(), Qt::LeftButton);
        answerYes();
        // The error has to be waited for first. The button was there before the press too, so
        // without this wait the checks below could pass before the delete had been refused.
        QTRY_VERIFY_WITH_TIMEOUT(failed(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(deleteButton(), 10000);
        QCOMPARE(value(QStringLiteral("select count(*) from public.%1 where id = '%2'").arg(table, id)), QStringLiteral("1"));
        // Checked after the failure has arrived and the list is back, when a message would have
        // had its chance to appear.
        QCOMPARE(snackText(_window.get()), QString());
    }

    // Cards with earned - reserved - used; the gate at equality; an exchange, its completion and a
    // cancellation stored and reported; a refused exchange and a stale completion reported as
    // failures.
    void rewardsExchangedCompletedAndCancelled() {
        // Alice has 20 points, so a price of 20 puts this reward exactly on the limit of the gate.
        _fx->sql(QStringLiteral("update public.chore_rewards set points = 20 where id = '%1'").arg(kIceCreamReward));
        // The window is the parent and deletes the tab; the layout makes the tab fill it.
        auto *tab = new ChoreRewardTab(*_container, _window.get());
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
        // The rewards and the point cards load separately, so both are waited for before one is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(tab->exchangeButton(kNoDishesReward) && !tab->pointCards().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(tab->completeButton(kBobsIceCream), 10000);
        QCOMPARE(tab->pointCards().first()->property("available").toInt(), 20); // Alice: 20 earned
        // Alice has 20: 10 and exactly 20 are open, 50 is not.
        QTRY_VERIFY_WITH_TIMEOUT(tab->exchangeButton(kFilmReward)->isEnabled(), 10000);
        QVERIFY(tab->exchangeButton(kIceCreamReward)->isEnabled());
        QVERIFY(!tab->exchangeButton(kNoDishesReward)->isEnabled());
        QVERIFY(tab->rewardCard(kIceCreamReward)->property("exchangeable").toBool());

        // The rewards and the balance read again between the press and the release (the reload
        // after a chore's completion, say): the same rewards keep their cards, and the click lands.
        QPointer<QPushButton> film = tab->exchangeButton(kFilmReward);
        QTest::mousePress(film, Qt::LeftButton);
        _container->invalidate(choreRewardsProvider);
        _container->invalidate(currentUserPointBalanceProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!_container->read(choreRewardsProvider).isLoading() &&
                                     !_container->read(currentUserPointBalanceProvider).isLoading(),
                                 10000);
        // Calls queued for the tab are delivered now. Without this, the button could still look
        // untouched merely because the tab had not redrawn yet.
        QCoreApplication::sendPostedEvents(tab, QEvent::MetaCall); // the tab draws what the answers changed
        QVERIFY2(film, "the reload replaced the pressed button");
        QTest::mouseRelease(film, Qt::LeftButton);
        // The question appears only if press and release reached the same button, so this also
        // proves that the click landed.
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(snackText(_window.get()), QStringLiteral("Reserved"), 10000);
        // The database gives the new redemption its id, and the tab's complete button is found by
        // that id.
        const QString mine = value(QStringLiteral("select id from public.chore_reward_redemptions where reward_id = '%1' "
                                                  "and user_id = '%2' and status = 'reserved'")
                                       .arg(kFilmReward, kAlice));
        QVERIFY(!mine.isEmpty());
        // 20 earned less the 10 now reserved for the film leaves 10 available, although nothing is
        // used yet.
        QTRY_VERIFY_WITH_TIMEOUT(tab->pointCards().first()->property("available").toInt() == 10 &&
                                     tab->completeButton(mine),
                                 10000);
        // 10 available no longer reach the price of 20, so the card that was open at equality
        // closes.
        QTRY_VERIFY(!tab->exchangeButton(kIceCreamReward)->isEnabled());

        // Past the button: the backend checks the balance itself.
        ChoreReward::Fields dishes;
        dishes.id = kNoDishesReward;
        dishes.title = QStringLiteral("A day without dishes");
        dishes.points = 50;
        tab->exchange(ChoreReward(dishes));
        answerYes();
        // Both parts are waited for together because the earlier "Reserved" may still be visible
        // when the check starts.
        QTRY_VERIFY_WITH_TIMEOUT(snackText(_window.get()).startsWith(QStringLiteral("Error: ")) &&
                                     snackText(_window.get()).contains(QStringLiteral("Not enough points")),
                                 10000);
        QCOMPARE(value(QStringLiteral("select count(*) from public.chore_reward_redemptions where reward_id = '%1'")
                           .arg(kNoDishesReward)),
                 QStringLiteral("0"));

        QTest::mouseClick(tab->completeButton(mine), Qt::LeftButton);
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(snackText(_window.get()), QStringLiteral("Receipt completed"), 10000);
        QCOMPARE(value(QStringLiteral("select status from public.chore_reward_redemptions where id = '%1'").arg(mine)),
                 QStringLiteral("completed"));

        // The list of reservations loads again after the completion, so Bob's entry is waited for
        // before it is pressed.
        QTRY_VERIFY_WITH_TIMEOUT(tab->cancelButton(kBobsIceCream), 10000);
        QTest::mouseClick(tab->cancelButton(kBobsIceCream), Qt::LeftButton);
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(snackText(_window.get()), QStringLiteral("Exchange canceled"), 10000);
        QCOMPARE(value(QStringLiteral("select status from public.chore_reward_redemptions where id = '%1'")
                           .arg(kBobsIceCream)),
                 QStringLiteral("cancelled"));
        // One reservation is completed and the other cancelled, and with none left the whole
        // section hides.
        QTRY_VERIFY_WITH_TIMEOUT(!tab->reservedSection()->isVisible(), 10000);

        // A redemption another client cancelled meanwhile: completing it is refused and said so.
        _fx->sql(QStringLiteral("update public.chore_reward_redemptions set status = 'reserved', cancelled_at = null "
                                "where id = '%1'").arg(kBobsIceCream));
        // The row was changed behind the app's back, so the tab shows it again just because the
        // provider is told to reload.
        _container->invalidate(reservedRedemptionsProvider);
        QTRY_VERIFY_WITH_TIMEOUT(tab->completeButton(kBobsIceCream), 10000);
        // No reload follows this change, so the tab still offers the complete button for a
        // redemption that is already cancelled. That is the state another client's change leaves
        // behind.
        _fx->sql(QStringLiteral("update public.chore_reward_redemptions set status = 'cancelled' where id = '%1'")
                     .arg(kBobsIceCream));
        QTest::mouseClick(tab->completeButton(kBobsIceCream), Qt::LeftButton);
        answerYes();
        QTRY_VERIFY_WITH_TIMEOUT(snackText(_window.get()).startsWith(QStringLiteral("Error: ")), 10000);
        // The refused completion must leave the status as the other client set it.
        QCOMPARE(value(QStringLiteral("select status from public.chore_reward_redemptions where id = '%1'")
                           .arg(kBobsIceCream)),
                 QStringLiteral("cancelled"));
    }

    // An exchange stored whose answer was lost, and whose check after it failed too: "Error: ...";
    // Exchange again finds the first one: "Reserved", one reservation, the points taken once.
    void exchangeClickedAgainAfterLostAnswer() {
        auto *tab = new ChoreRewardTab(*_container, _window.get());
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->exchangeButton(kFilmReward) && tab->exchangeButton(kFilmReward)->isEnabled(), 10000);
        // The two backend profiles store an exchange through different requests: hosted posts to
        // the table, the other calls a database function. The fault must name the path in use or
        // it would catch nothing.
        const bool hosted = qEnvironmentVariable("KIVELO_BACKEND_PROFILE") == QStringLiteral("hosted");
        const QString write =
            hosted ? QStringLiteral("/rest/v1/chore_reward_redemptions") : QStringLiteral("/rest/v1/rpc/redeem_chore_reward");
        // Set before the press, so the answer cannot arrive before the test has had the chance to
        // drop it.
        _fx->holdWrite(write, QStringLiteral("POST"));
        QTest::mouseClick(tab->exchangeButton(kFilmReward), Qt::LeftButton);
        answerYes();
        QVERIFY(_fx->loseHeldAnswer(write, QStringLiteral("POST"), true));
        QTRY_VERIFY_WITH_TIMEOUT(snackText(_window.get()).startsWith(QStringLiteral("Error: ")), 15000);
        // Cleared before the reloads, which together with the second exchange need a backend that
        // answers.
        _fx->clearFaults();
        // The member looks again: the balance already shows the points taken.
        _container->invalidate(choreRewardsProvider);
        _container->invalidate(currentUserPointBalanceProvider);
        _container->invalidate(allUserPointBalancesProvider);
        _container->invalidate(reservedRedemptionsProvider);
        // Alice's 20 points less the 10 for the film show that the first exchange was stored. The
        // film's button stays enabled because 10 available still meet its price of 10, and that is
        // what makes the second press possible.
        QTRY_VERIFY_WITH_TIMEOUT(!tab->pointCards().isEmpty() &&
                                     tab->pointCards().first()->property("available").toInt() == 10 &&
                                     tab->exchangeButton(kFilmReward) && tab->exchangeButton(kFilmReward)->isEnabled(),
                                 10000);
        QTest::mouseClick(tab->exchangeButton(kFilmReward), Qt::LeftButton);
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(snackText(_window.get()), QStringLiteral("Reserved"), 10000);
        // The second press must find the reservation of the first and not add one, although it
        // reports "Reserved" like a new exchange.
        QCOMPARE(value(QStringLiteral("select count(*) from public.chore_reward_redemptions where reward_id = '%1' "
                                      "and user_id = '%2' and status = 'reserved'")
                           .arg(kFilmReward, kAlice)),
                 QStringLiteral("1"));
        // Still 10: a second reservation would have taken another 10 and left 0.
        QTRY_COMPARE_WITH_TIMEOUT(tab->pointCards().first()->property("available").toInt(), 10, 10000);
    }

    // A reward card cuts a long title after two lines and a description after one, each with an
    // ellipsis; its menu's Delete is written in red. The point cards' list is a card high, and
    // higher by its scroll bar only while the cards run past the width.
    void rewardCardCutsLongTexts() {
        // 65 characters four times make 260, far more than two lines hold. The text has no quote
        // mark, so it can stand inside the SQL string as it is.
        const QString words = QStringLiteral("A very long reward title that goes on and on about the ice cream ").repeated(4);
        _fx->sql(QStringLiteral("update public.chore_rewards set title = '%1', description = '%1' where id = '%2'")
                     .arg(words, kIceCreamReward));
        auto *tab = new ChoreRewardTab(*_container, _window.get());
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->rewardCard(kIceCreamReward), 10000);
        QWidget *card = tab->rewardCard(kIceCreamReward);
        auto *title = card->findChild<QLabel *>(QStringLiteral("choreRewardTitle"));
        auto *description = card->findChild<QLabel *>(QStringLiteral("choreRewardDescription"));
        QVERIFY(title && description);
        // The label's own text holds the line break, so one break means two lines. It is waited
        // for because the cut depends on the width the layout gives the card.
        QTRY_COMPARE(title->text().count(QLatin1Char('\n')), 1);
        QVERIFY(title->text().endsWith(QStringLiteral("…")));
        QVERIFY(!description->text().contains(QLatin1Char('\n')));
        QVERIFY(description->text().endsWith(QStringLiteral("…")));
        // Measured in the label's own font: the shortened text, ellipsis included, must fit the
        // width it has.
        QVERIFY(description->fontMetrics().horizontalAdvance(description->text()) <= description->width());

        auto *menu = card->findChild<QMenu *>();
        QVERIFY(menu);
        const QList<QAction *> entries = menu->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1)->text(), QStringLiteral("Delete"));
        // The entry carries its own widget, and the label inside it holds the red colour; the
        // action still has its text, which the line above checks.
        auto *remove = qobject_cast<QWidgetAction *>(entries.at(1));
        QVERIFY(remove);
        auto *text = remove->defaultWidget()->findChild<QLabel *>();
        QVERIFY(text);
        QCOMPARE(text->palette().color(QPalette::WindowText), AppTheme::colors().red());

        QTRY_COMPARE_WITH_TIMEOUT(tab->pointCards().size(), 3, 10000);
        QScrollArea *strip = nullptr;
        // Climbs from a card through its parents to the nearest scroll area, since the tab is not
        // asked for the strip itself.
        for (QWidget *w = tab->pointCards().first(); w && !strip; w = w->parentWidget()) strip = qobject_cast<QScrollArea *>(w);
        QVERIFY(strip);
        QTRY_COMPARE(strip->height(), 180);
        QTRY_COMPARE(tab->pointCards().first()->y(), 0);
        // Cards past the width: the strip stays 180 high, its thin scroll bar over the cards'
        // bottom edge (within their inner margin), and it moves the strip.
        auto *bar = strip->findChild<QScrollBar *>(QStringLiteral("chorePointCardBar"));
        QVERIFY(bar);
        // At the window's first width of 1100 the three cards fit, so there is nothing to scroll.
        QVERIFY(!bar->isVisible());
        // At 600 the same three cards run past the width.
        _window->resize(600, 760);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(strip->height(), 180);
        // The viewport keeps all 180 pixels, so the bar lies over the cards and takes no room from
        // them. A bar that took room would leave the viewport lower than the strip.
        QCOMPARE(strip->viewport()->height(), 180);
        // QRect counts the bottom as the last row inside, so a bar flush with a strip of 180 ends
        // at 179.
        QCOMPARE(bar->geometry().bottom(), strip->height() - 1);
        QVERIFY(bar->height() <= 16);
        QTRY_COMPARE(tab->pointCards().first()->y(), 0);
        bar->setValue(bar->maximum());
        // This bar is not the scroll area's own, so moving it has to move the other one. The check
        // for more than 0 keeps the next comparison from passing as 0 against 0.
        QVERIFY(strip->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(strip->horizontalScrollBar()->value(), strip->horizontalScrollBar()->maximum());
        // Back to the start, so the picture shows the first card whole.
        bar->setValue(0);
        screenshot(_window.get(), QStringLiteral("chore_point_cards_overflowing_light"), 250);
        // Dark, and right to left (the cards may be built again): the same strip.
        const auto shoot = [&](const QString &name) {
            QTRY_VERIFY(!tab->pointCards().isEmpty());
            // Within this function the name stands for the strip and hides the template that finds
            // dialogs.
            QScrollArea *shown = nullptr;
            for (QWidget *w = tab->pointCards().first(); w && !shown; w = w->parentWidget()) {
                shown = qobject_cast<QScrollArea *>(w);
            }
            QVERIFY(shown);
            QTRY_VERIFY(shown->findChild<QScrollBar *>(QStringLiteral("chorePointCardBar"))->isVisible());
            QCOMPARE(shown->height(), 180);
            screenshot(_window.get(), name, 250);
        };
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::dark));
        shoot(QStringLiteral("chore_point_cards_overflowing_dark"));
        // The dark colours are taken off again first, so the Arabic picture differs from the first
        // one in language and direction alone.
        AppTheme::instance().setColors(std::nullopt);
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        shoot(QStringLiteral("chore_point_cards_overflowing_arabic"));
        // The locale is shared by the whole run and cleanup() does not reset it. The other tests
        // compare English texts, so it has to be put back here.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }

    // A reward added and edited through the form; a negative price is refused there.
    void rewardForm() {
        auto *form = RewardFormDialog::open(_window.get(), *_container);
        QCOMPARE(form->pointsField()->text(), QStringLiteral("100"));
        // Blanks around the title and nothing but blanks in the description: the first must be
        // trimmed, the second stored as null.
        form->titleField()->setText(QStringLiteral("  Pizza night  "));
        form->descriptionField()->setText(QStringLiteral("   "));
        form->pointsField()->setText(QStringLiteral("-5"));
        // Refused within the click, before anything is sent, so the error is read without waiting.
        form->submitButton()->click();
        QCOMPARE(form->pointsError()->text(), QStringLiteral("Please enter a valid amount"));
        // Zero is the lowest price accepted, so correcting just this field lets the same form be
        // stored.
        form->pointsField()->setText(QStringLiteral("0"));
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown<RewardFormDialog>(), 10000);
        // The lookup by the trimmed title fails if the blanks were stored. "-" stands for the null
        // description, where an empty one would give "0/".
        QCOMPARE(value(QStringLiteral("select concat_ws('/', points, coalesce(description, '-')) from public.chore_rewards "
                                      "where title = 'Pizza night'")),
                 QStringLiteral("0/-"));
    }

    // Goes through the tab and the dialogs in light and dark and then in Arabic. Most pictures
    // wait for rows that load late, so that they do not show half-filled screens, and each dialog
    // is rejected before an unrelated one opens.
    void screenshots() {
        for (const bool dark : {false, true}) {
            // The colours are set before the container and window are made, so everything in this
            // round is built in the theme it is shown in.
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            _container = std::make_unique<ProviderContainer>();
            openWindow();
            const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
            auto *tab = new ChoreRewardTab(*_container, _window.get());
            auto *layout = new QVBoxLayout(_window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(tab);
            // Rewards, the three members' balances and the reservations load on their own, so the
            // picture waits for one sign of each.
            QTRY_VERIFY_WITH_TIMEOUT(tab->exchangeButton(kNoDishesReward) && tab->pointCards().size() == 3 &&
                                         tab->completeButton(kBobsIceCream),
                                     10000);
            screenshot(_window.get(), QStringLiteral("chore_reward_tab") + suffix, 250);

            // editReward() takes a reward as a value, so one is filled in here and need not be
            // read from the list.
            ChoreReward::Fields ice;
            ice.id = kIceCreamReward;
            ice.title = QStringLiteral("Ice cream");
            ice.description = QStringLiteral("One scoop, any flavour");
            ice.points = 15;
            tab->editReward(ChoreReward(ice));
            QVERIFY(waitFor<RewardFormDialog>());
            screenshot(_window.get(), QStringLiteral("chore_reward_form") + suffix, 250);
            shown<RewardFormDialog>()->reject();
            // The dialogs on a plain window.
            openWindow();

            auto *choice = ChoreAddSelectionDialog::open(_window.get(), *_container);
            screenshot(_window.get(), QStringLiteral("chore_add_selection") + suffix, 250);
            choice->choose(ChoreAddSelectionDialog::Choice::addToday);
            auto *form = waitFor<ChoreFormDialog>();
            QVERIFY(form);
            // Categories and members arrive after the form opens; without this wait the picture
            // could lack both.
            QTRY_VERIFY(form->categoryField()->button()->isVisible() && !form->memberChips()->chips().isEmpty());
            screenshot(_window.get(), QStringLiteral("chore_form") + suffix, 250);
            form->reject();

            auto *schedules = ChoreScheduleListDialog::open(_window.get(), *_container);
            QTRY_VERIFY_WITH_TIMEOUT(schedules->editButton(kRubbishSchedule), 10000);
            screenshot(_window.get(), QStringLiteral("chore_schedule_list") + suffix, 250);
            QTest::mouseClick(schedules->editButton(kRubbishSchedule), Qt::LeftButton);
            auto *scheduleForm = waitFor<ChoreScheduleFormDialog>();
            QVERIFY(scheduleForm);
            QTRY_VERIFY(!scheduleForm->memberChips()->chips().isEmpty());
            screenshot(_window.get(), QStringLiteral("chore_schedule_form") + suffix, 250);
            // The form lies over the list, so it is closed first and the list after it.
            scheduleForm->reject();
            schedules->reject();

            auto *manager = ChorePresetManageDialog::open(_window.get(), *_container);
            QTRY_VERIFY_WITH_TIMEOUT(manager->editButton(kBathroomPreset), 10000);
            screenshot(_window.get(), QStringLiteral("chore_template_manager") + suffix, 250);
            manager->reject();
            auto *select = ChoreTemplateSelectDialog::open(_window.get(), *_container);
            QTRY_VERIFY_WITH_TIMEOUT(select->card(kBathroomPreset), 10000);
            // A selection card is its fill up to its edge: no border line.
            const QImage card = select->card(kBathroomPreset)->grab().toImage();
            // Compares the topmost pixel with one four rows further in; a border line would differ
            // from the fill. The middle column keeps clear of the corners.
            QCOMPARE(card.pixelColor(card.width() / 2, 0), card.pixelColor(card.width() / 2, 4));
            screenshot(_window.get(), QStringLiteral("chore_template_select") + suffix, 250);
            select->reject();
            auto *templateForm = ChorePresetFormDialog::open(_window.get(), *_container);
            QTRY_VERIFY(templateForm->categoryField()->button()->isVisible());
            screenshot(_window.get(), QStringLiteral("chore_template_form") + suffix, 250);
            templateForm->reject();
            // The next round replaces the container, and so does the Arabic part, so the window
            // that uses it has to go first.
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);

        // Arabic: the lists laid out from the right.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        _container = std::make_unique<ProviderContainer>();
        openWindow();
        auto *schedules = ChoreScheduleListDialog::open(_window.get(), *_container);
        QTRY_VERIFY_WITH_TIMEOUT(schedules->editButton(kRubbishSchedule), 10000);
        screenshot(_window.get(), QStringLiteral("chore_schedule_list_arabic"), 250);
        schedules->reject();
        auto *manager = ChorePresetManageDialog::open(_window.get(), *_container);
        QTRY_VERIFY_WITH_TIMEOUT(manager->editButton(kBathroomPreset), 10000);
        screenshot(_window.get(), QStringLiteral("chore_template_manager_arabic"), 250);
        manager->reject();
        auto *select = ChoreTemplateSelectDialog::open(_window.get(), *_container);
        QTRY_VERIFY_WITH_TIMEOUT(select->card(kBathroomPreset), 10000);
        screenshot(_window.get(), QStringLiteral("chore_template_select_arabic"), 250);
        select->reject();
        auto *choice = ChoreAddSelectionDialog::open(_window.get(), *_container);
        screenshot(_window.get(), QStringLiteral("chore_add_selection_arabic"), 250);
        choice->choose(ChoreAddSelectionDialog::Choice::addToday);
        auto *form = waitFor<ChoreFormDialog>();
        QVERIFY(form);
        QTRY_VERIFY(form->categoryField()->button()->isVisible() && !form->memberChips()->chips().isEmpty());
        screenshot(_window.get(), QStringLiteral("chore_form_arabic"), 250);
        form->reject();
        // Opened directly as a new schedule and switched to weekly, so the picture includes the
        // weekday choice.
        auto *scheduleForm = ChoreScheduleFormDialog::open(_window.get(), *_container);
        QTest::mouseClick(scheduleForm->segment(ChoreRecurrenceType::weekly), Qt::LeftButton);
        // Waits for the tint to arrive, so the picture does not catch it halfway between two
        // types.
        QTRY_COMPARE(scheduleForm->segmentTint(ChoreRecurrenceType::weekly), 1.0);
        screenshot(_window.get(), QStringLiteral("chore_schedule_form_arabic"), 250);
        scheduleForm->reject();
        // The tab gets a window of its own, whose layout it fills alone.
        openWindow();
        auto *tab = new ChoreRewardTab(*_container, _window.get());
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->exchangeButton(kNoDishesReward) && tab->pointCards().size() == 3 &&
                                     tab->completeButton(kBobsIceCream),
                                 10000);
        screenshot(_window.get(), QStringLiteral("chore_reward_tab_arabic"), 250);
        RewardFormDialog::open(_window.get(), *_container);
        QVERIFY(waitFor<RewardFormDialog>());
        screenshot(_window.get(), QStringLiteral("chore_reward_form_arabic"), 250);
        shown<RewardFormDialog>()->reject();
        _window.reset();
        // cleanup() resets the theme but not the locale, so English is restored here for whatever
        // runs next.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(ChoreDialogsTest)
#include "chore_dialogs_test.moc"
