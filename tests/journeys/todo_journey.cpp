// The todo page's main job as a member does it: add a todo with a due date (picked with the mouse),
// a category and an assignee, tick it, change its date with the keyboard, and delete it after the
// confirmation. After each step the stand-in holds what the screen says.

#include "journeys/journey.h"

#include "common/optional_rpc_path.h"

#include "i18n/locale_settings.h"

#include <QUuid>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

const QString kErrands = QStringLiteral("61000000-0000-4000-8000-000000000003");

} // namespace

class TodoJourney : public QObject {
    Q_OBJECT

private slots:
    void addTickRedateDelete_data() { Journey::addVariantRows(); }
    void addTickRedateDelete() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString title = journey.prefix() + QStringLiteral("post the letters");
        journey.atEnd(QStringLiteral("delete from public.todos where title like '%1%%'").arg(journey.prefix()));
        const QString where = QStringLiteral(" from public.todos where title = '%1'").arg(title);
        QVERIFY(journey.openPage(DesktopPage::todo));

        // Add: title, a day picked with the mouse, a category and an assignee from their pickers.
        QVERIFY(journey.click(QStringLiteral("todoAddButton")));
        QVERIFY(journey.typeInto(QStringLiteral("todoTitleField"), title));
        QCOMPARE(journey.textOf(QStringLiteral("todoDateBox")), t().todo().selectDate());
        QVERIFY(journey.click(QStringLiteral("todoDateBox")));
        QVERIFY(journey.waitFind(QStringLiteral("datePickerDialog")));
        const QDate due = Journey::today().addDays(3);
        QVERIFY(journey.pickDay(due));
        QVERIFY(journey.waitFind(QStringLiteral("todoFormDialog")));
        QVERIFY2(journey.waitUntil([&] { return journey.textOf(QStringLiteral("todoDateBox")) != t().todo().selectDate(); },
                                   QStringLiteral("the picked date in the form")),
                 "the picked date never reached the form");
        QVERIFY(journey.click(QStringLiteral("todoCategoryRow")));
        QVERIFY(journey.waitFind(QStringLiteral("categoryPickerDialog")));
        QVERIFY(journey.click(QStringLiteral("Errands")));
        QVERIFY(journey.waitFind(QStringLiteral("todoFormDialog")));
        QVERIFY(journey.click(QStringLiteral("todoAssigneeRow")));
        QVERIFY(journey.waitFind(QStringLiteral("memberPickerDialog")));
        QVERIFY(journey.click(QStringLiteral("Bob")));
        QVERIFY(journey.waitFind(QStringLiteral("todoFormDialog")));
        // A sub-task, added with the form's own button: its new row comes into view.
        QVERIFY(journey.typeInto(QStringLiteral("todoSubTaskInput"), QStringLiteral("Bring the receipt")));
        QVERIFY(journey.click(QStringLiteral("todoSubTaskAdd")));
        QVERIFY2(journey.waitUntil(
                     [&] {
                         QWidget *added = journey.find(QStringLiteral("todoSubTaskTitle"));
                         return added != nullptr && !added->visibleRegion().isEmpty();
                     },
                     QStringLiteral("the new sub-task row in view")),
                 "the new sub-task row is not in view");
        journey.screenshot(QStringLiteral("form-filled"));
        QVERIFY(journey.click(QStringLiteral("todoFormSave")));
        QVERIFY(journey.waitStored(
            QStringLiteral("select due_date::date, category_id, (select string_agg(user_id::text, ',') from"
                           " public.todo_assignees a where a.todo_id = t.id) from public.todos t where title = '%1'")
                .arg(title),
            QStringLiteral("%1|%2|%3").arg(due.toString(Qt::ISODate), kErrands, demo::kBobInSato)));
        QVERIFY(journey.waitGone(QStringLiteral("todoFormDialog")));
        const QString id = journey.sql(QStringLiteral("select id") + where);
        QVERIFY(journey.waitStored(
            QStringLiteral("select string_agg(title, ',') from public.todo_subtasks where todo_id = '%1'").arg(id),
            QStringLiteral("Bring the receipt")));
        QWidget *card = journey.waitFind(QStringLiteral("todoCard_") + id);
        QVERIFY(card);
        journey.screenshot(QStringLiteral("added"));

