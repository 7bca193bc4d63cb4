// What the dashboard's cards pick and how they word it: the schedule's rows, next event and
// relative start texts (around midnight too), the todo rows and due labels, the shopping and chore
// summaries, the household lines and the latest mood of each member.

#include "foundation/core/household_zone.h"
#include "i18n/locale_settings.h"
#include "platform/await_task.h"
#include "ui/widget/dashboard/dashboard_rules.h"

#include <QLocale>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::dashboard;
using namespace Qt::StringLiterals;

namespace {

// Every "now" and "today" below hangs on this fixed noon, so the expected texts do not depend on
// the day the tests run: three days ahead is always 12/16.
const QDateTime kNoon = HouseholdZone::at(QDate(2026, 12, 13), QTime(12, 0));

// "a<title>" an all-day event today; "<title>@<minutes from now>" a timed one.
QList<Event> events(const QStringList &codes, const QDateTime &now) {
    QList<Event> list;
    for (const QString &code : codes) {
        Event::Fields f;
        f.id = code;
        if (code.startsWith(u'a')) {
            f.title = code;
            f.allDay = true;
            f.startDatetime = Timestamp::fromDateTime(HouseholdZone::at(now.date(), QTime(0, 0)));
        } else {
            const QStringList parts = code.split(u'@');
            f.title = parts.at(0);
            f.startDatetime = Timestamp::fromDateTime(now.addSecs(parts.at(1).toLongLong() * 60));
        }
        list.append(Event(f));
    }
    return list;
}

// Flattens the rows to one string, with "*" after the row marked as next, so a single comparison
// covers order, cut-off and marking.
QString shown(const ScheduleSelection &selection) {
    QStringList rows;
    for (const ScheduleRow &row : selection.rows) rows.append(row.event.title() + (row.isNext ? u"*"_s : QString()));
    return rows.join(u',');
}

Todo todo(const QString &title, std::optional<QDate> due) {
    Todo::Fields f;
    f.id = title;
    f.title = title;
    if (due) f.dueDate = Timestamp::fromDateTime(HouseholdZone::at(*due, QTime(9, 30)));
    return Todo(f);
}

Chore chore(const QString &title, ChoreStatus status, int points) {
    Chore::Fields f;
    f.id = title;
    f.title = title;
    f.status = status;
    f.points = points;
    return Chore(f);
}

// The id doubles as the name. With withMember false the entry keeps only its memberId, which
// leaves the header without a name to use.
DashboardMoodEntry mood(const QString &memberId, int moodType, bool withMember = true) {
    DashboardMoodEntry entry;
    entry.memberId = memberId;
    entry.moodType = moodType;
    if (withMember) {
        User::Fields f;
        f.id = memberId;
        f.name = memberId;
        entry.member = User(f);
    }
    return entry;
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots. A slot whose name ends in
// _data is not a test itself; it fills the table for the slot of the same name, which runs once
// per row.
class DashboardRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The expected texts are English, so both Qt's default locale and the app's own must be set
    // before any test runs. The locale change is a task and has to be awaited, or the first tests
    // could still see another language.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        test::awaitTask(LocaleSettings::instance().setLocale(AppLocale::en));
    }

