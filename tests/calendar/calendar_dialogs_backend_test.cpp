// The calendar's dialogs against the stand-in, driven headless on a plain window: an event created
// through the form with a member, an alert and a weekly rule shows in every week of the month, one
// occurrence and then the rest are deleted through the detail dialog; members are chosen in the
// order tapped; the label manager's drag reorders the stored labels; screenshots of the form, the
// recurrence picker, the detail and the label manager (light, dark and Japanese).

#include "common/test_helpers.h"
#include "calendar/calendar_backend_fixture.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "repository/calendar_repository.h"
#include "state/calendar/add_event_notifier.h"
#include "state/calendar/calendar_state.h"
#include "ui/widget/calendar/alert_picker_dialog.h"
#include "ui/widget/calendar/event_detail_dialog.h"
#include "ui/widget/calendar/event_form_dialog.h"
#include "ui/widget/calendar/manage_labels_dialog.h"
#include "ui/widget/calendar/member_selection_dialog.h"
#include "ui/widget/calendar/recurrence_picker_dialog.h"
#include "widgets/reorderable_list.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using kivelo::test::visibleDialog;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::calendar;
using namespace Qt::StringLiterals;

namespace {

// The tests find, count and delete their own events by this title alone. It is put between single
// quotes in the SQL without escaping, so it must not contain an apostrophe, and an event of other
// data with the same title would be counted and deleted too.
const QString kTitle = u"Piano lesson (dialog test)"_s;

// Without KIVELO_SCREENSHOT_DIR it returns at once, so an ordinary run writes no images. Pending
// events are handled before the grab so that paints and layouts already queued are in the picture.
void screenshot(QWidget *widget, const QString &name) {
    const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}


// A check that fails here returns from this helper only. The test is marked as failed, but the
// caller goes on with its next line.
void click(QWidget *parent, const QString &name) {
    QWidget *target = parent->findChild<QWidget *>(name);
    QVERIFY2(target, qPrintable(name));
    QVERIFY(QTest::qWaitFor([&] { return target->isVisible() && !target->rect().isEmpty(); }, 5000));
    // The point lies 8 pixels from the left edge at half height, so a row 40 pixels high is hit at
    // (8, 20) whatever its width.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
}

} // namespace

// The tests share one signed-in backend fixture, while the provider container and the window are
// made anew. A dialog is opened on the window, found again as the visible one of its type and
// driven by object names; the outcome is then read from the providers, through the repository or
// with plain SQL. The members are declared so that they are destroyed in the order window,
// container, fixture, which cleanup also follows for the first two.
class CalendarDialogsBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CalendarBackendFixture> _fx;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;

    // Replaces the window of an earlier call, and dialogs that are children of the old one are
    // destroyed with it. A test calls this before it passes _window.get() to a dialog.
    QWidget *window(int width = 1000) {
        _window = std::make_unique<QWidget>();
        _window->resize(width, 800);
        _window->show();
        return _window.get();
    }

    // Our event's occurrences in March 2030, as the calendar shows them.
    QList<QDate> shownDays() {
        auto source = _container->read(appointmentDataSourceProvider);
        // The month is loaded again on each call, so a deletion made just before shows up. The end
        // is midnight of April 1st.
        awaitTask(source->loadData(Timestamp::local(2030, 3, 1), Timestamp::local(2030, 4, 1)));
        QList<QDate> days;
        for (const Event &e : source->shownEvents()) {
            // The day is taken after the change to local time, because the UTC day can differ: in
            // a zone nine hours ahead, 08:00 is still 23:00 of the day before in UTC.
            if (e.title() == kTitle) days.append(e.startDatetime().toLocal().date());
        }
        // The comparison with a fixed list should not depend on the order in which the source
        // hands out its events.
        std::sort(days.begin(), days.end());
        return days;
    }

    // Searches what the source already holds and loads nothing, so shownDays has to run first, and
    // again after a deletion. Without a match on that day it returns nullopt. The event is
    // returned by value and stays usable when the source is loaded again.
    std::optional<Event> occurrenceOn(const QDate &day) {
        auto source = _container->read(appointmentDataSourceProvider);
        for (const Event &e : source->shownEvents()) {
            if (e.title() == kTitle && e.startDatetime().toLocal().date() == day) return e;
        }
        return std::nullopt;
    }

    // Goes the whole way of a user: detail dialog, delete button, the question's option, then the
    // message on the window. The occurrence must belong to a repeating event, since only the
    // question for those is awaited here.
    void deleteThrough(const Event &occurrence, const QString &option, const QString &message) {
        // A bar left from an earlier deletion would end the wait below at once and offer its old
        // message for comparison. On the first call there is none, and deleting a null pointer
        // does nothing.
        delete _window->findChild<SnackBar *>();
        launch(EventDetailDialog::open(_window.get(), *_container, occurrence));
        auto *detail = visibleDialog<EventDetailDialog>(8000);
        QVERIFY(detail);
        QVERIFY(detail->event().isRecurringEvent());
        click(detail, u"eventDetailDelete"_s);
        auto *question = visibleDialog<RecurringDeleteDialog>(8000);
        QVERIFY(question);
        click(question, option);
        QVERIFY(QTest::qWaitFor([&] { return _window->findChild<SnackBar *>() != nullptr; }, 8000));
        QCOMPARE(_window->findChild<SnackBar *>()->text(), message);
    }