        // Tick it on its card.
        QWidget *tick = card->findChild<QWidget *>(QStringLiteral("todoToggle"));
        // Click to the list painted without the card (completed todos are hidden).
        const Journey::Wait ticked = journey.measure(
            QStringLiteral("todos: tick a todo"), [&] { return journey.click(tick); },
            [&] { return journey.find(QStringLiteral("todoCard_") + id) == nullptr; });
        QVERIFY(ticked.longestBlockMs >= 0);
        QVERIFY(journey.waitStored(QStringLiteral("select completed") + where, QStringLiteral("t")));

        // Completed todos are hidden until the switch shows them.
        QVERIFY(journey.waitGone(QStringLiteral("todoCard_") + id));
        QVERIFY(journey.click(QStringLiteral("todoShowCompletedSwitch")));

        // A new date with the keyboard: the picker opens on the due day; Right and Enter take the next.
        card = journey.waitFind(QStringLiteral("todoCard_") + id);
        QVERIFY(card);
        QVERIFY(journey.click(card, QPoint(card->width() / 2, 12)));
        QVERIFY(journey.waitFind(QStringLiteral("todoFormDialog")));
        QVERIFY(journey.waitUntil([&] { return journey.textOf(QStringLiteral("todoTitleField")) == title; },
                                  QStringLiteral("the todo in the edit form")));
        QVERIFY(journey.click(QStringLiteral("todoDateBox")));
        QVERIFY(journey.waitFind(QStringLiteral("datePickerDialog")));
        QVERIFY(journey.press(Qt::Key_Right));
        QVERIFY(journey.press(Qt::Key_Return));
        QVERIFY(journey.waitFind(QStringLiteral("todoFormDialog")));
        QVERIFY(journey.click(QStringLiteral("todoFormSave")));
        QVERIFY(journey.waitStored(QStringLiteral("select due_date::date") + where,
                                   due.addDays(journey.variant() == Journey::Variant::arabic ? -1 : 1)
                                       .toString(Qt::ISODate)));
        QVERIFY(journey.waitGone(QStringLiteral("todoFormDialog")));

