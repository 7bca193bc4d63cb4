// The calendar's settings and view state: defaults and stored values read back (table), the page
// notifier's setters and filters through a container, the appointment list's window, de-duplication
// and filters, the per-appointment values, and the day list.
#include "data/preferences_service.h"
#include "foundation/preference_store.h"
#include "platform/await_task.h"
#include "state/calendar/calendar_state.h"
#include "state/calendar/manage_labels_notifier.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using kivelo::test::awaitTask;

namespace {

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

QStringList ids(const QList<Event> &events) {
    QStringList out;
    for (const auto &e : events) out << e.id();
    return out;
}

void waitForSettings(ProviderContainer &container) {
    container.read(desktopCalendarPageProvider);
    QTRY_VERIFY(container.notifier(desktopCalendarPageProvider).settingsLoaded());
}

} // namespace

Q_DECLARE_METATYPE(StoredCalendarSettings)
Q_DECLARE_METATYPE(DesktopCalendarPageState)

class CalendarStateTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

private slots:
    void init() {
        QFile::remove(_dir.filePath("prefs.json"));
        PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json")));
    }

    void storedSettings_data() {
        QTest::addColumn<StoredCalendarSettings>("stored");
        QTest::addColumn<DesktopCalendarPageState>("expected");
        DesktopCalendarPageState defaults;
        defaults.holidayLanguages = QList<HolidayLanguageType>{HolidayLanguageType::japan};
        QTest::newRow("nothing stored: the defaults, Japan's holidays") << StoredCalendarSettings{} << defaults;

        StoredCalendarSettings none;
        none.holidayCountryCodes = QStringList();
        DesktopCalendarPageState noHolidays = defaults;
        noHolidays.holidayLanguages = QList<HolidayLanguageType>();
        QTest::newRow("empty country list: no holidays") << none << noHolidays;

        StoredCalendarSettings mixed;
        mixed.holidayCountryCodes = QStringList{"US", "XX", "jp", "JP"};
        DesktopCalendarPageState known = defaults;
        known.holidayLanguages = QList<HolidayLanguageType>{HolidayLanguageType::unitedStates, HolidayLanguageType::japan};
        QTest::newRow("unknown codes dropped, order kept") << mixed << known;

        StoredCalendarSettings view;
        view.currentView = QStringLiteral("workWeek");
        QTest::newRow("unknown view is month") << view << defaults;
        view.currentView = QStringLiteral("timelineDay");
        DesktopCalendarPageState timeline = defaults;
        timeline.currentView = CalendarViewKind::timelineDay;
        QTest::newRow("timeline day") << view << timeline;

        StoredCalendarSettings styles;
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
        QVERIFY2(got == expected, qPrintable(got.toString()));
    }

    void storedViewNames() {
        QCOMPARE(storedViewName(CalendarViewKind::workWeek), QString("month"));
        QCOMPARE(storedViewName(CalendarViewKind::timelineWorkWeek), QString("month"));
        QCOMPARE(storedViewName(CalendarViewKind::schedule), QString("schedule"));
        QVERIFY(calendarViewFromStored(std::nullopt) == CalendarViewKind::month);
        QCOMPARE(allHolidayLanguageTypes().size(), 24);
        QCOMPARE(countryCode(HolidayLanguageType::china), QString("CN"));
    }

    void notifierReadsSavesAndFilters() {
        {
            ProviderContainer container;
            waitForSettings(container);
            auto &page = container.notifier(desktopCalendarPageProvider);
            QCOMPARE(page.state().holidayLanguages, std::optional(QList<HolidayLanguageType>{HolidayLanguageType::japan}));
            awaitTask(page.setCurrentView(CalendarViewKind::workWeek));
            QVERIFY(page.state().currentView == CalendarViewKind::workWeek);
            awaitTask(page.setHolidayLanguages({HolidayLanguageType::germany, HolidayLanguageType::japan}));
            awaitTask(page.setEventFontSize(10.0));
            page.toggleColorFilter("A");
            page.toggleColorFilter("B");
            page.toggleColorFilter("A");
            QCOMPARE(page.getFilteredColors(), QStringList{"B"});
            page.toggleColorFilter("A");
            QCOMPARE(page.getFilteredColors(), (QStringList{"B", "A"}));
            QTest::qWait(50); // the filter saves run in the background
        }
        ProviderContainer again;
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
        awaitTask(page.setHolidayColor("00FF00"));
        const Holiday holiday = Holiday::fromJson(QJsonObject{{"id", "jp-1"}, {"title", "元日"}, {"start_date", "2026-01-01"},
                                                              {"end_date", "2026-01-01"}, {"language", "ja"},
                                                              {"country", "JP"}});
        const Event e = page.convertHolidayToEvent(holiday);
        QVERIFY(e.isHoliday() && e.allDay());
        QCOMPARE(e.color(), QString("00FF00"));
        QCOMPARE(e.startDatetime(), Timestamp::local(2026, 1, 1));
        QCOMPARE(e.endDatetime(), std::optional(Timestamp::local(2026, 1, 1)));
        QCOMPARE(e.groupId(), QString("holidays"));
    }

    void loadWindow() {
        const Timestamp start = Timestamp::local(2025, 3, 1);
        const Timestamp end = Timestamp::local(2025, 4, 1);
        const QList<Event> held = {
            makeEvent("day-before-exactly", start.addMicroseconds(-86'400'000'000LL)),
            makeEvent("just-inside", start.addMicroseconds(-86'399'000'000LL)),
            makeEvent("inside", Timestamp::local(2025, 3, 10)),
            makeEvent("after-window", end.addMicroseconds(86'400'000'000LL)),
            makeEvent("kept-occurrence", Timestamp::local(2025, 2, 1)),
        };
        const QList<Event> fresh = {makeEvent("new", Timestamp::local(2025, 3, 5)),
                                    makeEvent("kept-occurrence", Timestamp::local(2025, 2, 1)),
                                    makeEvent("kept-occurrence", Timestamp::local(2025, 3, 1))};
        QCOMPARE(ids(DesktopAppointmentDataSource::merged(held, fresh, start, end)),
                 (QStringList{"day-before-exactly", "after-window", "kept-occurrence", "new", "kept-occurrence"}));
    }

    void filters_data() {
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("shown");
        const QStringList all = {"plain", "alice-bob", "alice", "holiday", "red"};
        QTest::newRow("nothing hidden") << QStringList() << QStringList() << all;
        QTest::newRow("a member hidden") << QStringList() << QStringList{"alice"}
                                         << QStringList{"plain", "alice-bob", "holiday", "red"};
        QTest::newRow("both members hidden") << QStringList() << QStringList{"alice", "bob"}
                                             << QStringList{"plain", "holiday", "red"};
        QTest::newRow("holiday colour, any form") << QStringList{"#ff5722"} << QStringList()
                                                  << QStringList{"plain", "alice-bob", "alice", "red"};
        QTest::newRow("event colour, other form") << QStringList{"e53935"} << QStringList{"alice"}
                                                  << QStringList{"plain", "alice-bob", "holiday"};
    }

    void filters() {
        QFETCH(QStringList, colors);
        QFETCH(QStringList, members);
        QFETCH(QStringList, shown);
        const Timestamp t = Timestamp::local(2025, 3, 1);
        const QList<Event> events = {makeEvent("plain", t), makeEvent("alice-bob", t, {}, "8BC34A", {"alice", "bob"}),
                                     makeEvent("alice", t, {}, "8BC34A", {"alice"}),
                                     makeEvent("holiday", t, {}, "FF5722", {"alice"}, true),
                                     makeEvent("red", t, {}, "#E53935")};
        QCOMPARE(ids(DesktopAppointmentDataSource::filtered(events, colors, members)), shown);
    }

    void appointmentValues() {
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject("ab"), QString("a\uFEFFb"));
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject(""), QString(""));
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject("a"), QString("a"));
        QCOMPARE(DesktopAppointmentDataSource::appointmentSubject("e\u0301x"), QString("e\u0301\uFEFFx"));
        const Event noEnd = makeEvent("x", Timestamp::utc(2025, 3, 1, 1), std::nullopt, "");
        QCOMPARE(DesktopAppointmentDataSource::appointmentEnd(noEnd), Timestamp::utc(2025, 3, 1, 1).toLocal());
        QCOMPARE(DesktopAppointmentDataSource::appointmentColor(noEnd), QColor(0xFF4CAF50));
        QCOMPARE(DesktopAppointmentDataSource::appointmentColor(makeEvent("y", Timestamp::now(), {}, "#e53935")),
                 QColor(0xE5, 0x39, 0x35));
    }

    void dayList() {
        DesktopAppointmentDataSource source(nullptr, {});
        QVERIFY(source.getEventsForDate(QDate(2025, 5, 1)).isEmpty());
        const QList<Event> events = {
            makeEvent("timed", Timestamp::local(2025, 5, 1, 9), Timestamp::local(2025, 5, 1, 10)),
            makeEvent("all-day", Timestamp::local(2025, 5, 1, 10), Timestamp::local(2025, 5, 2), "8BC34A", {}, false, true),
            makeEvent("three-days", Timestamp::local(2025, 4, 30, 20), Timestamp::local(2025, 5, 2, 8)),
            makeEvent("no-end", Timestamp::local(2025, 5, 2, 8)),
        };
        QCOMPARE(ids(sortedForDayList(events)), (QStringList{"all-day", "three-days", "timed", "no-end"}));
        QCOMPARE(ids(DesktopAppointmentDataSource::eventsOnDay(events, QDate(2025, 5, 1))),
                 (QStringList{"timed", "all-day", "three-days"}));
        // An end at exactly 00:00 of 2 May still puts the all-day event on 2 May.
        QCOMPARE(ids(DesktopAppointmentDataSource::eventsOnDay(events, QDate(2025, 5, 2))),
                 (QStringList{"all-day", "three-days", "no-end"}));
        QVERIFY(DesktopAppointmentDataSource::eventsOnDay(events, QDate(2025, 5, 3)).isEmpty());
    }

    void labelOrder_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("first onto position 2") << 0 << 2 << "b0 a1 c2 d3";
        QTest::newRow("last to the top") << 3 << 0 << "d0 a1 b2 c3";
        QTest::newRow("below the last") << 1 << 4 << "a0 c1 d2 b3";
        QTest::newRow("onto itself") << 2 << 2 << "a0 b1 c2 d3";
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
        for (const auto &l : ManageLabelsNotifier::reordered(labels, from, to)) got << l.id() + QString::number(l.sortOrder());
        QCOMPARE(got.join(' '), order);
        // After a deletion the next label goes after the largest position, not onto a used one.
        labels.removeAt(1);
        QCOMPARE(ManageLabelsNotifier::nextSortOrder(labels), 4);
        QCOMPARE(ManageLabelsNotifier::nextSortOrder({}), 0);
    }
};


QTEST_GUILESS_MAIN(CalendarStateTest)
#include "calendar_state_test.moc"