private slots:
    // The fixture reports through error whether it could be set up. A skip here leaves out the
    // test functions, but cleanupTestCase still runs, which is why it checks _fx->backend before
    // using it.
    void initTestCase() {
        QString error;
        _fx = std::make_unique<CalendarBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        AppStyle::install();
    }

    void init() {
        // Signing in comes before the container, so providers created in it later already find
        // Alice and her group.
        _fx->signIn(u"alice@kivelo.test"_s, kSatoGroup, kAliceMember);
        _container = std::make_unique<ProviderContainer>();
    }

    // The dialogs were given a reference to the container, so the window with its dialogs goes
    // first. This also runs after a failed test, which is why the theme is reset here as well as
    // in the screenshot test.
    void cleanup() {
        _window.reset();
        _container.reset();
        AppTheme::instance().setColors(std::nullopt);
        // Removes the rows outright, including those that only carry a deleted_at mark.
        if (_fx && _fx->backend) _fx->sql(u"delete from public.events where title = '%1';"_s.arg(kTitle));
    }

    void cleanupTestCase() {
        if (_fx && _fx->backend) _fx->restoreSeed();
    }

    void createShowAndDeleteAWeeklyEvent() {
        window();
        std::optional<bool> result;
        // The coroutine gets its pointers as parameters, which are copied into its frame. Captures
        // would live in the temporary lambda object, which is gone after this statement while the
        // dialog is still open.
        launch([](CalendarDialogsBackendTest *self, std::optional<bool> *out) -> QCoro::Task<void> {
            *out = co_await EventFormDialog::open(self->_window.get(), *self->_container, Timestamp::local(2030, 3, 4, 10, 20));
        }(this, &result));
        auto *form = visibleDialog<EventFormDialog>(8000);
        QVERIFY(form);
        QTRY_VERIFY(form->isInitialised());
        QTest::keyClicks(form->findChild<QLineEdit *>(u"eventTitleField"_s), kTitle);

        // Bob joins through the member dialog.
        click(form, u"eventMembersRow"_s);
        auto *members = visibleDialog<MemberSelectionDialog>(8000);
        QVERIFY(members);
        QTRY_VERIFY(members->findChild<QWidget *>(u"memberRow_"_s + kBobMember));
        click(members, u"memberRow_"_s + kBobMember);
        // Alice, who is signed in, is already chosen for a new event, so Bob's tap adds him behind
        // her.
        QTRY_COMPARE(members->selectedIds(), (QStringList{kAliceMember, kBobMember}));
        click(members, u"memberSelectionDone"_s);
        QTRY_COMPARE(_container->read(addEventProvider).joinedUserIds, (QStringList{kAliceMember, kBobMember}));

        // An alert ten minutes before.
        click(form, u"eventAlertsRow"_s);
        auto *alerts = visibleDialog<AlertPickerDialog>(8000);
        QVERIFY(alerts);
        click(alerts, u"alertOption_10"_s);
        QTRY_COMPARE(alerts->selectedTimes(), QList<int>{10});
        click(alerts, u"alertPickerDone"_s);
        QCOMPARE(_container->read(addEventProvider).selectedAlertTimes, QList<int>{10});

        // Weekly on the start's weekday (Monday).
        click(form, u"eventRepeatRow"_s);
        auto *repeat = visibleDialog<RecurrencePickerDialog>(8000);
        QVERIFY(repeat);
        QTest::mouseClick(repeat->findChild<QCheckBox *>(u"recurrenceSwitch"_s), Qt::LeftButton);
        click(repeat, u"recurrenceKind_weekly"_s);
        screenshot(_window.get(), u"calendar_recurrence_picker"_s);
        click(repeat, u"recurrenceSet"_s);
        // Weekdays count from Monday as 1, and March 4th 2030 is a Monday. No day was tapped in
        // the picker, so the 1 comes from the event's start.
        QCOMPARE(_container->read(addEventProvider).setRecurrence->weeklyDays(), std::optional(QList<int>{1}));
        QTest::qWait(200); // the form's paints settle before the screenshot
        screenshot(_window.get(), u"calendar_event_form_new"_s);

        click(form, u"eventFormSave"_s);
        // The result is filled only when the awaited open() finishes, so it stays empty as long as
        // the form is open.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(result, std::optional<bool>(true));

        // These are all the Mondays of March 2030. April 1st is a Monday too, but its occurrence
        // lies after the end of the loaded range.
        QCOMPARE(shownDays(), (QList<QDate>{{2030, 3, 4}, {2030, 3, 11}, {2030, 3, 18}, {2030, 3, 25}}));
        const auto first = occurrenceOn(QDate(2030, 3, 4));
        QVERIFY(first);
        const auto loaded = awaitTask(_container->read(calendarRepositoryProvider)->getEvent(first->id(), first->startDatetime()));
        QVERIFY(loaded);
        QStringList joined;
        for (const User &u : loaded->joinedUsers()) joined.append(u.id());
        // Both lists are sorted because only who joined matters here, not the order in which the
        // users are stored.
        joined.sort();
        QStringList expected{kAliceMember, kBobMember};
        expected.sort();
        QCOMPARE(joined, expected);
        QCOMPARE(loaded->eventAlerts().size(), 1);
        QCOMPARE(loaded->eventAlerts().first().alertTime(), 10);

        // One occurrence, then the rest from the first occurrence on (which is all of them).
        deleteThrough(*occurrenceOn(QDate(2030, 3, 11)), u"deleteThisEventOnly"_s,
                      u"Deleted \"%1\" for this event"_s.arg(kTitle));
        QCOMPARE(shownDays(), (QList<QDate>{{2030, 3, 4}, {2030, 3, 18}, {2030, 3, 25}}));
        // Looked up afresh, since shownDays has loaded the month again after the first deletion.
        const auto original = occurrenceOn(QDate(2030, 3, 4));
        QVERIFY(original);
        deleteThrough(*original, u"deleteThisAndFuture"_s,
                      u"Deleted \"%1\" for this event and future events"_s.arg(kTitle));
        QCOMPARE(shownDays(), QList<QDate>{});
        // Rows marked with deleted_at do not count as live events. The answer comes as text, so it
        // is trimmed and compared with "0".
        QCOMPARE(_fx->sql(u"select count(*) from public.events where title = '%1' and deleted_at is null;"_s.arg(kTitle)).trimmed(),
                 u"0"_s);
    }

    // A failed save keeps the form open with what was typed, without a message.
    void aFailedSaveKeepsTheForm() {
        window();
        // Without the insert right the database itself refuses the write, so the form meets a real
        // failure and not a simulated one.
        _fx->sql(u"revoke insert on public.events from authenticated;"_s);
        auto *form = new EventFormDialog(*_container, std::nullopt, Timestamp::local(2030, 3, 4, 10), _window.get());
        // Becomes null if the dialog is destroyed, so the check further down can tell a form that
        // is still open from one that is gone.
        QPointer<EventFormDialog> guard(form);
        form->open();
        QTRY_VERIFY(form->isInitialised());
        QTest::keyClicks(form->findChild<QLineEdit *>(u"eventTitleField"_s), kTitle);
        QTest::keyClicks(form->findChild<QLineEdit *>(u"eventLocationField"_s), u"Hall"_s);
        auto *save = form->findChild<QPushButton *>(u"eventFormSave"_s);
        click(form, u"eventFormSave"_s);
        QVERIFY(!save->isEnabled()); // the write is on its way
        // The button becoming usable again marks the end of the failed attempt; only then is it
        // fair to look at the table and the fields.
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 10000);
        _fx->sql(u"grant insert on public.events to authenticated;"_s);
        QCOMPARE(_fx->sql(u"select count(*) from public.events where title = '%1';"_s.arg(kTitle)).trimmed(), u"0"_s);
        QVERIFY(guard && guard->isVisible());
        QCOMPARE(form->findChild<QLineEdit *>(u"eventTitleField"_s)->text(), kTitle);
        QCOMPARE(form->findChild<QLineEdit *>(u"eventLocationField"_s)->text(), u"Hall"_s);
        QVERIFY(form->findChild<QPushButton *>(u"eventFormSave"_s)->isEnabled());
    }

    // Members are reported in the order tapped, not the list's.
    void membersInTappedOrder() {
        window();
        QList<QStringList> reports;
        auto *dialog = new MemberSelectionDialog(*_container, {}, [&](const QStringList &ids) { reports.append(ids); },
                                                 _window.get());
        dialog->open();
        QTRY_VERIFY(dialog->findChild<QWidget *>(u"memberRow_"_s + kBobMember));
        click(dialog, u"memberRow_"_s + kBobMember);
        // A report may arrive after the click has returned, so each tap is awaited before the next
        // one. The third tap takes Bob out again and leaves Alice.
        QTRY_COMPARE(reports.size(), 1);
        click(dialog, u"memberRow_"_s + kAliceMember);
        QTRY_COMPARE(reports.size(), 2);
        click(dialog, u"memberRow_"_s + kBobMember);
        QTRY_COMPARE(reports.size(), 3);
        QCOMPARE(reports, (QList<QStringList>{{kBobMember}, {kBobMember, kAliceMember}, {kAliceMember}}));
    }

    // Dragging the first label below the last stores the new order.
    void labelManagerReorders() {
        window();
        ManageLabelsDialog::open(_window.get(), *_container);
        auto *manager = visibleDialog<ManageLabelsDialog>(8000);
        QVERIFY(manager);
        QTRY_VERIFY(manager->list() && manager->list()->rowCount() == 4);
        screenshot(_window.get(), u"calendar_label_manager_light"_s);
        ReorderableList *list = manager->list();
        list->beginDrag(0, 5);
        list->dragTo(list->height() + 20);
        // Four rows have five gaps, 0 to 4. A pointer 20 pixels below the list falls into gap 4,
        // under the last row.
        QCOMPARE(list->dropGap(), 4);
        list->endDrag();
        const QString query = u"select string_agg(label, ',' order by sort_order) from public.event_colors "
                              "where group_id = '%1';"_s.arg(kSatoGroup);
        // The write runs in the background, so the query is repeated until the order appears.
        // Moving row 0 behind the other three turns Family, School, Work, Hobby into the list
        // expected here.
        QTRY_COMPARE_WITH_TIMEOUT(_fx->sql(query).trimmed(), u"School,Work,Hobby,Family"_s, 10000);
        QTRY_COMPARE(manager->list()->rows().first()->objectName(), u"labelRow_72000000-0000-4000-8000-000000000002"_s);
        // The stored label order is put back at once, because cleanup removes only events.
        _fx->restoreSeed();
    }

    void screenshots() {
        // An occurrence of a seeded repeating event, in light and dark, and in Japanese.
        const auto swimming =
            awaitTask(CalendarDataSource().fetchEvent(kSwimmingEvent, Timestamp::nowUtc()));
        QVERIFY(swimming);
        for (const bool dark : {false, true}) {
            // The colours are set before the window and its dialogs are built, so everything in
            // the picture is created under the same theme.
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            window(1000);
            launch(EventDetailDialog::open(_window.get(), *_container, *swimming));
            auto *detail = visibleDialog<EventDetailDialog>(8000);
            QVERIFY(detail);
            QTest::qWait(300); // the dialog's paints settle before the screenshot
            screenshot(_window.get(), dark ? u"calendar_event_detail_dark"_s : u"calendar_event_detail_light"_s);
            detail->reject();
            // An event and no start opens the form for editing; a new event is the reverse,
            // nullopt and a start.
            auto *form = new EventFormDialog(*_container, *swimming, std::nullopt, _window.get());
            form->open();
            QTRY_VERIFY(form->isInitialised());
            QTest::qWait(300); // the dialog's paints settle before the screenshot
            screenshot(_window.get(), dark ? u"calendar_event_form_edit_dark"_s : u"calendar_event_form_edit_light"_s);
            form->reject();
            // The light pictures of these two come from the weekly event test and the label test.
            if (dark) {
                auto *picker = new RecurrencePickerDialog(swimming->recurrenceInfo(), swimming->startDatetime(), {}, _window.get());
                picker->open();
                QTest::qWait(200); // the dialog's paints settle before the screenshot
                screenshot(_window.get(), u"calendar_recurrence_picker_dark"_s);
                picker->reject();
                ManageLabelsDialog::open(_window.get(), *_container);
                auto *manager = visibleDialog<ManageLabelsDialog>(8000);
                QVERIFY(manager);
                QTRY_VERIFY(manager->list());
                screenshot(_window.get(), u"calendar_label_manager_dark"_s);
                manager->reject();
            }
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);

        // The locale belongs to one instance shared by the whole process, so it is set before the
        // dialogs are built and put back to English at the end.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ja));
        window(1000);
        auto *form = new EventFormDialog(*_container, *swimming, std::nullopt, _window.get());
        form->open();
        QTRY_VERIFY(form->isInitialised());
        QTest::qWait(300); // the dialog's paints settle before the screenshot
        screenshot(_window.get(), u"calendar_event_form_japanese"_s);
        form->reject();
        launch(EventDetailDialog::open(_window.get(), *_container, *swimming));
        auto *detail = visibleDialog<EventDetailDialog>(8000);
        QVERIFY(detail);
        QTest::qWait(300); // the dialog's paints settle before the screenshot
        screenshot(_window.get(), u"calendar_event_detail_japanese"_s);
        detail->reject();
        _window.reset();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(CalendarDialogsBackendTest)
#include "calendar_dialogs_backend_test.moc"