        // Delete from the edit form, after the confirmation.
        card = journey.waitFind(QStringLiteral("todoCard_") + id);
        QVERIFY(card);
        QVERIFY(journey.click(card, QPoint(card->width() / 2, 12)));
        QVERIFY(journey.click(QStringLiteral("todoFormDelete")));
        QVERIFY(journey.waitFind(QStringLiteral("todoConfirmDialog")));
        journey.screenshot(QStringLiteral("delete-question"));
        QVERIFY(journey.click(QStringLiteral("todoConfirmAccept")));
        QVERIFY(journey.waitStored(QStringLiteral("select count(*)") + where, QStringLiteral("0")));
        QVERIFY(journey.waitGone(QStringLiteral("todoFormDialog")));
        QVERIFY(journey.waitGone(QStringLiteral("todoCard_") + id));
    }

    // An edit of the sub-tasks that fails at its last step (removing one; on this backend the
    // sub-tasks are stored by separate requests): the added sub-task and the tick are stored
    // already. Cancelled and opened again, the form shows what is stored, and saving it keeps that.
    void subTaskEditFailingPartWayThenSavedAgain_data() { Journey::addVariantRows(); }
    void subTaskEditFailingPartWayThenSavedAgain() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString tick = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString drop = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString untrigger = QStringLiteral("drop trigger if exists journey_refuse_subtask_delete on public.todo_subtasks;"
                                                 "drop function if exists public.journey_refuse_subtask_delete();");
        journey.atEnd(untrigger + QStringLiteral("delete from public.todos where title like '%1%%'").arg(journey.prefix()));
        journey.sql(QStringLiteral("insert into public.todos (id, title, group_id, created_user_id, due_date) values "
                                   "('%1', '%2', '%3', '%4', '%7');"
                                   "insert into public.todo_subtasks (id, todo_id, title, sort_order) values "
                                   "('%5', '%1', 'Tick me', 0), ('%6', '%1', 'Drop me', 1);")
                        .arg(id, journey.prefix() + QStringLiteral("pack the tent"), demo::kSato, demo::kAliceInSato,
                             tick, drop, Journey::today().toString(Qt::ISODate)));
        journey.sql(QStringLiteral("create function public.journey_refuse_subtask_delete() returns trigger "
                                   "language plpgsql as $$ begin raise exception 'refused'; end $$;"
                                   "create trigger journey_refuse_subtask_delete before delete on public.todo_subtasks "
                                   "for each row when (old.todo_id = '%1') execute function "
                                   "public.journey_refuse_subtask_delete();")
                        .arg(id));
        const QString stored = QStringLiteral("select string_agg(title || ':' || completed, ',' order by title) "
                                              "from public.todo_subtasks where todo_id = '%1'")
                                   .arg(id);
        // With the server function the edit fails whole; without it the steps before the delete stay.
        const bool parts = backendLacksOptionalFunctions();
        const QString partWay = parts ? QStringLiteral("Added:false,Drop me:false,Tick me:true")
                                      : QStringLiteral("Drop me:false,Tick me:false");
        QVERIFY(journey.openPage(DesktopPage::todo));

        QWidget *card = journey.waitFind(QStringLiteral("todoCard_") + id);
        QVERIFY(card);
        QVERIFY(journey.click(card, QPoint(card->width() / 2, 12)));
        QVERIFY(journey.waitFind(QStringLiteral("todoFormDialog")));
        QVERIFY(journey.typeInto(QStringLiteral("todoSubTaskInput"), QStringLiteral("Added")));
        QVERIFY(journey.click(QStringLiteral("todoSubTaskAdd")));
        QWidget *tickRow = journey.waitFind(QStringLiteral("todoSubTaskRow_") + tick);
        QVERIFY(tickRow);
        QVERIFY(journey.click(journey.findInside(tickRow, QStringLiteral("todoSubTaskToggle"))));
        QWidget *dropRow = journey.waitFind(QStringLiteral("todoSubTaskRow_") + drop);
        QVERIFY(dropRow);
        QVERIFY(journey.click(journey.findInside(dropRow, QStringLiteral("todoSubTaskRemove"))));
        QVERIFY(journey.click(QStringLiteral("todoFormSave")));
        // The failed save says nothing: the dialog stays open, its Save usable again once the
        // write has ended.
        const auto saveUsable = [&] {
            QWidget *save = journey.find(QStringLiteral("todoFormSave"));
            return save && save->isEnabled();
        };
        QVERIFY(journey.waitUntil([&] { return !saveUsable(); }, QStringLiteral("the save under way")));
        QVERIFY(journey.waitUntil(saveUsable, QStringLiteral("the failed save leaves the form open")));
        QCOMPARE(journey.textOf(QStringLiteral("todoFormError")), QString());
        QVERIFY(journey.find(QStringLiteral("todoFormDialog")));
        QCOMPARE(journey.sql(stored), partWay);
        journey.screenshot(QStringLiteral("subtasks-failed-part-way"));
        journey.sql(untrigger);

        // Cancel: the page reads what was stored, and the form opened again starts from it.
        QVERIFY(journey.click(QStringLiteral("todoFormCancel")));
        QVERIFY(journey.waitGone(QStringLiteral("todoFormDialog")));
        card = journey.waitFind(QStringLiteral("todoCard_") + id);
        QVERIFY(card);
        QVERIFY(journey.waitUntil(
            [&] {
                card = journey.find(QStringLiteral("todoCard_") + id);
                return card && card->findChildren<QWidget *>(QStringLiteral("todoSubTaskToggle")).size() == (parts ? 3 : 2);
            },
            QStringLiteral("the card shows the stored sub-tasks")));
        QVERIFY(journey.click(card, QPoint(card->width() / 2, 12)));
        QVERIFY(journey.waitFind(QStringLiteral("todoFormDialog")));
        const QString badge = parts ? QStringLiteral("1/3") : QStringLiteral("0/2");
        QVERIFY(journey.waitUntil([&] { return journey.textOf(QStringLiteral("todoSubTaskBadge")) == badge; },
                                  QStringLiteral("the form shows the stored sub-tasks")));
        QVERIFY(journey.click(QStringLiteral("todoFormSave")));
        QVERIFY(journey.waitGone(QStringLiteral("todoFormDialog")));
        QCOMPARE(journey.sql(stored), partWay);
    }
};

QTEST_MAIN(TodoJourney)
#include "todo_journey.moc"
