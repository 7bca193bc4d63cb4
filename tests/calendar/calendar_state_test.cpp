// The calendar's settings and view state: defaults and stored values read back (table), the page
// notifier's setters and filters through a container, the appointment list's window (held by day:
// a load's range, a failed load, repeats, an event over several days, a filter change),
// de-duplication and filters, the per-appointment values, and the day list.
#include "data/preferences_service.h"
#include "foundation/preference_store.h"
#include "platform/await_task.h"
#include "state/calendar/calendar_state.h"
#include "state/calendar/manage_labels_notifier.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace kivelo;
using kivelo::test::awaitTask;

namespace {

// The id doubles as the title, and group and creator are fixed, so two events made here differ
// just in what a test passes. The colour goes in exactly as given, with or without "#", because
// the filter tests compare different spellings. Occurrences of one series are made by repeating
// the id with another start.
Event makeEvent(const QString &id, const Timestamp &start, std::optional<Timestamp> end = std::nullopt,
            const QString &color = QStringLiteral("8BC34A"), const QStringList &members = {}, bool holiday = false,
            bool allDay = false) {
    Event::Fields f;
    f.id = id;
    f.title = id;
    f.startDatetime = start;
    f.endDatetime = end;
    f.color = color;
    f.allDay = allDay;
    f.groupId = QStringLiteral("g");
    f.createdUserId = QStringLiteral("u");
    f.isHoliday = holiday;
    for (const auto &m : members) {
        f.joinedUsers.append(User::fromJson(QJsonObject{{"id", m}, {"created_at", "2024-01-01T00:00:00Z"}}));
    }
    return Event(f);
}

// Keeps order and repeats, so a comparison with an expected list checks the sequence and the count
// of events as well as which ones are there.
QStringList ids(const QList<Event> &events) {
    QStringList out;
    for (const auto &e : events) out << e.id();
    return out;
}

// A data source over the hooks alone: with no household chosen the backend read brings nothing,
// and the holiday hook brings `next` for every load (or fails when `fails` is set).
struct Loads {
    // Returned whole whatever range is asked for, so a test can put events outside the loaded
    // range into a result. Assign it before each load; it stays set until changed.
    QList<Event> next;
    bool fails = false;
    // Both filter lists are read through the hooks when the source asks for them. Changing them
    // here has to be followed by changedFilter() for the held days to follow.
    QStringList colors;
    QStringList members;

    // The hooks capture this object by pointer, so a Loads must outlive its source and stay at the
    // same address. The tests declare it before the source, which makes it the later of the two to
    // be destroyed.
    std::shared_ptr<DesktopAppointmentDataSource> source() {
        DesktopAppointmentDataSource::PageHooks hooks;
        hooks.hiddenColors = [this] { return colors; };
        hooks.hiddenMemberIds = [this] { return members; };
        hooks.holidayEvents = [this](Timestamp, Timestamp) -> QCoro::Task<QList<Event>> {
            // The co_return below makes this lambda a coroutine, so the exception is kept in the
            // task and comes out where the source awaits it, as a failed request would, not at the
            // call of the hook.
            if (fails) throw std::runtime_error("statement timeout");
            co_return next;
        };
        return std::make_shared<DesktopAppointmentDataSource>(std::make_shared<CalendarDataSource>(), std::move(hooks));
    }
};

void waitForSettings(ProviderContainer &container) {
    // The first read creates the notifier. The stored settings arrive later, so the next line
    // keeps the event loop turning until they are in; a test that used a setter before that could
    // have its value mixed up with the loaded ones.
    container.read(desktopCalendarPageProvider);
    QTRY_VERIFY(container.notifier(desktopCalendarPageProvider).settingsLoaded());
}

} // namespace

// QTest keeps table cells as metatype values, so each own type used in addColumn and QFETCH is
// declared here, at global scope. Event also covers QList<Event>, which is both a column and a
// signal argument read back from a QSignalSpy.
Q_DECLARE_METATYPE(StoredCalendarSettings)
Q_DECLARE_METATYPE(kivelo::Event)
Q_DECLARE_METATYPE(DesktopCalendarPageState)

class CalendarStateTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

private slots:
    // Qt Test runs this before each test function and each table row. The old file is removed
    // before the store is pointed at the path, so settings saved by one test are not found by the
    // next.
    void init() {
        QFile::remove(_dir.filePath("prefs.json"));
        PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json")));
    }

    void storedSettings_data() {
        QTest::addColumn<StoredCalendarSettings>("stored");
        QTest::addColumn<DesktopCalendarPageState>("expected");
        DesktopCalendarPageState defaults;
        // An absent country list gives Japan, and this is set by hand because the expected state
        // is built directly, not through calendarPageStateFrom. The other rows start from this
        // state and change just the fields they are about.
        defaults.holidayLanguages = QList<HolidayLanguageType>{HolidayLanguageType::japan};
        QTest::newRow("nothing stored: the defaults, Japan's holidays") << StoredCalendarSettings{} << defaults;

        StoredCalendarSettings none;
        // Present but empty is a different case from absent: the user has chosen no country, and
        // the fallback to Japan must not come back.
        none.holidayCountryCodes = QStringList();
        DesktopCalendarPageState noHolidays = defaults;
        noHolidays.holidayLanguages = QList<HolidayLanguageType>();
        QTest::newRow("empty country list: no holidays") << none << noHolidays;

        StoredCalendarSettings mixed;
        // Four codes give two languages. "XX" is unknown, and Japan appears once although "jp" and
        // "JP" are both listed; the United States stays first because it was stored first.
        mixed.holidayCountryCodes = QStringList{"US", "XX", "jp", "JP"};
        DesktopCalendarPageState known = defaults;
        known.holidayLanguages = QList<HolidayLanguageType>{HolidayLanguageType::unitedStates, HolidayLanguageType::japan};
        QTest::newRow("unknown codes dropped, order kept") << mixed << known;

        StoredCalendarSettings view;
        view.currentView = QStringLiteral("workWeek");
        QTest::newRow("unknown view is month") << view << defaults;
        // The row above has already copied its values, so the same object can be changed for the
        // next row.
        view.currentView = QStringLiteral("timelineDay");
        DesktopCalendarPageState timeline = defaults;
        timeline.currentView = CalendarViewKind::timelineDay;
        QTest::newRow("timeline day") << view << timeline;

        StoredCalendarSettings styles;
        // "LIGHT" leaves the all-day style at its default while "textOnly" is taken for the timed
        // one, so one style falling back does not affect the other.
        styles.allDayLabelStyle = QStringLiteral("LIGHT");
        styles.timeLabelStyle = QStringLiteral("textOnly");
        DesktopCalendarPageState styled = defaults;
        styled.timeLabelStyle = EventLabelStyle::textOnly;
        QTest::newRow("label styles") << styles << styled;

        StoredCalendarSettings rest;
        rest.isCalendarStartMonday = true;
        rest.eventFontSize = 10.0;
        rest.colorFilters = QStringList{"8BC34A"};
        rest.showMoreIndicator = false;
        DesktopCalendarPageState values = defaults;
        values.isCalendarStartMonday = true;
        values.eventFontSize = 10.0;
        values.colorFilters = QStringList{"8BC34A"};
        values.showMoreIndicator = false;
        QTest::newRow("stored values") << rest << values;
    }

    void storedSettings() {
        QFETCH(StoredCalendarSettings, stored);
        QFETCH(DesktopCalendarPageState, expected);
        const DesktopCalendarPageState got = calendarPageStateFrom(stored);
        // Compares whole states, so a field that changes without being meant to fails the row too.
        // The state is printed because a plain comparison would not show which field differs.
        QVERIFY2(got == expected, qPrintable(got.toString()));
    }

    void storedViewNames() {
        // Saving is lossy on purpose of the format: both work week views are written as "month",
        // while other views such as the schedule keep their own name. Reading an absent name gives
        // month as well.
        QCOMPARE(storedViewName(CalendarViewKind::workWeek), QString("month"));
        QCOMPARE(storedViewName(CalendarViewKind::timelineWorkWeek), QString("month"));
        QCOMPARE(storedViewName(CalendarViewKind::schedule), QString("schedule"));
        QVERIFY(calendarViewFromStored(std::nullopt) == CalendarViewKind::month);
        // A change to the set of holiday languages has to change this count too.
        QCOMPARE(allHolidayLanguageTypes().size(), 24);
        QCOMPARE(countryCode(HolidayLanguageType::china), QString("CN"));
    }

    void notifierReadsSavesAndFilters() {
        {
            // This container lives in its own block so that it is gone before the second one is
            // made. What the second shows then has to come from the stored settings, not from
            // shared notifier state.
            ProviderContainer container;
            waitForSettings(container);
            auto &page = container.notifier(desktopCalendarPageProvider);
            QCOMPARE(page.state().holidayLanguages, std::optional(QList<HolidayLanguageType>{HolidayLanguageType::japan}));
            awaitTask(page.setCurrentView(CalendarViewKind::workWeek));
            // The running page keeps the work week; the fallback to month shows up after a
            // restart, in the second container below.
            QVERIFY(page.state().currentView == CalendarViewKind::workWeek);
            awaitTask(page.setHolidayLanguages({HolidayLanguageType::germany, HolidayLanguageType::japan}));
            awaitTask(page.setEventFontSize(10.0));
            page.toggleColorFilter("A");
            page.toggleColorFilter("B");
            // Toggling removes a colour that is present and appends one that is not. A, B, A
            // leaves B, and a further A puts it at the end, so the order becomes B, A and that
            // order is what gets stored.
            page.toggleColorFilter("A");
            QCOMPARE(page.getFilteredColors(), QStringList{"B"});
            page.toggleColorFilter("A");
            QCOMPARE(page.getFilteredColors(), (QStringList{"B", "A"}));
            // The filter saves run in the background.
            QTRY_COMPARE(awaitTask(PreferencesService().loadColorFilters()), std::optional(QStringList{"B", "A"}));
        }
        ProviderContainer again;
        // Without this wait the reads below could see the defaults from before the stored values
        // arrived.
        waitForSettings(again);
        const auto &state = again.read(desktopCalendarPageProvider);
        QVERIFY(state.currentView == CalendarViewKind::month); // a work week is stored as month
        QCOMPARE(state.holidayLanguages,
                 std::optional(QList<HolidayLanguageType>{HolidayLanguageType::germany, HolidayLanguageType::japan}));
        QCOMPARE(state.eventFontSize, 10.0);
        QCOMPARE(state.colorFilters, (QStringList{"B", "A"}));
        again.notifier(desktopCalendarPageProvider).clearFilters();
        QVERIFY(again.read(desktopCalendarPageProvider).colorFilters.isEmpty());
        // No country chosen: no holidays and no request.
        awaitTask(again.notifier(desktopCalendarPageProvider).setHolidayLanguages({}));
        QVERIFY(awaitTask(again.notifier(desktopCalendarPageProvider).fetchHolidays(Timestamp::now(), Timestamp::now()))
                    .isEmpty());
    }

    void holidayBecomesEvent() {
        ProviderContainer container;
        waitForSettings(container);
        auto &page = container.notifier(desktopCalendarPageProvider);
        // Set before the conversion because the event takes its colour from the page's current
        // holiday colour.
        awaitTask(page.setHolidayColor("00FF00"));
        const Holiday holiday = Holiday::fromJson(QJsonObject{{"id", "jp-1"}, {"title", "元日"}, {"start_date", "2026-01-01"},
                                                              {"end_date", "2026-01-01"}, {"language", "ja"},
                                                              {"country", "JP"}});
        const Event e = page.convertHolidayToEvent(holiday);
        QVERIFY(e.isHoliday() && e.allDay());
        QCOMPARE(e.color(), QString("00FF00"));
        // The date without a time becomes local midnight. Read as UTC it would fall on 31 December
        // in zones west of Greenwich. The end is the same midnight, so a one-day holiday starts
        // and ends at one moment.
        QCOMPARE(e.startDatetime(), Timestamp::local(2026, 1, 1));
        QCOMPARE(e.endDatetime(), std::optional(Timestamp::local(2026, 1, 1)));
        QCOMPARE(e.groupId(), QString("holidays"));
    }

    // Loads through a data source whose backend part brings nothing (no household chosen) and
    // whose holiday hook brings the table's events: the holding by day, seen from outside.
    void loadWindow_data() {
        QTest::addColumn<QList<Event>>("held");
        QTest::addColumn<QList<Event>>("fresh");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("shown");
        const Timestamp start = Timestamp::local(2025, 3, 1);
        const Timestamp end = Timestamp::local(2025, 4, 1);
        // These sit on both sides of each edge of a March load. Its range is widened by a day,
        // with both edges left out: 28 February 00:00:00 stays and 00:00:01 (86,399 seconds before
        // the start) is replaced; 1 April 23:59 is replaced and 2 April 00:00 stays.
        const QList<Event> around = {
            makeEvent("january", Timestamp::local(2025, 1, 15, 9)),
            makeEvent("day-before-exactly", start.addMicroseconds(-86'400'000'000LL)),
            makeEvent("just-inside", start.addMicroseconds(-86'399'000'000LL)),
            makeEvent("inside", Timestamp::local(2025, 3, 10)),
            makeEvent("last-day", Timestamp::local(2025, 4, 1, 23, 59)),
            makeEvent("after-window", end.addMicroseconds(86'400'000'000LL)),
            makeEvent("may", Timestamp::local(2025, 5, 3)),
        };
        QTest::newRow("the range widened by a day is replaced, the other months stay")
            << around << QList<Event>{makeEvent("new", Timestamp::local(2025, 3, 5))} << false
            << QStringList{"january", "day-before-exactly", "new", "after-window", "may"};
        // The range is emptied even though nothing arrives to fill it, so the three events inside
        // it are gone and the four outside remain.
        QTest::newRow("a failed load drops only its range")
            << around << QList<Event>{} << true << QStringList{"january", "day-before-exactly", "after-window", "may"};
        // 27 February lies before the widened range, so both held events stay. The load brings
        // that first occurrence again and it is dropped in favour of the held one; the occurrence
        // of 6 March has the same id but another start, so it is added.
        QTest::newRow("an occurrence held outside the window keeps its place, the repeat is dropped")
            << QList<Event>{makeEvent("series", Timestamp::local(2025, 2, 27, 8)),
                            makeEvent("other", Timestamp::local(2025, 2, 27, 9))}
            << QList<Event>{makeEvent("series", Timestamp::local(2025, 2, 27, 8)),
                            makeEvent("series", Timestamp::local(2025, 3, 6, 8))}
            << false << QStringList{"series", "other", "series"};
        // An occurrence is known by its id together with its start. Of four events the second
        // 08:00 is dropped, while 18:00 and the 08:00 given in UTC count as their own, which
        // leaves three.
        QTest::newRow("the same occurrence twice is shown once, two on one day both")
            << QList<Event>{}
            << QList<Event>{makeEvent("twice", Timestamp::local(2025, 3, 6, 8)),
                            makeEvent("twice", Timestamp::local(2025, 3, 6, 8)),
                            makeEvent("twice", Timestamp::local(2025, 3, 6, 18)),
                            makeEvent("twice", Timestamp::utc(2025, 3, 6, 8))}
            << false << QStringList{"twice", "twice", "twice"};
    }

    void loadWindow() {
        QFETCH(QList<Event>, held);
        QFETCH(QList<Event>, fresh);
        QFETCH(bool, fails);
        QFETCH(QStringList, shown);
        Loads loads;
        auto source = loads.source();
        loads.next = held;
        // Fills January to May with the held events first, so the March load below has something
        // to replace and something to leave alone.
        awaitTask(source->loadData(Timestamp::local(2025, 1, 1), Timestamp::local(2025, 6, 1)));
        // Holds the days found for 3 May, whose revision is compared after the second load. It is
        // empty in the rows that hold nothing in May, hence the check further down.
        const auto mayRevision = source->daysTouching(QDate(2025, 5, 3), QDate(2025, 5, 3));
        // The spies are made after the first load, so they record the second one alone.
        QSignalSpy removed(source.get(), &DesktopAppointmentDataSource::appointmentsRemoved);
        QSignalSpy added(source.get(), &DesktopAppointmentDataSource::appointmentsAdded);
        loads.next = fresh;
        loads.fails = fails;
        awaitTask(source->loadData(Timestamp::local(2025, 3, 1), Timestamp::local(2025, 4, 1)));
        QCOMPARE(ids(source->shownEvents()), shown);
        // A failed load does not throw out of loadData; the error is kept in the source, and a
        // load that succeeds leaves none.
        QCOMPARE(source->lastError().has_value(), fails);
        // Only the days the load touched are announced and get a new revision.
        const QStringList announced = removed.isEmpty() ? QStringList() : ids(removed.first().first().value<QList<Event>>());
        QVERIFY2(!announced.contains("january") && !announced.contains("may"), qPrintable(announced.join(", ")));
        if (!mayRevision.empty()) {
            const auto again = source->daysTouching(QDate(2025, 5, 3), QDate(2025, 5, 3));
            QCOMPARE(again.size(), size_t(1));
            QCOMPARE(again.front().second->revision, mayRevision.front().second->revision);
        }
        // Reloading the first range again gives the same as loading it afresh.
        loads.next = held;
        loads.fails = false;
        awaitTask(source->loadData(Timestamp::local(2025, 1, 1), Timestamp::local(2025, 6, 1)));
        // A second source with no history gives the expected result. The first has been through a
        // replaced or failed March by now, and loading the whole range again must leave no trace
        // of that.
        Loads fresher;
        auto reference = fresher.source();
        fresher.next = held;
        awaitTask(reference->loadData(Timestamp::local(2025, 1, 1), Timestamp::local(2025, 6, 1)));
        QCOMPARE(ids(source->shownEvents()), ids(reference->shownEvents()));
    }

    // An event over several days is held once, on its first day, and found from each later one,
    // also across a month's end and after the later month is loaded again.
    void spanningEvent() {
        Loads loads;
        auto source = loads.source();
        // Runs from 30 January 20:00 to 3 February 00:00, so it touches five dates in two months.
        const Event across = makeEvent("across", Timestamp::local(2025, 1, 30, 20), Timestamp::local(2025, 2, 3, 0));
        loads.next = {across, makeEvent("plain", Timestamp::local(2025, 2, 2, 9))};
        awaitTask(source->loadData(Timestamp::local(2025, 1, 1), Timestamp::local(2025, 2, 1)));
        QCOMPARE(ids(source->getEventsForDate(QDate(2025, 1, 29))), QStringList());
        QCOMPARE(ids(source->getEventsForDate(QDate(2025, 2, 2))), (QStringList{"across", "plain"}));
        // An end at exactly 00:00 still counts for its day.
        QCOMPARE(ids(source->getEventsForDate(QDate(2025, 2, 3))), QStringList{"across"});
        QCOMPARE(ids(source->getEventsForDate(QDate(2025, 2, 4))), QStringList());
        QStringList days;
        for (const auto &[key, day] : source->daysTouching(QDate(2025, 2, 1), QDate(2025, 2, 28)))
            days << QDate::fromJulianDay(key).toString(Qt::ISODate);
        // Days are listed under the date where their events start. 30 January is outside February
        // but is returned because its event reaches into it; 3 February has no entry of its own
        // since no event starts there.
        QCOMPARE(days, (QStringList{"2025-01-30", "2025-02-02"}));
        // February loaded: the backend brings the event again, and it is still shown once.
        loads.next = {across};
        // The widened range begins at 31 January, so the event held on 30 January is not cleared
        // and the new copy is recognised as a repeat. "plain" started inside the range and was not
        // brought again, so it goes.
        awaitTask(source->loadData(Timestamp::local(2025, 2, 1), Timestamp::local(2025, 3, 1)));
        QCOMPARE(ids(source->getEventsForDate(QDate(2025, 2, 2))), QStringList{"across"});
        QCOMPARE(ids(source->shownEvents()), QStringList{"across"});
    }

    // A busy month is sorted into days on a worker: the same result, repeats dropped, what was
    // held on the days outside the range kept.
    void largeLoad() {
        Loads loads;
        auto source = loads.source();
        loads.next = {makeEvent("kept", Timestamp::local(2025, 2, 20, 9))};
        awaitTask(source->loadData(Timestamp::local(2025, 2, 1), Timestamp::local(2025, 2, 28)));
        QList<Event> busy;
        int lastDay = 0;
        for (int i = 0; i < 2900; ++i) {
            // The ids are all different, and the starts go round the 31 days of March and the 24
            // hours, so the input is not in day order and the load has to sort it.
            busy.append(makeEvent(QStringLiteral("e%1").arg(i), Timestamp::local(2025, 3, 1 + i % 31, i % 24)));
            // Counts the events that land on 31 March, where i % 31 is 30: i = 30, 61 and so on up
            // to 2882, which makes 93.
            if (i % 31 == 30) ++lastDay;
        }
        busy.append(busy.mid(0, 100)); // the same occurrences again
        loads.next = busy;
        awaitTask(source->loadData(Timestamp::local(2025, 3, 1), Timestamp::local(2025, 4, 1)));
        const QList<Event> shown = source->shownEvents();
        // 3000 events came in; the 100 repeats are dropped and the one from 20 February, outside
        // the range, is kept.
        QCOMPARE(shown.size(), 1 + 2900);
        QCOMPARE(shown.first().id(), QString("kept"));
        QCOMPARE(source->getEventsForDate(QDate(2025, 3, 31)).size(), lastDay);
        // Checks the order of days alone; the order within a day is not compared here.
        QVERIFY(std::is_sorted(shown.begin(), shown.end(), [](const Event &a, const Event &b) {
            return a.startDatetime().date() < b.startDatetime().date();
        }));

        // The filters change while a busy load is sorted into days: its days follow the new ones.
        for (qsizetype i = 0; i < busy.size(); i += 2) busy[i] = makeEvent(busy[i].id(), busy[i].startDatetime(), {}, "#E53935");
        loads.next = busy;
        // Started but not yet awaited: a QCoro task runs at once up to its first suspension, so
        // the filter change below comes between the start of the load and its end.
        QCoro::Task<void> load = source->loadData(Timestamp::local(2025, 3, 1), Timestamp::local(2025, 4, 1));
        loads.colors = {"e53935"};
        source->changedFilter();
        awaitTask(std::move(load));
        // Half of the 2900 occurrences are red and hidden, which leaves 1450, plus the kept
        // February event, whose colour is not filtered.
        QCOMPARE(source->shownEvents().size(), 1 + 2900 / 2);
    }

    // A filter change re-applies the filters to every held day, and removing them shows all again.
    void filterChange() {
        Loads loads;
        auto source = loads.source();
        loads.next = {makeEvent("green", Timestamp::local(2025, 3, 2)),
                      makeEvent("red", Timestamp::local(2025, 3, 2, 10), {}, "#E53935"),
                      makeEvent("alice", Timestamp::local(2025, 4, 20), {}, "8BC34A", {"alice"})};
        awaitTask(source->loadData(Timestamp::local(2025, 3, 1), Timestamp::local(2025, 5, 1)));
        // Made after the load so that its signals are not counted. One changedFilter() gives one
        // signal, even though both the colours and the members have changed.
        QSignalSpy changed(source.get(), &DesktopAppointmentDataSource::changed);
        loads.colors = {"e53935"};
        loads.members = {"alice"};
        source->changedFilter();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(ids(source->shownEvents()), QStringList{"green"});
        // A day whose events are all hidden is left out of the result altogether, not returned as
        // an empty day.
        QVERIFY(source->daysTouching(QDate(2025, 4, 20), QDate(2025, 4, 20)).empty());
        // Held but hidden: a load of another range keeps it, and it comes back with the filter.
        loads.next = {};
        awaitTask(source->loadData(Timestamp::local(2025, 6, 1), Timestamp::local(2025, 7, 1)));
        loads.colors.clear();
        loads.members.clear();
        source->changedFilter();
        QCOMPARE(ids(source->shownEvents()), (QStringList{"green", "red", "alice"}));
        QCOMPARE(ids(source->loadedEvents()), (QStringList{"green", "red", "alice"}));
        // Deletion goes by id and takes the event out of the held events as well as the shown
        // ones, so no later filter change can bring it back.
        source->deleteEvent("red");
        QCOMPARE(ids(source->loadedEvents()), (QStringList{"green", "alice"}));
        QCOMPARE(ids(source->getEventsForDate(QDate(2025, 3, 2))), QStringList{"green"});
    }

    void filters_data() {
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("shown");
        const QStringList all = {"plain", "alice-bob", "alice", "holiday", "red"};
        QTest::newRow("nothing hidden") << QStringList() << QStringList() << all;
        // An event is hidden by members when all who joined it are hidden: "alice-bob" stays until
        // Bob is hidden too. "plain" has no members and stays in both rows, and so does the
        // holiday, although Alice is joined to it.
        QTest::newRow("a member hidden") << QStringList() << QStringList{"alice"}
                                         << QStringList{"plain", "alice-bob", "holiday", "red"};
        QTest::newRow("both members hidden") << QStringList() << QStringList{"alice", "bob"}
                                             << QStringList{"plain", "holiday", "red"};
        // Colours match without regard to case or a leading "#", so "#ff5722" hides the event
        // stored as "FF5722". Holidays are exempt from the member filter but not from this one.
        QTest::newRow("holiday colour, any form") << QStringList{"#ff5722"} << QStringList()
                                                  << QStringList{"plain", "alice-bob", "alice", "red"};
        QTest::newRow("event colour, other form") << QStringList{"e53935"} << QStringList{"alice"}
                                                  << QStringList{"plain", "alice-bob", "holiday"};
    }

    void filters() {
        QFETCH(QStringList, colors);
        QFETCH(QStringList, members);
        QFETCH(QStringList, shown);
        // All events share one start, so the expected lists also show that filtering keeps the
        // order it was given.
        const Timestamp t = Timestamp::local(2025, 3, 1);
        const QList<Event> events = {makeEvent("plain", t), makeEvent("alice-bob", t, {}, "8BC34A", {"alice", "bob"}),
                                     makeEvent("alice", t, {}, "8BC34A", {"alice"}),
                                     makeEvent("holiday", t, {}, "FF5722", {"alice"}, true),
                                     makeEvent("red", t, {}, "#E53935")};
        QCOMPARE(ids(DesktopAppointmentDataSource::filtered(events, colors, members)), shown);
    }

    void appointmentValues() {
        // U+FEFF, which has no width, goes between characters and not at the ends, so empty and
        // one-letter titles come back unchanged.
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject("ab"), QString("a\uFEFFb"));
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject(""), QString(""));
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject("a"), QString("a"));
        // The combining accent belongs to the "e" before it. The mark is put between whole visible
        // characters, not between code units, or the accent would be torn off its letter.
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject("e\u0301x"), QString("e\u0301\uFEFFx"));
        // Lacks both an end and a colour, so the checks below see the fallbacks: the end becomes
        // the start in local time, and the colour becomes the default green.
        const Event noEnd = makeEvent("x", Timestamp::utc(2025, 3, 1, 1), std::nullopt, "");
        QCOMPARE(DesktopAppointmentDataSource::appointmentEnd(noEnd), Timestamp::utc(2025, 3, 1, 1).toLocal());
        QCOMPARE(DesktopAppointmentDataSource::appointmentColor(noEnd), QColor(0xFF4CAF50));
        QCOMPARE(DesktopAppointmentDataSource::appointmentColor(makeEvent("y", Timestamp::now(), {}, "#e53935")),
                 QColor(0xE5, 0x39, 0x35));
    }

    void dayList() {
        // Built with no data source and no hooks; asking for a day before anything is loaded gives
        // an empty list.
        DesktopAppointmentDataSource source(nullptr, {});
        QVERIFY(source.getEventsForDate(QDate(2025, 5, 1)).isEmpty());
        const QList<Event> events = {
            makeEvent("timed", Timestamp::local(2025, 5, 1, 9), Timestamp::local(2025, 5, 1, 10)),
            makeEvent("all-day", Timestamp::local(2025, 5, 1, 10), Timestamp::local(2025, 5, 2), "8BC34A", {}, false, true),
            makeEvent("three-days", Timestamp::local(2025, 4, 30, 20), Timestamp::local(2025, 5, 2, 8)),
            makeEvent("no-end", Timestamp::local(2025, 5, 2, 8)),
        };
        // All-day events come first, even though this one starts at 10:00, after "timed" at 09:00.
        // The rest follow by start, from 30 April to 2 May.
        QCOMPARE(ids(sortedForDayList(events)), (QStringList{"all-day", "three-days", "timed", "no-end"}));
        // Picking a day keeps the input order; sorting is left to sortedForDayList.
        QCOMPARE(ids(DesktopAppointmentDataSource::eventsOnDay(events, QDate(2025, 5, 1))),
                 (QStringList{"timed", "all-day", "three-days"}));
        // An end at exactly 00:00 of 2 May still puts the all-day event on 2 May.
        QCOMPARE(ids(DesktopAppointmentDataSource::eventsOnDay(events, QDate(2025, 5, 2))),
                 (QStringList{"all-day", "three-days", "no-end"}));
        // "no-end" counts for its start day alone, and the other events have ended by 2 May.
        QVERIFY(DesktopAppointmentDataSource::eventsOnDay(events, QDate(2025, 5, 3)).isEmpty());
    }

    void labelOrder_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        // The target is a position in the list before the move. Moving a from 0 to 2 puts it in
        // front of c, which was at 2; once a is taken out that is index 1, giving b, a, c, d.
        QTest::newRow("first onto position 2") << 0 << 2 << "b0 a1 c2 d3";
        QTest::newRow("last to the top") << 3 << 0 << "d0 a1 b2 c3";
        // A target equal to the number of labels means after the last one: b leaves index 1 and
        // ends up at index 3.
        QTest::newRow("below the last") << 1 << 4 << "a0 c1 d2 b3";
        QTest::newRow("onto itself") << 2 << 2 << "a0 b1 c2 d3";
        // A source position outside the list leaves both the order and the numbers as they were.
        QTest::newRow("out of range") << 7 << 0 << "a0 b1 c2 d3";
    }

    void labelOrder() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QList<EventColor> labels;
        for (const char *id : {"a", "b", "c", "d"}) {
            EventColor::Fields f;
            f.id = id;
            f.groupId = "g";
            f.color = "8bc34a";
            f.sortOrder = int(labels.size());
            labels.append(EventColor(f));
        }
        QStringList got;
        // Joins each id with its new sort order, so "b0 a1 c2 d3" checks the sequence and also
        // that the positions were numbered again from 0.
        for (const auto &l : ManageLabelsNotifier::reordered(labels, from, to)) got << l.id() + QString::number(l.sortOrder());
        QCOMPARE(got.join(' '), order);
        // After a deletion the next label takes the number of labels as its position.
        labels.removeAt(1);
        // What remains is a at 0, c at 2 and d at 3: the result is the count, 3, and does not
        // depend on the highest position in use. An empty list starts at 0.
        QCOMPARE(ManageLabelsNotifier::nextSortOrder(labels), 3);
        QCOMPARE(ManageLabelsNotifier::nextSortOrder({}), 0);
    }
};


// Runs with a core application and no window system, which is enough because nothing here creates
// a widget or window. The moc file is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(CalendarStateTest)
#include "calendar_state_test.moc"
