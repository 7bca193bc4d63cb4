// The event form's state: start and end moving each other along, the alert texts and choices, the
// fixed repeat summaries, members and the private flag, and the defaults of a new event.
#include "test_times.h"
#include "data/calendar_data_source.h"
#include "data/preferences_service.h"
#include "foundation/preference_store.h"
#include "platform/await_task.h"
#include "state/calendar/add_event_notifier.h"

#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using kivelo::test::at;

using namespace kivelo;
using kivelo::test::awaitTask;

namespace {


// Builds a rule from just the fields a case cares about; the event id is a fixed "e". The optional
// arguments are positional, so a by-weekday monthly rule has to pass std::nullopt for the days
// before its true.
EventRecurrence rule(EventRecurrenceType type, int interval, std::optional<QList<int>> days = std::nullopt,
                     bool byDay = false, std::optional<int> month = std::nullopt, std::optional<int> day = std::nullopt) {
    EventRecurrence::Fields f;
    f.eventId = "e";
    f.recurrenceType = type;
    f.intervalCount = interval;
    f.weeklyDays = days;
    f.monthlyByDay = byDay;
    f.yearlyMonth = month;
    f.yearlyDay = day;
    return EventRecurrence(f);
}

} // namespace

// QtTest carries column values as meta types, which is what lets an optional rule be a column. The
// macro has to stand at global scope, outside the unnamed namespace, and ahead of the addColumn
// and QFETCH that use the type.
Q_DECLARE_METATYPE(std::optional<kivelo::EventRecurrence>)

class CalendarEditingTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