    void scheduleRows_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("more");
        // All-day events come first even though a1 is second in the input. The mark goes to t2, 45
        // minutes ahead, because t1 began half an hour ago.
        QTest::newRow("one all-day and five timed: all listed, the first ahead is next")
            << QStringList{u"t1@-30"_s, u"a1"_s, u"t2@45"_s, u"t3@90"_s, u"t4@200"_s, u"t5@300"_s}
            << u"a1,t1,t2*,t3,t4,t5"_s << 0;
        // All-day and timed events have separate limits, two and five here, and moreCount is what
        // both leave out: 3 - 2 = 1 in this row, 8 - 5 = 3 in the next.
        QTest::newRow("three all-day: two listed") << QStringList{u"a1"_s, u"a2"_s, u"a3"_s} << u"a1,a2"_s << 1;
        QTest::newRow("eight timed: five listed")
            << QStringList{u"t1@10"_s, u"t2@20"_s, u"t3@30"_s, u"t4@40"_s, u"t5@50"_s, u"t6@60"_s, u"t7@70"_s,
                           u"t8@80"_s}
            << u"t1*,t2,t3,t4,t5"_s << 3;
        QTest::newRow("every timed event begun: none next")
            << QStringList{u"t1@-120"_s, u"t2@-1"_s, u"a1"_s} << u"a1,t1,t2"_s << 0;
        // The five begun events fill the timed rows and t6, the real next one, is cut off. The
        // mark must vanish with it rather than move to a listed row.
        QTest::newRow("the next one is sixth: no row marked")
            << QStringList{u"t1@-60"_s, u"t2@-50"_s, u"t3@-40"_s, u"t4@-30"_s, u"t5@-20"_s, u"t6@30"_s}
            << u"t1,t2,t3,t4,t5"_s << 1;
        // The next event must start strictly later than now, so an offset of 0 counts as begun and
        // the mark goes to t2.
        QTest::newRow("starting exactly now is not next") << QStringList{u"t1@0"_s, u"t2@1"_s} << u"t1,t2*"_s << 0;
    }
    void scheduleRows() {
        QFETCH(QStringList, codes);
        QFETCH(QString, rows);
        QFETCH(int, more);
        const ScheduleSelection selection = selectSchedule(events(codes, kNoon), kNoon);
        QCOMPARE(shown(selection), rows);
        QCOMPARE(selection.moreCount, more);
    }

    void relativeStart_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("day");
        // 3570 seconds are rounded down to 59 minutes, not up to an hour. From 3600 seconds the
        // text switches to hours, again rounded down and without a singular form.
        QTest::newRow("59.5 minutes") << kNoon << qint64(59 * 60 + 30) << u"in 59 minutes"_s << u"Today"_s;
        QTest::newRow("60 minutes") << kNoon << qint64(3600) << u"in 1 hours"_s << u"Today"_s;
        // Less than a whole minute gives an empty text instead of "in 0 minutes".
        QTest::newRow("30 seconds") << kNoon << qint64(30) << QString() << u"Today"_s;
        QTest::newRow("exactly one minute") << kNoon << qint64(60) << u"in 1 minutes"_s << u"Today"_s;
        // The relative text follows elapsed time and the day label follows the calendar. Noon plus
        // 23:59 is 11:59 the next day, so the event is "in 23 hours" and also "Tomorrow". At 25
        // hours the relative text is empty and only the day label remains.
        QTest::newRow("23 hours 59 minutes") << kNoon << qint64(23 * 3600 + 59 * 60) << u"in 23 hours"_s
                                             << u"Tomorrow"_s;
        QTest::newRow("25 hours") << kNoon << qint64(25 * 3600) << QString() << u"Tomorrow"_s;
        const QDateTime lateEvening = HouseholdZone::at(QDate(2026, 12, 13), QTime(23, 50));
        QTest::newRow("past midnight, in minutes") << lateEvening << qint64(30 * 60) << u"in 30 minutes"_s
                                                   << u"Tomorrow"_s;
        // 23:50 plus 85 minutes is 01:15 the next day; 85 minutes hold one whole hour.
        QTest::newRow("past midnight, in hours") << lateEvening << qint64(85 * 60) << u"in 1 hours"_s
                                                 << u"Tomorrow"_s;
        const QDateTime newYearsEve = HouseholdZone::at(QDate(2026, 12, 31), QTime(23, 59, 30));
        // 23:59:30 plus 90 seconds is 00:01 on 1 January. Day, month and year all change, yet the
        // label must still be "Tomorrow".
        QTest::newRow("into the new year") << newYearsEve << qint64(90) << u"in 1 minutes"_s << u"Tomorrow"_s;
        QTest::newRow("three days ahead") << kNoon << qint64(3 * 86400) << QString() << u"12/16"_s;
    }
    void relativeStart() {
        QFETCH(QDateTime, now);
        QFETCH(qint64, secondsAhead);
        QFETCH(QString, text);
        QFETCH(QString, day);
        // addSecs keeps the time zone of now, so both dates passed to dayLabel are calendar days
        // of the same zone.
        const QDateTime start = now.addSecs(secondsAhead);
        QCOMPARE(relativeStartText(now, start), text);
        QCOMPARE(dayLabel(start.date(), now.date()).text, day);
        QCOMPARE(dayLabel(start.date(), now.date()).isToday, day == u"Today"_s);
    }

    void colourOfEvent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Magenta equals none of the parsed colours, so a row that expects it proves the fallback
        // was really taken.
        const QColor fallback(Qt::magenta);
        QTest::newRow("#3366CC is opaque blue") << u"#3366CC"_s << QColor(0x33, 0x66, 0xCC);
        QTest::newRow("without #") << u"3366cc"_s << QColor(0x33, 0x66, 0xCC);
        QTest::newRow("every # removed") << u"#33#66CC"_s << QColor(0x33, 0x66, 0xCC);
        // With eight digits the alpha comes first in the text, 0x80 here, whereas the QColor
        // constructor takes it last.
        QTest::newRow("eight digits carry alpha") << u"#80112233"_s << QColor(0x11, 0x22, 0x33, 0x80);
        QTest::newRow("empty") << QString() << fallback;
        // Once the "#" is gone, only the opaque prefix FF is left to parse. It lands in the lowest
        // byte, giving blue 255 with alpha 0. An empty text, by contrast, takes the fallback.
        QTest::newRow("only #: 0xFF, a transparent blue") << u"#"_s << QColor::fromRgba(0x000000FFu);
        // The prefix makes this FFabc, read as 0x000FFABC: alpha 00, red 0F, green FA, blue BC.
        // Short forms are not expanded as CSS would do.
        QTest::newRow("three digits: no alpha left") << u"#abc"_s << QColor::fromRgba(0x000FFABCu);
        QTest::newRow("not hexadecimal") << u"#blue"_s << fallback;
    }
    void colourOfEvent() {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(eventColor(text, QColor(Qt::magenta)), colour);
    }

    void todoRows() {
        QList<Todo> seven;
        for (int i = 1; i <= 7; ++i) seven.append(todo(QString::number(i), std::nullopt));
        const TodoSelection selection = selectTodos(seven);
        QCOMPARE(selection.rows.size(), 6);
        QCOMPARE(selection.rows.last().title(), u"6"_s);
        QCOMPARE(selection.moreCount, 1);
        QCOMPARE(selectTodos(seven.mid(0, 6)).moreCount, 0);
    }

    void dueLabels_data() {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("yesterday: one day, no singular form") << -1 << u"1 days overdue"_s << true;
        QTest::newRow("ten days ago") << -10 << u"10 days overdue"_s << true;
        QTest::newRow("today") << 0 << u"Today"_s << false;
        QTest::newRow("tomorrow") << 1 << u"Tomorrow"_s << false;
        QTest::newRow("in three days") << 3 << u"12/16"_s << false;
    }
    void dueLabels() {
        QFETCH(int, daysFromToday);
        QFETCH(QString, text);
        QFETCH(bool, overdue);
        const Todo due = todo(u"t"_s, kNoon.date().addDays(daysFromToday));
        const auto label = todoDueLabel(due.dueDate(), kNoon.date());
        // label is optional and is dereferenced below. QVERIFY leaves the function on failure, so
        // an absent label is reported instead of being read.
        QVERIFY(label);
        QCOMPARE(label->text, text);
        QCOMPARE(label->overdue, overdue);
        QVERIFY(!todoDueLabel(std::nullopt, kNoon.date()));
        // The day after new year's eve is tomorrow, not a date.
        QCOMPARE(todoDueLabel(todo(u"t"_s, QDate(2027, 1, 1)).dueDate(), QDate(2026, 12, 31))->text, u"Tomorrow"_s);
    }

    void shoppingRows() {
        QList<ShoppingListItem> items;
        for (int i = 1; i <= 10; ++i) {
            ShoppingListItem::Fields f;
            f.id = QString::number(i);
            f.content = QString::number(i);
            f.isCompleted = i % 3 == 0; // 3, 6 and 9 done: seven open
            items.append(ShoppingListItem(f));
        }
        // The open items are 1, 2, 4, 5, 7, 8 and 10. Completed ones are dropped before the limit
        // of five applies, so moreCount counts only 8 and 10.
        const ShoppingSelection selection = selectShopping(items);
        QStringList contents;
        for (const ShoppingListItem &item : selection.rows) contents.append(item.content());
        QCOMPARE(contents, (QStringList{u"1"_s, u"2"_s, u"4"_s, u"5"_s, u"7"_s}));
        QCOMPARE(selection.moreCount, 2);
        QList<ShoppingListItem> done;
        for (const ShoppingListItem &item : items)
            if (item.isCompleted()) done.append(item);
        QVERIFY(selectShopping(done).rows.isEmpty());
    }

    void choreSummary() {
        const QList<Chore> today = {chore(u"a"_s, ChoreStatus::done, 3),     chore(u"b"_s, ChoreStatus::pending, 10),
                                    chore(u"c"_s, ChoreStatus::pending, 20), chore(u"d"_s, ChoreStatus::done, 7),
                                    chore(u"e"_s, ChoreStatus::pending, 5),  chore(u"f"_s, ChoreStatus::pending, 5)};
        // Progress counts all six chores, but the points come from the pending ones alone: 10 + 20
        // + 5 + 5 = 40. Those four also just fill the rows, hence no remainder.
        ChoreSummary s = summarizeChores(today);
        QCOMPARE(t().dashboard().choreProgress({.completed = s.done, .total = s.total}), u"2/6 completed"_s);
        QCOMPARE(t().dashboard().pointsAvailable(s.pointsAvailable), u"40 pt available"_s);
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(s.moreCount, 0);

        QList<Chore> many = today;
        many << chore(u"g"_s, ChoreStatus::pending, 1) << chore(u"h"_s, ChoreStatus::pending, 1);
        // Six chores are now pending, so four are listed and two counted. The first row is b
        // because a is done and skipped.
        s = summarizeChores(many);
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(s.rows.first().title(), u"b"_s);
        QCOMPARE(s.moreCount, 2);

        s = summarizeChores({chore(u"a"_s, ChoreStatus::done, 3), chore(u"d"_s, ChoreStatus::done, 7)});
        QCOMPARE(s.pending, 0);
        QVERIFY(s.rows.isEmpty());
        QCOMPARE(s.done, 2);
    }

    void householdLines_data() {
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("expense");
        QTest::addColumn<bool>("showIncome");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("negative");
        // Yen in an English interface: never the interface language's currency.
        QTest::newRow("no income: the expense alone") << 0.0 << 12345.0 << false << QString() << true;
        QTest::newRow("income above expense") << 300000.0 << 120000.0 << true << u"+¥180,000"_s << false;
        QTest::newRow("expense above income") << 100000.0 << 150000.0 << true << u"-¥50,000"_s << true;
        // A balance of zero takes the plus sign and does not count as negative.
        QTest::newRow("equal") << 5000.0 << 5000.0 << true << u"+¥0"_s << false;
        // An income that is not a number must hide the income line just as zero does, so no
        // balance is compared for this row.
        QTest::newRow("income not a number") << qQNaN() << 10.0 << false << QString() << false;
    }
    void householdLines() {
        QFETCH(double, income);
        QFETCH(double, expense);
        QFETCH(bool, showIncome);
        QFETCH(QString, balance);
        QFETCH(bool, negative);
        // The qualifier is needed: inside this class the plain name finds the test slot itself,
        // which takes no arguments.
        const HouseholdLines lines = dashboard::householdLines(income, expense);
        QCOMPARE(lines.showIncome, showIncome);
        QCOMPARE(lines.expense, formatAmount(expense));
        // Without an income line there is no balance to check, so the last two columns matter only
        // in rows that show income.
        if (!showIncome) return;
        QCOMPARE(lines.balance, balance);
        QCOMPARE(lines.balanceNegative, negative);
    }

    void latestMoods() {
        // The first entry of each member wins, so the input has to be ordered newest first: A
        // keeps 2 and loses 0. Members stay in order of first appearance.
        const QList<DashboardMoodEntry> latest =
            latestMoodPerMember({mood(u"A"_s, 2), mood(u"B"_s, -1), mood(u"A"_s, 0), mood(u"C"_s, 1)});
        QStringList faces;
        for (const DashboardMoodEntry &entry : latest) faces.append(entry.memberId + moodEmoji(entry.moodType));
        QCOMPARE(faces, (QStringList{u"A😄"_s, u"B😔"_s, u"C😊"_s}));
        QCOMPARE(memberMoodHeader(latest.first()), u"A's mood"_s);
        // Without a member the name is empty and only the suffix remains; the id X is not used in
        // its place.
        QCOMPARE(memberMoodHeader(mood(u"X"_s, 0, false)), u"'s mood"_s);
        // A mood number outside the known ones falls back to the neutral face.
        QCOMPARE(moodEmoji(5), u"😐"_s);
        QCOMPARE(moodEmoji(-2), u"😢"_s);
    }
};

// Supplies main and runs the slots above. Since the Q_OBJECT class is defined in a .cpp file, its
// moc output has to be included after it.
QTEST_MAIN(DashboardRulesTest)
#include "dashboard_rules_test.moc"
