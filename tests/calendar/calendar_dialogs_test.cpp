// The calendar's dialogs without a backend: the detail dialog's date line, map address, rows and
// delete questions; the recurrence picker's start values, interval field, weekday taps and result;
// the alert picker's reports; the colour list merged from built-in colours and labels; the event
// form's defaults, title check, all-day switch and how it applies the pickers' reports.

#include "test_times.h"
#include "common/machine_zone.h"
#include "common/test_helpers.h"
#include "data/preferences_service.h"
#include "design_system/app_style.h"
#include "foundation/preference_store.h"
#include "i18n/locale_settings.h"
#include "platform/await_task.h"
#include "state/calendar/add_event_notifier.h"
#include "state/calendar/calendar_state.h"
#include "state/navigation_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/widget/calendar/alert_picker_dialog.h"
#include "ui/widget/calendar/calendar_page_panels.h"
#include "ui/widget/calendar/calendar_settings_dialog.h"
#include "ui/widget/calendar/color_label_picker.h"
#include "ui/widget/calendar/event_detail_dialog.h"
#include "ui/widget/calendar/event_form_dialog.h"
#include "ui/widget/calendar/recurrence_picker_dialog.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using kivelo::test::at;

using kivelo::test::visibleDialog;

using namespace kivelo;
using kivelo::test::awaitTask;
using namespace Qt::StringLiterals;