private slots:
    // QtTest runs this before each test function and again before each data row, so a user id
    // saved by one test is not there for the next.
    void init() {
        QFile::remove(_dir.filePath("prefs.json"));
        PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json")));
    }

    void startAndEndCoupling_data() {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<bool>("setStart"); // else the end is set
        QTest::addColumn<Timestamp>("value");
        QTest::addColumn<Timestamp>("start");
        QTest::addColumn<Timestamp>("end");
        // Before: 09:00 to 09:30 on 1 May.
        QTest::newRow("start past the end, timed") << false << true << at(1, 10) << at(1, 10) << at(1, 11);
        // An all-day event gets the last minute of the start's day as its new end, where the timed
        // row above gets start plus one hour.
        QTest::newRow("start past the end, all day") << true << true << at(1, 10) << at(1, 10) << at(1, 23, 59);
        // The boundary case: an end equal to the start is accepted, so only a start strictly after
        // the end moves it.
        QTest::newRow("start onto the end stays") << false << true << at(1, 9, 30) << at(1, 9, 30) << at(1, 9, 30);
        // The mirror of the start case: the end 08:00 falls before 09:00, so the start goes to one
        // hour before it, 07:00.
        QTest::newRow("end before the start, timed") << false << false << at(1, 8) << at(1, 7) << at(1, 8);
        // With the all-day flag the start drops to 00:00 of the end's day instead of one hour
        // back.
        QTest::newRow("end before the start, all day") << true << false << at(1, 8) << at(1, 0) << at(1, 8);
        QTest::newRow("end later, start stays") << false << false << at(2, 8) << at(1, 9) << at(2, 8);
    }

    void startAndEndCoupling() {
        QFETCH(bool, allDay);
        QFETCH(bool, setStart);
        QFETCH(Timestamp, value);
        QFETCH(Timestamp, start);
        QFETCH(Timestamp, end);
        AddEventState s;
        s.isAllDay = allDay;
        s.startDateTime = at(1, 9);
        s.endDateTime = at(1, 9, 30);
        // Both functions take a state and return the adjusted one, so the coupling is tested
        // without a container or a live form.
        const AddEventState got = setStart ? AddEventNotifier::withStart(s, value) : AddEventNotifier::withEnd(s, value);
        QCOMPARE(*got.startDateTime, start);
        QCOMPARE(*got.endDateTime, end);
    }

    void recurrenceDescription_data() {
        QTest::addColumn<std::optional<EventRecurrence>>("rule");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        const QDate friday(2025, 5, 16);
        QTest::newRow("none") << std::optional<EventRecurrence>() << friday << "繰り返しなし";
        QTest::newRow("daily") << std::optional(rule(EventRecurrenceType::daily, 1)) << friday << "毎日";
        // An interval of 1 has its own wording (毎日); a larger one puts the number in front of ごと.
        QTest::newRow("every 3 days") << std::optional(rule(EventRecurrenceType::daily, 3)) << friday << "3日ごと";
        QTest::newRow("every 2 weeks") << std::optional(rule(EventRecurrenceType::weekly, 2, QList<int>{1, 3})) << friday
                                       << "2週間ごと 月、水";
        // Without weekdays in the rule, the weekday comes from the event's date, and 16 May 2025
        // is a Friday.
        QTest::newRow("weekly, no days") << std::optional(rule(EventRecurrenceType::weekly, 1)) << friday << "毎週金曜日";
        QTest::newRow("monthly 15th") << std::optional(rule(EventRecurrenceType::monthly, 1)) << QDate(2025, 5, 15)
                                      << "毎月15日";
        QTest::newRow("every 3 months") << std::optional(rule(EventRecurrenceType::monthly, 3)) << QDate(2025, 5, 15)
                                        << "3ヶ月ごと 15日";
        // The by-weekday flag turns the date into a position in the month: Saturdays in May 2025
        // fall on 3, 10, 17, 24 and 31, so the 31st is the fifth.
        QTest::newRow("fifth saturday") << std::optional(rule(EventRecurrenceType::monthly, 1, std::nullopt, true))
                                        << QDate(2025, 5, 31) << "毎月第5 土曜日";
        QTest::newRow("yearly") << std::optional(rule(EventRecurrenceType::yearly, 1, std::nullopt, false, 2, 29))
                                << QDate(2024, 2, 29) << "毎年2月29日";
    }

    void recurrenceDescription() {
        // The fetched variable must carry the column's name, so inside this function it hides the
        // helper rule().
        QFETCH(std::optional<EventRecurrence>, rule);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(getRecurrenceDescription(rule, date), text);
    }

    void alertsAndMembers() {
        // 90 minutes stays in minutes rather than being rounded to hours, and minutes read the
        // same with the all-day flag set.
        QCOMPARE(getAlertTimeText(90, false), QString("90分前"));
        QCOMPARE(getAlertTimeText(10, true), QString("10分前"));
        QVERIFY(defaultColorLabel("#8bc34a") == std::optional<QString>(QString::fromUtf8("ライムグリーン")));
        QVERIFY(!defaultColorLabel("123456"));

        // Has to be stored before initForCreate, since the new form is expected to start with this
        // user as its only member.
        awaitTask(PreferencesService().saveUserId("me"));
        ProviderContainer container;
        const auto watching = container.listen(addEventProvider, [](const AddEventState &) {});
        auto &form = container.notifier(addEventProvider);
        // The minutes and seconds are dropped: 14:35:20 gives a start of 14:00 and an end one hour
        // later.
        awaitTask(form.initForCreate(Timestamp::local(2025, 5, 1, 14, 35, 20)));
        QCOMPARE(*form.state().startDateTime, at(1, 14));
        QCOMPARE(*form.state().endDateTime, at(1, 15));
        QCOMPARE(form.state().selectedColor, std::optional<QString>("#00AAD6"));
        QCOMPARE(form.state().joinedUserIds, QStringList{"me"});

        // Toggled out of order on purpose: the state must keep the alert times sorted ascending.
        for (const int m : {60, 10, 1440}) form.toggleAlertTime(m);
        QCOMPARE(form.state().selectedAlertTimes, (QList<int>{10, 60, 1440}));
        // A second toggle removes 60, and 0 joins the list, leaving 0, 10 and 1440 for the text
        // below.
        form.toggleAlertTime(60);
        form.toggleAlertTime(0);
        QCOMPARE(form.getAlertText(), QString("開始時、10分前、1日前"));
        // Switching to all day empties the alert choices. The same 0 then reads 当日 (that day)
        // instead of 開始時 (at the start).
        form.updateIsAllDay(true);
        QCOMPARE(form.getAlertText(), QString("通知なし"));
        form.toggleAlertTime(0);
        form.toggleAlertTime(1440);
        QCOMPARE(form.getAlertText(), QString("当日、1日前"));

        form.toggleJoinedUser("bob");
        awaitTask(form.togglePrivate());
        QCOMPARE(form.state().joinedUserIds, (QStringList{"me", "bob"})); // already joined: nobody dropped
        form.toggleJoinedUser("hana");
        QVERIFY(!form.state().isPrivate); // adding someone makes it shared again
        // Takes the user out, leaving bob and hana. Going private from a list that lacks the user
        // replaces it with the user alone, unlike the earlier toggle where "me" was already in it.
        form.toggleJoinedUser("me");
        awaitTask(form.togglePrivate());
        QCOMPARE(form.state().joinedUserIds, QStringList{"me"});

        // Nothing to save without a title that is more than blanks.
        form.updateTitle("   ");
        // The refusal must also leave the loading flag off, or the form would look busy after a
        // rejected save.
        QVERIFY(!awaitTask(form.createEvent()));
        QVERIFY(!form.state().isLoading);
    }

    // The picker's end is the household's midnight of the last day; the row sends it as that
    // local text without offset, the same whatever the machine's zone, and read back it is the
    // same household day.
    void ruleEndGoesOutAsLocalDay_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<QString>("sent");
        const QDate day(2025, 3, 5);
        QTest::newRow("new york") << QByteArray("America/New_York") << day << "2025-03-05T00:00:00.000";
        // The clocks change at 02:00 that day, so its midnight still has the winter offset while
        // later hours do not.
        QTest::newRow("new york, day summer time starts") << QByteArray("America/New_York") << QDate(2025, 3, 9)
                                                          << "2025-03-09T00:00:00.000";
        QTest::newRow("los angeles summer") << QByteArray("America/Los_Angeles") << QDate(2025, 7, 31)
                                            << "2025-07-31T00:00:00.000";
        QTest::newRow("st johns, half hour west") << QByteArray("America/St_Johns") << day << "2025-03-05T00:00:00.000";
        QTest::newRow("utc") << QByteArray("UTC") << day << "2025-03-05T00:00:00.000";
        QTest::newRow("tokyo") << QByteArray("Asia/Tokyo") << day << "2025-03-05T00:00:00.000";
        // Midnight here is 10:00 UTC on 4 March, so text made from the UTC time would name the day
        // before.
        QTest::newRow("kiritimati, fourteen hours east") << QByteArray("Pacific/Kiritimati") << day
                                                         << "2025-03-05T00:00:00.000";
    }

    void ruleEndGoesOutAsLocalDay() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, lastDay);
        QFETCH(QString, sent);
        // An unset and an empty TZ both come back empty, and both are restored below by unsetting.
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        // Makes the C library reread TZ; changing the variable alone need not affect a zone
        // already loaded.
        tzset();
        EventRecurrence::Fields f = rule(EventRecurrenceType::weekly, 1, QList<int>{3}).fields();
        f.recurrenceEndDate = Timestamp::local(lastDay.year(), lastDay.month(), lastDay.day());
        const QJsonObject row = CalendarDataSource::recurrenceRow(EventRecurrence(f));
        const QString text = row.value("recurrence_end_date").toString();
        // Read back (as the edit form does), the rule ends on the same local day.
        const auto reread = EventRecurrence::fromRuleRow(row).recurrenceEndDate();
        // A missing end becomes an invalid QDate, which fails the comparison below instead of
        // dereferencing an empty optional.
        const QDate rereadDay = reread ? reread->toLocal().date() : QDate();
        const QJsonObject noEnd = CalendarDataSource::recurrenceRow(rule(EventRecurrenceType::daily, 1));
        if (before.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        // The zone is restored before the first check because a failing QCOMPARE returns from the
        // function at once, which would leave later rows and tests in the wrong zone.
        tzset();
        QCOMPARE(text, sent);
        QCOMPARE(rereadDay, lastDay);
        // A key absent from the object would be undefined, not null, so this demands that the row
        // carries an explicit null for a rule without an end.
        QVERIFY(noEnd.value("recurrence_end_date").isNull());
        // The weekdays travel as a JSON array of numbers, not as text.
        QCOMPARE(row.value("weekly_days"), QJsonValue(QJsonArray{3}));
    }
};

QTEST_GUILESS_MAIN(CalendarEditingTest)
#include "calendar_editing_test.moc"