namespace {


// A plain event on May 1st 2025 from 10:00 to 11:30, neither repeating nor external. The change
// function edits the fields before the Event is built from them, and may be left out. The title
// contains tags on purpose, so that a label reading it as markup would show it differently.
Event sampleEvent(std::function<void(Event::Fields &)> change = {}) {
    Event::Fields f;
    f.id = QStringLiteral("e1");
    f.title = QStringLiteral("Swimming <b>lesson</b>");
    f.startDatetime = at(1, 10);
    f.endDatetime = at(1, 11, 30);
    f.color = QStringLiteral("#8BC34A");
    f.groupId = QStringLiteral("g");
    if (change) change(f);
    return Event(f);
}

// The colour is stored exactly as given, with or without # and in either case, which the colour
// list test relies on. The name may be missing or empty.
EventColor labelOf(const QString &id, const QString &color, std::optional<QString> name) {
    EventColor::Fields f;
    f.id = id;
    f.groupId = QStringLiteral("g");
    f.color = color;
    f.label = name;
    return EventColor(f);
}


// Clicks once the widget is laid out (rows are clickable areas with queued actions).
void clickShown(QWidget *widget) {
    // A null widget ends the helper here, before it is used. Like other checks in a helper, it
    // does not stop the calling test function.
    QVERIFY(widget);
    QVERIFY(QTest::qWaitFor([&] { return widget->isVisible() && !widget->rect().isEmpty(); }, 10000));
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace

// Each test function starts with a new provider container and drives one dialog or a static
// function of it. Dialogs on the stack have no parent; those made with new are placed on the
// window and go with it in cleanup, unless they are destroyed earlier. Results are read from
// callbacks, from widgets found by object name or from the container's providers, and QTRY checks
// are used where an action is queued or a value is loaded.
class CalendarDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;

    // Often called directly as a dialog's parent argument. A second call in the same test replaces
    // the window and destroys the dialogs that are children of the first.
    QWidget *window() {
        _window = std::make_unique<QWidget>();
        _window->resize(900, 760);
        _window->show();
        return _window.get();
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        // The path is set before the first save, so the ids go to a temporary directory that is
        // removed with the test object. The user "me" is the one a new event starts with, and "g"
        // is the group of the sample events.
        PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json")));
        awaitTask(PreferencesService().saveGroupId(QStringLiteral("g")));
        awaitTask(PreferencesService().saveUserId(QStringLiteral("me")));
    }

    void init() { _container = std::make_unique<ProviderContainer>(); }

    // The dialogs were given a reference to the container, so the window that holds them is
    // destroyed first.
    void cleanup() {
        _window.reset();
        _container.reset();
    }

    void dateRangeText_data() {
        QTest::addColumn<Timestamp>("start");
        QTest::addColumn<std::optional<Timestamp>>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("text");
        using End = std::optional<Timestamp>;
        // The end of an all-day event is exclusive when it falls on midnight: May 2nd 00:00 means
        // that May 1st was the last day, and a single day is shown once. In the next row, May 4th
        // 00:00 gives May 3rd as the last day.
        QTest::newRow("all day ending at the next midnight") << at(1, 0) << End(at(2, 0)) << true
                                                              << u"Thu, May 1, 2025（All day）"_s;
        QTest::newRow("all day over three days") << at(1, 0) << End(at(4, 0)) << true
                                                 << u"Thu, May 1, 2025 ～ Sat, May 3, 2025（All day）"_s;
        // Noon is not midnight, so no day is taken off and May 3rd stays the last day.
        QTest::newRow("all day ending at noon keeps its end") << at(1, 0) << End(at(3, 12)) << true
                                                              << u"Thu, May 1, 2025 ～ Sat, May 3, 2025（All day）"_s;
        QTest::newRow("all day without an end") << at(1, 0) << End() << true << u"Thu, May 1, 2025（All day）"_s;
        // Taking a day off here would put the end on April 30th, before the start. The start day
        // alone is shown instead.
        QTest::newRow("all day ending where it starts") << at(1, 0) << End(at(1, 0)) << true
                                                        << u"Thu, May 1, 2025（All day）"_s;
        // On one day the date stands alone on the first line and both times on the second. Over
        // midnight each line carries its own date and time.
        QTest::newRow("timed within a day") << at(1, 10) << End(at(1, 11, 30)) << false
                                            << u"Thu, May 1, 2025\n10:00 ～ 11:30"_s;
        QTest::newRow("timed over midnight") << at(1, 23) << End(at(2, 1)) << false
                                             << u"Thu, May 1, 2025 23:00 ～\nFri, May 2, 2025 01:00"_s;
        QTest::newRow("timed without an end") << at(1, 10) << End() << false << u"Thu, May 1, 2025 10:00"_s;
        // Both moments are given in UTC but must read 10:00 and 11:00, so the text has to be built
        // after the change to local time.
        QTest::newRow("a UTC start shows in local time") << at(1, 10).toUtc() << End(at(1, 11).toUtc()) << false
                                                         << u"Thu, May 1, 2025\n10:00 ～ 11:00"_s;
    }

    void dateRangeText() {
        QFETCH(Timestamp, start);
        QFETCH(std::optional<Timestamp>, end);
        QFETCH(bool, allDay);
        QFETCH(QString, text);
        // The function is static and needs neither a dialog nor a container.
        QCOMPARE(EventDetailDialog::formatDateTimeRange(start, end, allDay), text);
    }

    // The location is only ever an encoded query value: spaces, Japanese text and the characters
    // that would end the query or start a fragment are escaped.
    void mapSearchAddress() {
        // The text holds characters with a meaning in an address: a bare & would end the query
        // value, and a bare # would turn the rest into a fragment.
        const QUrl url = EventDetailDialog::mapSearchUrl(u"渋谷 駅 & #1?x=/"_s);
        QCOMPARE(url.scheme(), u"https"_s);
        QCOMPARE(url.path(), u"/maps/search/"_s);
        QCOMPARE(url.fragment(), QString());
        // The encoded form is compared, since a decoded one could hide a missing escape. The space
        // must be %20, the & %26 and the # %23.
        QCOMPARE(QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)),
                 u"/maps/search/?api=1&query=%E6%B8%8B%E8%B0%B7%20%E9%A7%85%20%26%20%231%3Fx%3D%2F"_s);
    }

    // Optional rows appear only with their data; alerts and repeat always show; an external
    // event has neither edit nor delete; user text is never read as markup.
    void detailRows() {
        QList<QUrl> opened;
        // The opener is one function shared by all detail dialogs. Replacing it records the
        // address instead of starting a browser, and returning true reports success. It is emptied
        // again at the end of the test, because the recorder refers to a local list.
        EventDetailDialog::urlOpener() = [&](const QUrl &url) {
            opened.append(url);
            return true;
        };
        {
            EventDetailDialog plain(*_container, sampleEvent(), {}, {}, nullptr);
            QVERIFY(plain.findChild<QWidget *>(u"eventDetailEdit"_s));
            QVERIFY(plain.findChild<QWidget *>(u"eventDetailDelete"_s));
            // findChild finds hidden widgets as well, so these rows must not have been created at
            // all.
            for (const char *name : {"eventDetailExternal", "eventDetailMembers", "eventDetailPrivate", "eventDetailNotes",
                                     "eventDetailLocationRow", "eventDetailMemoRow"}) {
                QVERIFY2(!plain.findChild<QWidget *>(QLatin1String(name)), name);
            }
            // No alert reads in the current language, and follows a change of it while shown.
            QCOMPARE(plain.findChild<QLabel *>(u"eventDetailAlerts"_s)->text(), u"None"_s);
            awaitTask(LocaleSettings::instance().setLocale(AppLocale::ru));
            QCOMPARE(plain.findChild<QLabel *>(u"eventDetailAlerts"_s)->text(), u"Нет"_s);
            awaitTask(LocaleSettings::instance().setLocale(AppLocale::en));
            QCOMPARE(plain.findChild<QLabel *>(u"eventDetailRepeat"_s)->text(), u"繰り返しなし"_s);
            // QLabel guesses the format by default and would show the sample title's tags as bold
            // text.
            QCOMPARE(plain.findChild<QLabel *>(u"eventDetailTitle"_s)->textFormat(), Qt::PlainText);
        }
        const Event full = sampleEvent([](Event::Fields &f) {
            // This id makes the event an external one, and it is the reason why the two buttons
            // are missing below.
            f.externalCalendarId = u"cal"_s;
            f.isPrivate = true;
            f.location = u"Tokyo Station"_s;
            f.description = u"Bring towels"_s;
            for (const int minutes : {60, 1440}) {
                EventAlert::Fields a;
                a.id = u"a"_s + QString::number(minutes);
                a.eventId = f.id;
                a.alertTime = minutes;
                f.eventAlerts.append(EventAlert(a));
            }
            // A linked note gives the event its notes row, just as the location and the
            // description each bring a row of their own.
            f.notes.append(EventNote({.id = u"n1"_s, .title = u"Packing list"_s}));
        });
        EventDetailDialog dialog(*_container, full, {}, {}, nullptr);
        QVERIFY(!dialog.findChild<QWidget *>(u"eventDetailEdit"_s));
        QVERIFY(!dialog.findChild<QWidget *>(u"eventDetailDelete"_s));
        for (const char *name : {"eventDetailExternal", "eventDetailPrivate", "eventDetailNotes", "eventDetailLocationRow",
                                 "eventDetailMemoRow"}) {
            QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name)), name);
        }
        // 60 minutes read as one hour before and 1440, which is 24 times 60, as one day before.
        // The two are joined with the Japanese comma.
        QCOMPARE(dialog.findChild<QLabel *>(u"eventDetailAlerts"_s)->text(), u"1時間前、1日前"_s);
        dialog.openLocation();
        QCOMPARE(opened.size(), 1);
        // The event's own location goes through the same encoding as in mapSearchAddress.
        // FullyEncoded keeps the %20 visible for the comparison.
        QCOMPARE(opened.first().query(QUrl::FullyEncoded), u"api=1&query=Tokyo%20Station"_s);
        EventDetailDialog::urlOpener() = {};
    }

    // A tap on a linked note closes the dialog first, then asks the layout for the note.
    void noteTapClosesThenRequestsTheNote() {
        const Event withNote = sampleEvent([](Event::Fields &f) { f.notes.append(EventNote({.id = u"n1"_s, .title = u"List"_s})); });
        auto *dialog = new EventDetailDialog(*_container, withNote, {}, {}, window());
        QPointer<EventDetailDialog> guard(dialog);
        std::optional<bool> visibleWhenAsked;
        // The listener notes at the very moment of the request whether the dialog is still
        // visible. A check after the click would see both effects and could not tell which came
        // first. A dialog already destroyed counts as not visible.
        auto subscription = _container->listen(pendingNoteIdProvider, [&](const std::optional<QString> &) {
            visibleWhenAsked = guard && guard->isVisible();
        });
        dialog->open();
        QTRY_VERIFY(dialog->isVisible());
        clickShown(dialog->findChild<QWidget *>(u"eventDetailNote_n1"_s));
        QTRY_COMPARE(_container->read(pendingNoteIdProvider), std::optional<QString>(u"n1"_s));
        QCOMPARE(visibleWhenAsked, std::optional<bool>(false));
    }

    // Deleting asks first; cancel keeps the dialog, a choice closes it and hands the mode over.
    void deleteQuestions_data() {
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<QString>("answer"); // the button pressed in the question
        QTest::addColumn<int>("mode");       // -1: none handed over, -2: delete not called
        // An event that does not repeat has no mode to choose, so its confirmation calls back with
        // nullopt, which the test records as -1.
        QTest::newRow("plain, confirmed") << false << u"confirm"_s << -1;
        QTest::newRow("plain, cancelled") << false << u"cancel"_s << -2;
        QTest::newRow("recurring, this only") << true << u"deleteThisEventOnly"_s << int(RecurrenceDeleteMode::thisEventOnly);
        QTest::newRow("recurring, this and future")
            << true << u"deleteThisAndFuture"_s << int(RecurrenceDeleteMode::thisAndFutureEvents);
        QTest::newRow("recurring, all") << true << u"deleteAllEvents"_s << int(RecurrenceDeleteMode::allEvents);
        QTest::newRow("recurring, cancelled") << true << u"recurringDeleteCancel"_s << -2;
    }

    void deleteQuestions() {
        QFETCH(bool, recurring);
        QFETCH(QString, answer);
        QFETCH(int, mode);
        // Starts as "not called", so a cancelled question has to leave it untouched.
        int got = -2;
        auto *dialog = new EventDetailDialog(*_container, sampleEvent([&](Event::Fields &f) { f.isRecurringEvent = recurring; }), {},
                                             [&](std::optional<RecurrenceDeleteMode> m) { got = m ? int(*m) : -1; },
                                             window());
        QPointer<EventDetailDialog> guard(dialog);
        dialog->open();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"eventDetailDelete"_s), Qt::LeftButton);
        // The kind of event decides the question: three ways to delete and a cancel for a
        // repeating one, a plain confirmation otherwise.
        if (recurring) {
            auto *question = visibleDialog<RecurringDeleteDialog>();
            QVERIFY(question);
            QPointer<RecurringDeleteDialog> asked(question);
            clickShown(question->findChild<QWidget *>(answer));
            // A closed question may be hidden or already destroyed; both count as gone.
            QTRY_VERIFY(!asked || !asked->isVisible());
        } else {
            auto *question = visibleDialog<ConfirmDialog>();
            QVERIFY(question);
            QTest::mouseClick(answer == u"confirm"_s ? question->confirmButton() : question->cancelButton(), Qt::LeftButton);
        }
        if (mode == -2) {
            QTest::qWait(50); // nothing may follow: the dialog is not closed within this time
            QVERIFY(guard && guard->isVisible());
        } else {
            // As with the question, the detail dialog may be hidden or destroyed once a choice is
            // made.
            QTRY_VERIFY(!guard || !guard->isVisible());
        }
        QCOMPARE(got, mode);
    }

    // The three ways to delete a series read in the user's language (they were Japanese in every
    // one, so nobody else could tell which deletes the whole series), and follow a language change.
    void recurringDeleteChoicesInTheUsersLanguage_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("en") << AppLocale::en
                            << QStringList{u"Delete only this event"_s, u"Delete this and following events"_s,
                                           u"Delete all events"_s};
        QTest::newRow("ja") << AppLocale::ja
                            << QStringList{u"この予定のみ削除"_s, u"この予定以降を削除"_s, u"すべての予定を削除"_s};
        QTest::newRow("ar") << AppLocale::ar
                            << QStringList{u"حذف هذا الحدث فقط"_s, u"حذف هذا الحدث والأحداث التالية"_s,
                                           u"حذف جميع الأحداث"_s};
    }
    void recurringDeleteChoicesInTheUsersLanguage() {
        QFETCH(AppLocale, locale);
        QFETCH(QStringList, titles);
        // A failed check returns from the function at once. The guard still puts English back
        // then, so later tests do not run in another language.
        auto restore = qScopeGuard([] { awaitTask(LocaleSettings::instance().setLocale(AppLocale::en)); });
        // The question is opened in a language other than the tested one, so the switch below is a
        // real change in each row. For English it starts in German, for Japanese and Arabic in
        // English.
        awaitTask(LocaleSettings::instance().setLocale(locale == AppLocale::en ? AppLocale::de : AppLocale::en));
        auto *question = new RecurringDeleteDialog(u"Standup"_s, window());
        question->open();
        awaitTask(LocaleSettings::instance().setLocale(locale));
        // The names stand in the same order as the titles in the data rows, since both are read
        // with the same index.
        const char *names[] = {"deleteThisEventOnly", "deleteThisAndFuture", "deleteAllEvents"};
        for (int i = 0; i < 3; ++i) {
            QWidget *box = question->findChild<QWidget *>(QString::fromLatin1(names[i]));
            QVERIFY2(box, names[i]);
            QStringList shown;
            // A choice may hold more than one label, so all its texts are collected and the title
            // must be one of them, complete.
            for (QLabel *label : box->findChildren<QLabel *>()) shown << label->text();
            QVERIFY2(shown.contains(titles[i]), qPrintable(shown.join(u" | ")));
        }
        question->reject();
    }

    // Without a rule, for a start on Wednesday the 17th: off; weekly picks Wednesday; the weekday
    // form starts at the third Wednesday; the end date is a year from now.
    // Every country shows the text of its own key in the current language; the key-path lookup
    // serves as the reference for which key that is.
    void holidayCountryNamesFollowTheLanguage_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<int>("country");
        QTest::addColumn<QString>("name");
        // One written-out name per language pins the result to real text. Without it, the
        // comparison with the key lookup could not notice a name that is wrong in both.
        QTest::newRow("en japan") << AppLocale::en << int(HolidayLanguageType::japan) << u"Japan"_s;
        QTest::newRow("ru unitedStates") << AppLocale::ru << int(HolidayLanguageType::unitedStates) << u"США"_s;
        QTest::newRow("tr hongKong") << AppLocale::tr << int(HolidayLanguageType::hongKong) << u"Hong Kong"_s;
        QTest::newRow("zhTw indonesia") << AppLocale::zhTw << int(HolidayLanguageType::indonesia) << u"印尼"_s;
    }
    void holidayCountryNamesFollowTheLanguage() {
        QFETCH(AppLocale, locale);
        QFETCH(int, country);
        QFETCH(QString, name);
        auto restore = qScopeGuard([] { awaitTask(LocaleSettings::instance().setLocale(AppLocale::en)); });
        awaitTask(LocaleSettings::instance().setLocale(locale));
        QCOMPARE(holidayCountryName(HolidayLanguageType(country)), name);
        for (HolidayLanguageType each : allHolidayLanguageTypes()) {
            // section with 1 keeps what follows the first dot, so a name ending in ".japan" gives
            // the key holidayLanguageType.japan. A new country needs a text under its own key to
            // pass.
            const QString key = u"holidayLanguageType."_s + toString(each).section(u'.', 1);
            QCOMPARE(holidayCountryName(each), t()[key].text());
        }
    }

    // The 17th lies in the third week counted by sevens, since (17 - 1) / 7 + 1 is 3, and
    // Wednesday is weekday 3 when Monday is 1.
    void recurrenceStartValues() {
        const Timestamp wednesday = Timestamp::local(2025, 9, 17, 9);
        RecurrencePickerDialog picker(std::nullopt, wednesday, {}, nullptr);
        QVERIFY(!picker.isRepeating());
        // While repeating is off there is no rule at all, although the other values are already
        // filled in.
        QVERIFY(!picker.buildRecurrence());
        QCOMPARE(picker.selectedWeekdays(), QList<int>{3});
        QCOMPARE(picker.monthlyWeekNumber(), 3);
        QCOMPARE(picker.monthlyWeekday(), 3);
        // The proposed end is counted from the clock's today, not from the event's start, so it is
        // compared with AppClock and not with a fixed date.
        QCOMPARE(picker.endDate(), AppClock::today().addDays(365));
        picker.setRepeating(true);
        // Switching on without choosing anything gives a daily rule with an interval of one.
        QVERIFY(picker.buildRecurrence()->recurrenceType() == EventRecurrenceType::daily);
        QCOMPARE(picker.buildRecurrence()->intervalCount(), std::optional<int>(1));
        QCOMPARE(picker.firstEndDate(), QDate(2025, 9, 17));
        // The end may be chosen from the start day up to 3650 days after it, both measured from
        // the event's start and not from today.
        QCOMPARE(picker.lastEndDate(), QDate(2025, 9, 17).addDays(3650));
        picker.applyPickedEndDate(QDate(2025, 9, 16)); // before the start: refused
        // The refused day leaves the earlier value in place; it is not moved to the nearest
        // allowed day.
        QCOMPARE(picker.endDate(), AppClock::today().addDays(365));

        // The 30th is that weekday's last in the month.
        RecurrencePickerDialog late(std::nullopt, Timestamp::local(2025, 9, 30, 9), {}, nullptr);
        QCOMPARE(late.monthlyWeekNumber(), -1);
    }

    // Stored rules open as they were; the result takes only what the chosen kind uses.
    void recurrenceFromStoredRules() {
        const Timestamp start = Timestamp::local(2025, 9, 17, 9);
        EventRecurrence::Fields monthly;
        monthly.recurrenceType = EventRecurrenceType::monthly;
        monthly.monthlyByDay = true;
        monthly.monthlyWeekNumber = 2;
        monthly.monthlyWeekday = 5;
        monthly.recurrenceEndDate = Timestamp::local(2026, 1, 1);
        // The stored rule means the second Friday, while the start is a third Wednesday. The
        // values 2 and 5 below therefore show that the rule wins over the start.
        RecurrencePickerDialog picker(EventRecurrence(monthly), start, {}, nullptr);
        QVERIFY(picker.isRepeating() && !picker.isMonthlyByDate() && picker.hasEndDate());
        auto rule = picker.buildRecurrence();
        QCOMPARE(rule->monthlyWeekNumber(), std::optional<int>(2));
        QCOMPARE(rule->monthlyWeekday(), std::optional<int>(5));
        QVERIFY(rule->monthlyByDay());
        QCOMPARE(rule->recurrenceEndDate(), std::optional(Timestamp::local(2026, 1, 1)));
        // Although the picker proposes a weekday from the start, it does not leak into a monthly
        // rule.
        QVERIFY(!rule->weeklyDays());

        EventRecurrence::Fields yearly;
        yearly.recurrenceType = EventRecurrenceType::yearly;
        yearly.yearlyMonth = 1;
        yearly.yearlyDay = 2;
        // The stored date is January 2nd, but the result says September 17th: for a yearly rule
        // the month and day are taken from the event's start.
        rule = RecurrencePickerDialog(EventRecurrence(yearly), start, {}, nullptr).buildRecurrence();
        QCOMPARE(rule->yearlyMonth(), std::optional<int>(9));
        QCOMPARE(rule->yearlyDay(), std::optional<int>(17));
        // The stored rule had no interval, and the picker fills in one.
        QCOMPARE(rule->intervalCount(), std::optional<int>(1));
    }

    // The last chosen weekday cannot be taken away; new days join at the end.
    void weekdayTaps() {
        EventRecurrence::Fields weekly;
        weekly.recurrenceType = EventRecurrenceType::weekly;
        weekly.weeklyDays = QList<int>{1, 3};
        RecurrencePickerDialog picker(EventRecurrence(weekly), Timestamp::local(2025, 9, 17), {}, nullptr);
        // With two days chosen, tapping one of them takes it away. The same tap on Monday, then
        // the only day left, changes nothing, so a weekly rule keeps a day to repeat on.
        picker.tapWeekday(3);
        QCOMPARE(picker.selectedWeekdays(), QList<int>{1});
        picker.tapWeekday(1);
        QCOMPARE(picker.selectedWeekdays(), QList<int>{1});
        // This tap goes through the visible button and no longer through tapWeekday, which shows
        // that the button changes the same list.
        QTest::mouseClick(picker.findChild<QPushButton *>(u"recurrenceDay_5"_s), Qt::LeftButton);
        QCOMPARE(picker.selectedWeekdays(), (QList<int>{1, 5}));
        QCOMPARE(picker.buildRecurrence()->weeklyDays(), std::optional(QList<int>{1, 5}));
    }

    void intervalField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("interval");
        // The interval is kept between 1 and 99, and the field itself is corrected, not only the
        // value behind it.
        QTest::newRow("zero becomes one") << u"0"_s << u"1"_s << 1;
        // The digits arrive one by one: 1 and 15 are in range and stay, and the last 0 makes 150,
        // which is cut to 99.
        QTest::newRow("150 becomes 99") << u"150"_s << u"99"_s << 99;
        // The letter never enters the field, which stays empty, and the interval keeps the one it
        // started with.
        QTest::newRow("letters are refused") << u"a"_s << u""_s << 1;
        QTest::newRow("a value in range") << u"12"_s << u"12"_s << 12;
        // Only the letter is dropped; the digit typed after it is accepted as usual.
        QTest::newRow("digits after letters") << u"x7"_s << u"7"_s << 7;
    }

    // Typed into an emptied field; an emptied field keeps the interval it had.
    void intervalField() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, interval);
        RecurrencePickerDialog picker(std::nullopt, Timestamp::local(2025, 9, 17), {}, nullptr);
        picker.setRepeating(true);
        // The weekly form has an interval field with a name of its own, which is the one looked up
        // below.
        picker.setRecurrenceType(EventRecurrenceType::weekly);
        picker.show();
        auto *field = picker.findChild<QLineEdit *>(u"recurrenceWeeklyInterval"_s);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // An empty field has to be allowed for a while. If it jumped back to 1 at once, typing 12
        // would not start from an empty field.
        QCOMPARE(field->text(), QString());
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), shown);
        QCOMPARE(picker.buildRecurrence()->intervalCount(), std::optional<int>(interval));
    }

    // Set hands over the rule (none when switched off); cancel and close hand over nothing.
    void recurrenceButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("switchOff");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("rule");
        QTest::newRow("set") << u"recurrenceSet"_s << false << 1 << true;
        // The callback runs once with no rule, which is how an existing repeat is removed. Cancel
        // differs from it by making no call.
        QTest::newRow("set while off removes the rule") << u"recurrenceSet"_s << true << 1 << false;
        QTest::newRow("cancel") << u"recurrenceCancel"_s << false << 0 << false;
        QTest::newRow("close") << u"recurrencePickerClose"_s << false << 0 << false;
    }

    void recurrenceButtons() {
        QFETCH(QString, button);
        QFETCH(bool, switchOff);
        QFETCH(int, calls);
        QFETCH(bool, rule);
        // The picker opens with a rule, so it starts switched on. The interval of 2 differs from
        // the default of 1, so the last check can tell the stored rule from a new one.
        EventRecurrence::Fields daily;
        daily.recurrenceType = EventRecurrenceType::daily;
        daily.intervalCount = 2;
        // The counter is needed because got is empty in two cases: when nothing was reported and
        // when "no rule" was reported.
        int called = 0;
        std::optional<EventRecurrence> got;
        auto *picker = new RecurrencePickerDialog(EventRecurrence(daily), Timestamp::local(2025, 9, 17),
                                                  [&](const std::optional<EventRecurrence> &r) {
                                                      ++called;
                                                      got = r;
                                                  },
                                                  window());
        picker->open();
        if (switchOff) QTest::mouseClick(picker->findChild<QCheckBox *>(u"recurrenceSwitch"_s), Qt::LeftButton);
        QTest::mouseClick(picker->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(called, calls);
        QCOMPARE(got.has_value(), rule);
        if (rule) QCOMPARE(got->intervalCount(), std::optional<int>(2));
    }

    // Every tick reports the sorted list; clear reports once and hides itself.
    void alertPickerReports() {
        QList<QList<int>> reports;
        // The first argument says whether the event lasts all day, and the second holds the
        // offsets in minutes chosen so far. With none chosen there is nothing to clear, so the
        // clear button starts hidden.
        AlertPickerDialog picker(false, {}, [&](const QList<int> &times) { reports.append(times); }, nullptr);
        picker.show();
        auto *clear = picker.findChild<QPushButton *>(u"alertPickerClear"_s);
        QVERIFY(clear->isHidden());
        clickShown(picker.findChild<QWidget *>(u"alertOption_10"_s));
        // The row's action is queued, so the test waits for its effect before the next step.
        // Otherwise the reports could come in another order.
        QTRY_VERIFY(!clear->isHidden());
        picker.findChild<QWidget *>(u"alertOption_0"_s)->findChild<QCheckBox *>()->click();
        picker.toggleAlertTime(10);
        QTest::mouseClick(clear, Qt::LeftButton);
        // Ticking 10 gives {10}, and ticking 0 puts it in front, {0, 10}. Toggling 10 again leaves
        // {0}, and clear reports the empty list.
        QCOMPARE(reports, (QList<QList<int>>{{10}, {0, 10}, {0}, {}}));
        QVERIFY(clear->isHidden());

        // An offset without a row stays chosen until cleared.
        AlertPickerDialog allDay(true, {90}, [&](const QList<int> &times) { reports.append(times); }, nullptr);
        QVERIFY(allDay.findChild<QWidget *>(u"alertOption_0"_s));
        QVERIFY(!allDay.findChild<QWidget *>(u"alertOption_10"_s));
        allDay.toggleAlertTime(1440);
        // 90 minutes has no row to untick, yet it is still reported next to the 1440 just added.
        // Both pickers append to the same list, so only its last entry is looked at.
        QCOMPARE(reports.last(), (QList<int>{90, 1440}));
    }

    void mergedColorList_data() {
        QTest::addColumn<QList<EventColor>>("labels");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("names");
        // The two empty lists are not compared for this row; the test takes the expected codes
        // from allEventColorTypes instead.
        QTest::newRow("no labels: the ten built-in colours")
            << QList<EventColor>{}
            << QStringList() << QStringList();
        // Codes are matched without regard to # or case, so the second and third labels are the
        // same built-in lime. The first of the two is kept with its code as written; its empty
        // name is replaced by the built-in one, and "Second lime" is dropped. 123456 is not built
        // in, so it moves behind, although it came first.
        QTest::newRow("labels: built-in ones first, then the others in order")
            << QList<EventColor>{labelOf(u"1"_s, u"123456"_s, u"Work"_s), labelOf(u"2"_s, u"#8bc34a"_s, u""_s),
                                 labelOf(u"3"_s, u"8BC34A"_s, u"Second lime"_s)}
            << QStringList{u"#8bc34a"_s, u"123456"_s} << QStringList{u"ライムグリーン"_s, u"Work"_s};
    }

    void mergedColorList() {
        QFETCH(QList<EventColor>, labels);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, names);
        QStringList gotCodes;
        QStringList gotNames;
        for (const ColorItem &item : ColorLabelPicker::mergedColorList(labels)) {
            gotCodes.append(item.code);
            gotNames.append(item.name);
        }
        if (labels.isEmpty()) {
            QStringList builtIn;
            for (const EventColorType type : allEventColorTypes()) builtIn.append(colorCode(type));
            QCOMPARE(gotCodes, builtIn);
            QCOMPARE(gotCodes.size(), 10);
            // The loop above takes its codes from the program itself, so one code is written out
            // to pin down the order and the form without a #.
            QCOMPARE(gotCodes.at(2), u"a9dbe0"_s);
        } else {
            QCOMPARE(gotCodes, codes);
            QCOMPARE(gotNames, names);
        }
    }

    // A new event from 14:35 starts at 14:00 and ends at 15:00 with the default colour, the member
    // joined, no alert and no repeat; all day hides the times and empties the alerts.
    void newEventDefaults() {
        // The start is cut to the full hour, not rounded: 14:35 becomes 14:00, and the end is set
        // one hour later.
        auto *form = new EventFormDialog(*_container, std::nullopt, Timestamp::local(2025, 5, 16, 14, 35), window());
        QPointer<EventFormDialog> guard(form);
        form->open();
        QTRY_VERIFY(form->isInitialised());
        // The member comes from the stored user id and may join after the form is ready, so this
        // is awaited separately.
        QTRY_COMPARE(_container->read(addEventProvider).joinedUserIds, QStringList{u"me"_s});
        const auto text = [&](const char *name) { return form->findChild<QPushButton *>(QLatin1String(name))->text(); };
        QCOMPARE(text("eventStartDate"), u"Fri, May 16, 2025"_s);
        QCOMPARE(text("eventStartTime"), u"14:00"_s);
        QCOMPARE(text("eventEndTime"), u"15:00"_s);
        const auto value = [&](const char *row) {
            // The row's value is read from a property holding the whole text, so the check does
            // not depend on what the label displays.
            return form->findChild<QPushButton *>(QLatin1String(row))->findChild<QLabel *>(u"rowValue"_s)->property("fullText").toString();
        };
        QCOMPARE(value("eventAlertsRow"), u"通知なし"_s);
        QCOMPARE(value("eventRepeatRow"), u"繰り返しなし"_s);
        QCOMPARE(_container->read(addEventProvider).selectedColor, std::optional<QString>(kDefaultEventColor));
        QCOMPARE(form->findChild<QPushButton *>(u"eventFormSave"_s)->text(), u"Create"_s);

        // applyAlerts hands the form a list of minutes directly, so the alert picker need not be
        // opened here.
        form->applyAlerts({10});
        QCOMPARE(value("eventAlertsRow"), u"10分前"_s);
        // The first click turns all day on, which hides the times and drops the alert just set.
        // The second click brings the times back as they were, since hiding did not clear them.
        QTest::mouseClick(form->findChild<QCheckBox *>(u"eventAllDaySwitch"_s), Qt::LeftButton);
        QVERIFY(form->findChild<QPushButton *>(u"eventStartTime"_s)->isHidden());
        QVERIFY(_container->read(addEventProvider).selectedAlertTimes.isEmpty());
        QTest::mouseClick(form->findChild<QCheckBox *>(u"eventAllDaySwitch"_s), Qt::LeftButton);
        QCOMPARE(text("eventStartTime"), u"14:00"_s);

        // A start picked after the end moves the end along.
        form->applyPickedDate(true, QDate(2025, 5, 20));
        QCOMPARE(text("eventEndDate"), u"Tue, May 20, 2025"_s);
        QCOMPARE(text("eventEndTime"), u"15:00"_s);
    }

    // The closed filter tab stacks letters that stand alone, by what a reader takes for one letter,
    // and keeps a word whose letters join whole.
    void filterTabLetters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("letters");
        QTest::newRow("english") << u"Filter"_s << QStringList{u"F"_s, u"i"_s, u"l"_s, u"t"_s, u"e"_s, u"r"_s};
        // The small vowel and the long sound mark each count as a letter and get a place of their
        // own.
        QTest::newRow("japanese") << u"フィルター"_s << QStringList{u"フ"_s, u"ィ"_s, u"ル"_s, u"タ"_s, u"ー"_s};
        // The e and its accent are two code points but one letter to a reader, so they stay
        // together.
        QTest::newRow("accent as a mark") << u"Filtre\u0301"_s
                                          << QStringList{u"F"_s, u"i"_s, u"l"_s, u"t"_s, u"r"_s, u"e\u0301"_s};
        // An empty list means that the name is not taken apart. The letters of Arabic and Hindi
        // words join, so the word is kept whole.
        QTest::newRow("arabic") << u"تصفية"_s << QStringList{};
        QTest::newRow("hindi") << u"फ़िल्टर"_s << QStringList{};
    }

    void filterTabLetters() {
        QFETCH(QString, name);
        QFETCH(QStringList, letters);
        QCOMPARE(CalendarPageToggleStrip::stackedLetters(name), letters);
    }

    // The page's selected moment starts as the household's now: the new event is proposed at the
    // household's hour, whatever the machine's zone (one west of UTC, one east of the household).
    void newEventAtTheHouseholdHour_data() {
        QTest::addColumn<QByteArray>("machineZone");
        // The household's clock says December 14th, 19:17. At that moment it is 02:17 of the same
        // day in Los Angeles and already 00:17 of the 15th in Kiritimati, so using the machine's
        // zone would give a wrong hour in one row and also a wrong date in the other.
        QTest::newRow("west of UTC") << QByteArray("America/Los_Angeles");
        QTest::newRow("east of the household") << QByteArray("Pacific/Kiritimati");
    }

    void newEventAtTheHouseholdHour() {
        QFETCH(QByteArray, machineZone);
        // The zone applies to the whole process and is held only as long as this object lives, so
        // it has to stay a named variable.
        const test::ScopedMachineZone zone(machineZone);
        // The clock is fixed before selectedDateProvider is read below. The container is new for
        // each test, so the provider first takes its value from this moment.
        AppClock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 17), QTimeZone::utc())); // 19:17 household time
        // The guard frees the clock again even when a check ends the test early.
        const auto resetClock = qScopeGuard([] { AppClock::reset(); });
        launch(EventFormDialog::open(window(), *_container, _container->read(selectedDateProvider)), u"test"_s);
        auto *form = visibleDialog<EventFormDialog>(10000);
        QVERIFY(form);
        QTRY_VERIFY(form->isInitialised());
        const auto text = [&](const char *name) { return form->findChild<QPushButton *>(QLatin1String(name))->text(); };
        QCOMPARE(text("eventStartDate"), u"Mon, Dec 14, 2026"_s);
        // 19:17 is cut to the full hour in the household's time, and the end follows one hour
        // later.
        QCOMPARE(text("eventStartTime"), u"19:00"_s);
        QCOMPARE(text("eventEndTime"), u"20:00"_s);
        form->reject();
    }

    // A blank title is refused and nothing is sent; members chosen in the dialog are applied in two
    // passes, and joining somebody turns private off.
    void titleCheckAndMembers() {
        auto *form = new EventFormDialog(*_container, std::nullopt, Timestamp::local(2025, 5, 16, 9), window());
        QPointer<EventFormDialog> guard(form);
        form->open();
        QTRY_VERIFY(form->isInitialised());
        QTRY_COMPARE(_container->read(addEventProvider).joinedUserIds, QStringList{u"me"_s});
        // Three spaces are not an empty text, so this checks that the title is judged without its
        // surrounding blanks.
        QTest::keyClicks(form->findChild<QLineEdit *>(u"eventTitleField"_s), u"   "_s);
        QTest::mouseClick(form->findChild<QPushButton *>(u"eventFormSave"_s), Qt::LeftButton);
        auto *error = form->findChild<QLabel *>(u"eventTitleError"_s);
        QTRY_VERIFY(!error->isHidden());
        QCOMPARE(error->text(), u"Please enter an event title"_s);
        QVERIFY(guard && guard->isVisible());

        QTest::mouseClick(form->findChild<QCheckBox *>(u"eventPrivateSwitch"_s), Qt::LeftButton);
        QTRY_VERIFY(_container->read(addEventProvider).isPrivate);
        // The first pass removes joined members who are not in the list, the second adds those
        // still missing. "me" was there already and keeps the first place, and b and a follow in
        // the order given, so the result is me, b, a and not b, me, a.
        form->applyMembers({u"b"_s, u"me"_s, u"a"_s});
        QCOMPARE(_container->read(addEventProvider).joinedUserIds, (QStringList{u"me"_s, u"b"_s, u"a"_s}));
        QVERIFY(!_container->read(addEventProvider).isPrivate);
        // The switch has to follow the state, or the form would still show the event as private.
        QVERIFY(!form->findChild<QCheckBox *>(u"eventPrivateSwitch"_s)->isChecked());
        // Here the first pass takes out both me and b and the second finds nothing to add. The
        // signed-in user can be removed like anyone else.
        form->applyMembers({u"a"_s});
        QCOMPARE(_container->read(addEventProvider).joinedUserIds, QStringList{u"a"_s});
        // Escape keeps typed input.
        QTest::keyClick(form->findChild<QLineEdit *>(u"eventTitleField"_s), Qt::Key_Escape);
        QVERIFY(guard && guard->isVisible());
    }
};

QTEST_MAIN(CalendarDialogsTest)
#include "calendar_dialogs_test.moc"
