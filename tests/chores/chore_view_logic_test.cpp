// The chore screens' rules without a screen: the task list's order and overdue filter, category
// colours, the completion dialog's preselection and split, the duty tab's grouping, recurrence
// and week texts, the dashboard's period labels and ranks, and the cards' drawn-once look.
#include "common/test_helpers.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "state/chore/chore_periods.h"
#include "ui/widget/chore/chore_card.h"
#include "ui/widget/chore/chore_dashboard_tab.h"
#include "ui/widget/chore/chore_view_logic.h"

#include <QTest>

using kivelo::test::ids;

using namespace kivelo;
using namespace kivelo::ChoreView;

namespace {

// Builds one chore from its id, so tests can compare lists by id alone. Unless told otherwise it
// is pending, untimed, unassigned, without a schedule and due 3 June 2026. The points are fixed at
// 10, and the expected sums below (one done chore gives 10) depend on that.
Chore chore(const QString &id, std::optional<int> hour = std::nullopt, std::optional<int> minute = std::nullopt,
            ChoreStatus status = ChoreStatus::pending, QDate due = QDate(2026, 6, 3), QStringList assignees = {},
            std::optional<QString> scheduleId = std::nullopt) {
    Chore::Fields f;
    f.id = id;
    f.title = id;
    f.points = 10;
    f.dueDate = Timestamp::local(due.year(), due.month(), due.day());
    f.scheduledHour = hour;
    f.scheduledMinute = minute;
    f.status = status;
    f.scheduleId = scheduleId;
    // Each assignee entry carries the chore's own id beside the user's, in the order given.
    for (const QString &user : assignees) f.assignees.append(ChoreAssignee({.choreId = id, .userId = user}));
    return Chore(f);
}

// Members in the order given, with the id doubling as the name. The order matters to the
// preselection test, where the first member shown is the fallback choice.
QList<User> members(const QStringList &ids) {
    QList<User> out;
    for (const QString &id : ids) {
        User::Fields f;
        f.id = id;
        f.name = id;
        out.append(User(f));
    }
    return out;
}


// Weekly and monthly days are passed on unsorted and unchecked, so a row can hand the label code a
// day such as 9.
ChoreSchedule schedule(ChoreRecurrenceType type, int interval, QList<int> weekly, QList<int> monthly) {
    ChoreSchedule::Fields f;
    f.id = QStringLiteral("s");
    f.recurrenceType = type;
    f.recurrenceInterval = interval;
    f.weeklyDays = weekly;
    f.monthlyDays = monthly;
    return ChoreSchedule(f);
}

} // namespace

// Nearly all slots call plain functions with fixed dates, so the results do not depend on the day
// the test runs; only the last slot builds a widget. A slot ending in _data fills the table for
// the slot of the same name, which Qt Test then runs once per row.
class ChoreViewLogicTest : public QObject {
    Q_OBJECT

private slots:
    // Open before done; by time with no hour as 99 and no minute as 0.
    void todayOrder() {
        // The input is deliberately out of order. The time keys are 360 for doneAt6, 420 for at7,
        // 1439 for at2359, 5940 for untimed and 5970 for minuteOnly. doneAt6 has the smallest key
        // yet must come last, because status is compared before time.
        const QList<Chore> sorted = sortedToday({
            chore(QStringLiteral("doneAt6"), 6, 0, ChoreStatus::done),
            chore(QStringLiteral("untimed")),
            chore(QStringLiteral("minuteOnly"), std::nullopt, 30),
            chore(QStringLiteral("at2359"), 23, 59),
            chore(QStringLiteral("at7"), 7),
        });
        QCOMPARE(ids(sorted), (QStringList{QStringLiteral("at7"), QStringLiteral("at2359"), QStringLiteral("untimed"),
                                           QStringLiteral("minuteOnly"), QStringLiteral("doneAt6")}));
        // 99 * 60 + 30 = 5970: a minute without an hour still counts, which puts such a chore
        // after a wholly untimed one.
        QCOMPARE(timeRank(chore(QStringLiteral("x"), std::nullopt, 30)), 5970);
    }

    // Only open chores due before today; the summary counts today's done chores and their points.
    void overdueAndSummary() {
        const QDate today(2026, 6, 3);
        const QList<Chore> pending{chore(QStringLiteral("yesterday"), {}, {}, ChoreStatus::pending, today.addDays(-1)),
                                   chore(QStringLiteral("today"), {}, {}, ChoreStatus::pending, today),
                                   chore(QStringLiteral("doneYesterday"), {}, {}, ChoreStatus::done, today.addDays(-1))};
        // A chore due today is not overdue yet, and a done one is dropped however old it is.
        QCOMPARE(ids(overdue(pending, today)), QStringList{QStringLiteral("yesterday")});
        // Only "a" is done, so it alone adds to done and points, while "b" raises just the total.
        const Summary s = summarize({chore(QStringLiteral("a"), {}, {}, ChoreStatus::done), chore(QStringLiteral("b"))});
        QCOMPARE(s.done, 1);
        QCOMPARE(s.total, 2);
        QCOMPARE(s.points, 10);
        QCOMPARE(summarize({}).total, 0);
    }

    void categoryColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Expected colour as Qt's HexArgb text, alpha first and in lower case; left empty in the
        // rows that must be refused.
        QTest::addColumn<QString>("argb");
        QTest::newRow("six digits") << QStringLiteral("#4CAF50") << true << QStringLiteral("#ff4caf50");
        // With eight digits the first pair is the alpha, so 80 stays in front instead of being
        // replaced by ff.
        QTest::newRow("eight digits keep alpha") << QStringLiteral("#804CAF50") << true << QStringLiteral("#804caf50");
        QTest::newRow("no hash") << QStringLiteral("4CAF50") << true << QStringLiteral("#ff4caf50");
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("not hex") << QStringLiteral("green") << false << QString();
        // A sign is not a hex digit, so the text is refused even though six valid digits follow
        // it.
        QTest::newRow("signed") << QStringLiteral("#-4CAF50") << false << QString();
    }
    void categoryColour() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, argb);
        // The null string of the "empty" row becomes nullopt here, so that row stands for a
        // category with no colour at all.
        const std::optional<QColor> colour = parseColor(text.isNull() ? std::nullopt : std::optional(text));
        QCOMPARE(colour.has_value(), valid);
        // Read only for valid rows, since a refused text leaves no colour to dereference.
        if (valid) QCOMPARE(colour->name(QColor::HexArgb), argb);
    }

    // Who the completion dialog starts with, and each doer's share.
    void preselection_data() {
        QTest::addColumn<bool>("toAll");
        QTest::addColumn<QStringList>("assignees");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("collaborative");
        QTest::addColumn<int>("share");
        const QStringList four{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        // 10 points among four people is 2.5 each, and the share is rounded down to 2.
        QTest::newRow("everyone, four shown") << true << QStringList() << four << four << true << 2;
        // "x" is assigned but not among the members shown. It stays selected and still counts in
        // the split: 10 / 2 = 5.
        QTest::newRow("two assignees, one not shown")
            << false << QStringList{QStringLiteral("b"), QStringLiteral("x")} << four
            << QStringList{QStringLiteral("b"), QStringLiteral("x")} << true << 5;
        QTest::newRow("one assignee") << false << QStringList{QStringLiteral("c")} << four
                                      << QStringList{QStringLiteral("c")} << false << 10;
        // With nobody assigned, the first member shown is picked, so the dialog does not open with
        // an empty choice.
        QTest::newRow("no assignee") << false << QStringList() << four << QStringList{QStringLiteral("a")} << false << 10;
        // With no one to fall back on, the selection stays empty and the share is the full 10, not
        // a division by zero.
        QTest::newRow("nobody shown") << false << QStringList() << QStringList() << QStringList() << false << 10;
    }
    void preselection() {
        QFETCH(bool, toAll);
        QFETCH(QStringList, assignees);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, selected);
        QFETCH(bool, collaborative);
        QFETCH(int, share);
        // chore() has no argument for assignedToAll, so the fields are copied out, changed and
        // made into a new chore.
        Chore::Fields f = chore(QStringLiteral("c1"), {}, {}, ChoreStatus::pending, QDate(2026, 6, 3), assignees).fields();
        f.assignedToAll = toAll;
        const Selection s = preselect(Chore(f), members(shown));
        QCOMPARE(s.memberIds, selected);
        QCOMPARE(s.collaborative, collaborative);
        QCOMPARE(sharePoints(10, s), share);
    }

    // Taps and the switch: single mode replaces, collaborative toggles; switching off keeps the first.
    void selectionChanges() {
        Selection s{{QStringLiteral("a")}, false};
        s = tapMember(s, QStringLiteral("b"));
        QCOMPARE(s.memberIds, QStringList{QStringLiteral("b")});
        // Tapping the only selected member again in single mode keeps them selected; a toggle here
        // would leave nobody.
        s = tapMember(s, QStringLiteral("b"));
        QCOMPARE(s.memberIds, QStringList{QStringLiteral("b")});
        s = setCollaborative(s, true);
        // In collaborative mode new members are appended in tap order. The order counts later,
        // because switching the mode off keeps the first one.
        s = tapMember(tapMember(s, QStringLiteral("c")), QStringLiteral("a"));
        QCOMPARE(s.memberIds, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
        QCOMPARE(sharePoints(10, s), 3);
        // The two taps remove "c" and "a" again, leaving "b" with all 10 points. tapMember returns
        // a new selection, so s itself still holds three members for the last check.
        QCOMPARE(sharePoints(10, tapMember(tapMember(s, QStringLiteral("c")), QStringLiteral("a"))), 10);
        // Unlike single mode, collaborative mode lets the last member be tapped off, and the share
        // of an empty selection is the whole amount.
        Selection none = tapMember(Selection{{QStringLiteral("b")}, true}, QStringLiteral("b"));
        QVERIFY(none.memberIds.isEmpty());
        QCOMPARE(sharePoints(10, none), 10);
        QCOMPARE(setCollaborative(s, false).memberIds, QStringList{QStringLiteral("b")});
    }

    void recurrence_data() {
        // The type is kept as a number and cast to ChoreRecurrenceType in the test: 0 gives the
        // daily texts, 1 the weekly and 2 the monthly ones.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("weekly");
        QTest::addColumn<QList<int>>("monthly");
        QTest::addColumn<QString>("expected");
        QTest::newRow("daily") << 0 << 1 << QList<int>() << QList<int>() << QStringLiteral("Daily");
        QTest::newRow("every 2 days") << 0 << 2 << QList<int>() << QList<int>() << QStringLiteral("Every 2 days");
        // The interval of 3 must not show up: only the daily label mentions an interval in these
        // rows.
        QTest::newRow("weekly Mon, Wed") << 1 << 3 << QList<int>{1, 3} << QList<int>() << QStringLiteral("Weekly Mon, Wed");
        // Day 7 is Sunday. A number beyond the week has no name and is printed as it is, rather
        // than dropped or used to look one up.
        QTest::newRow("weekly, unsorted, day 9") << 1 << 1 << QList<int>{7, 9} << QList<int>() << QStringLiteral("Weekly Sun, 9");
        QTest::newRow("weekly without days") << 1 << 1 << QList<int>() << QList<int>() << QStringLiteral("Weekly");
        // Month days keep the order they were stored in; the label does not sort them.
        QTest::newRow("monthly 15, 1") << 2 << 1 << QList<int>() << QList<int>{15, 1} << QStringLiteral("Monthly on 15, 1");
        QTest::newRow("monthly without days") << 2 << 1 << QList<int>() << QList<int>() << QStringLiteral("Monthly");
    }
    void recurrence() {
        QFETCH(int, type);
        QFETCH(int, interval);
        QFETCH(QList<int>, weekly);
        QFETCH(QList<int>, monthly);
        QFETCH(QString, expected);
        QCOMPARE(recurrenceLabel(schedule(static_cast<ChoreRecurrenceType>(type), interval, weekly, monthly)), expected);
    }

    void weekTexts_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("range");
        // Wednesday 4 June 2025: its week runs Monday 2 to Sunday 8 June.
        QTest::newRow("this week") << 0 << QStringLiteral("This Week") << QStringLiteral("6/2 - 6/8");
        // Monday 2 June minus 7 days is 26 May, so the range crosses into the earlier month and
        // each end shows its own month.
        QTest::newRow("last week") << -1 << QStringLiteral("Last Week") << QStringLiteral("5/26 - 6/1");
        QTest::newRow("next week") << 1 << QStringLiteral("Next Week") << QStringLiteral("6/9 - 6/15");
        QTest::newRow("3 weeks ago") << -3 << QStringLiteral("3 weeks ago") << QStringLiteral("5/12 - 5/18");
        // 2 June plus 28 days is 30 June, and the week ends on 6 July.
        QTest::newRow("4 weeks later") << 4 << QStringLiteral("4 weeks later") << QStringLiteral("6/30 - 7/6");
    }
    void weekTexts() {
        QFETCH(int, offset);
        QFETCH(QString, relative);
        QFETCH(QString, range);
        QCOMPARE(relativeWeekLabel(offset), relative);
        // weekStart first goes back to the Monday of the given date's week and then moves by whole
        // weeks, so a Wednesday gives the same range as any other day of that week.
        QCOMPARE(weekRange(weekStart(QDate(2025, 6, 4), offset)), range);
        // The dashboard's week label has to read the same as the range text for the same offset.
        QCOMPARE(ChoreDashboardTab::periodLabel(StatsPeriod::week, offset, QDate(2025, 6, 4)), range);
    }

    // The month label rolls over the year; the year label counts years.
    void periodLabels() {
        // December 2025 plus one month must carry into the next year, not give a thirteenth month.
        QCOMPARE(ChoreDashboardTab::periodLabel(StatsPeriod::month, 1, QDate(2025, 12, 10)), QStringLiteral("Jan 2026"));
        QCOMPARE(ChoreDashboardTab::periodLabel(StatsPeriod::month, -12, QDate(2025, 12, 10)), QStringLiteral("Dec 2024"));
        QCOMPARE(ChoreDashboardTab::periodLabel(StatsPeriod::year, -1, QDate(2025, 12, 10)), QStringLiteral("2024"));
    }

    // A chore of two members stands in both lists; unassigned ones apart.
    void byPerson() {
        const ByPerson g = groupByPerson({chore(QStringLiteral("both"), {}, {}, ChoreStatus::done, QDate(2026, 6, 3),
                                                {QStringLiteral("a"), QStringLiteral("b")}),
                                          chore(QStringLiteral("free1")), chore(QStringLiteral("free2")),
                                          chore(QStringLiteral("onlyB"), {}, {}, ChoreStatus::pending,
                                                QDate(2026, 6, 4), {QStringLiteral("b")})});
        QCOMPARE(ids(g.byMember.value(QStringLiteral("a"))), QStringList{QStringLiteral("both")});
        QCOMPARE(ids(g.byMember.value(QStringLiteral("b"))), (QStringList{QStringLiteral("both"), QStringLiteral("onlyB")}));
        // The shared chore counts with its full 10 points for "a" and again for "b"; this grouping
        // does not split points. "onlyB" is still pending and adds nothing.
        QCOMPARE(donePoints(g.byMember.value(QStringLiteral("a"))), 10);
        QCOMPARE(donePoints(g.byMember.value(QStringLiteral("b"))), 10);
        QCOMPARE(doneCount(g.byMember.value(QStringLiteral("b"))), 1);
        QCOMPARE(g.unassigned.size(), 2);
    }

    // Groups in order of first appearance; chores without a schedule apart; weekday buckets.
    void bySchedule() {
        // "Y" comes before "X" on purpose: groups sorted by id would swap them and fail the check
        // below.
        const QList<Chore> week{chore(QStringLiteral("y1"), {}, {}, ChoreStatus::pending, QDate(2025, 6, 2), {}, QStringLiteral("Y")),
                                chore(QStringLiteral("x1"), {}, {}, ChoreStatus::done, QDate(2025, 6, 4), {}, QStringLiteral("X")),
                                chore(QStringLiteral("o1"), {}, {}, ChoreStatus::pending, QDate(2025, 6, 4)),
                                chore(QStringLiteral("y2"), {}, {}, ChoreStatus::done, QDate(2025, 6, 4), {}, QStringLiteral("Y")),
                                chore(QStringLiteral("y3"), {}, {}, ChoreStatus::pending, QDate(2025, 6, 8), {}, QStringLiteral("Y"))};
        const ByChore g = groupBySchedule(week);
        QCOMPARE(g.groups.size(), 2);
        QCOMPARE(g.groups[0].scheduleId, QStringLiteral("Y"));
        QCOMPARE(ids(g.groups[0].chores), (QStringList{QStringLiteral("y1"), QStringLiteral("y2"), QStringLiteral("y3")}));
        QCOMPARE(doneCount(g.groups[0].chores), 1);
        QCOMPARE(ids(g.others), QStringList{QStringLiteral("o1")});
        // Index 0 is Monday and 6 is Sunday. 4 June 2025 is a Wednesday, so its three chores land
        // in index 2 in their input order. All seven buckets exist even when empty, so a day can
        // be indexed directly.
        const QList<QList<Chore>> days = groupByWeekday(week);
        QCOMPARE(days.size(), 7);
        QCOMPARE(ids(days[2]), (QStringList{QStringLiteral("x1"), QStringLiteral("o1"), QStringLiteral("y2")}));
        QCOMPARE(ids(days[6]), QStringList{QStringLiteral("y3")});
        QVERIFY(days[1].isEmpty());
    }

    // Standard competition ranks; people not shown in chores are left out.
    void ranks() {
        PointTally points;
        PointTally counts;
        // "ghost" has the most points but is not in the list given to ranking, so it must neither
        // appear nor use up first place. The totals below still include it: 30 + 50 + 90 + 50 + 10
        // + 30 = 260.
        const QList<QPair<QString, int>> entries{{QStringLiteral("c"), 30}, {QStringLiteral("a"), 50},
                                                  {QStringLiteral("ghost"), 90}, {QStringLiteral("b"), 50},
                                                  {QStringLiteral("d"), 10}, {QStringLiteral("e"), 30}};
        for (const auto &[id, p] : entries) {
            points.add(id, p);
            counts.add(id, 1);
        }
        const ChoreStats stats({.totalPoints = 260, .totalCompleted = 6, .pointsByUser = points, .countByUser = counts});
        const QList<ChorePeriods::RankedMember> ranked = ChorePeriods::ranking(
            stats, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
        QStringList order;
        QList<int> rankList;
        for (const auto &r : ranked) {
            order.append(r.userId);
            rankList.append(r.rank);
        }
        QCOMPARE(order, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"),
                                     QStringLiteral("d")}));
        // Equal points share a rank and the next rank skips ahead: two at 50 are both 1, two at 30
        // are both 3, and the one at 10 is 5.
        QCOMPARE(rankList, (QList<int>{1, 1, 3, 3, 5}));
        QCOMPARE(ChoreDashboardTab::rankColor(1), QColor(0xFF, 0x98, 0x00));
        QCOMPARE(ChoreDashboardTab::rankColor(3), QColor(0xA1, 0x88, 0x7F));
    }

    // Cards and check marks copy drawn-once pixmaps: each state and each theme still gets its own.
    void cardAndCheckMarkFollowStateAndTheme() {
        // No actions are set, as the test only draws the card and does not tap it.
        ChoreCard card{ChoreCard::Actions{}};
        card.resize(400, ChoreCard::kHeight);
        const QPoint inside(6, ChoreCard::kHeight / 2);
        // The grabbed image is in device pixels while the point is in widget units, so it is
        // scaled by the pixel ratio; otherwise a high-density screen would sample the wrong spot.
        const auto cardAt = [&] { return card.grab().toImage().pixelColor(inside * card.devicePixelRatioF()); };
        const auto markAt = [&] {
            // No scaling is needed here, since a pixmap's width and height are already device
            // pixels.
            const QPixmap mark = card.checkMark()->grab();
            return mark.toImage().pixelColor(mark.width() / 2, mark.height() / 4); // inside the ring, off the tick
        };
        const AppColors light = AppColors::fromPattern(ColorPattern::light);
        const AppColors dark = AppColors::fromPattern(ColorPattern::dark);
        AppTheme::instance().setColors(light);
        card.setChore(chore(QStringLiteral("open")));
        QCOMPARE(cardAt(), light.background());
        const QColor openMark = markAt();
        card.setChore(chore(QStringLiteral("done"), 9, 0, ChoreStatus::done));
        QCOMPARE(cardAt(), light.secondaryBackground());
        QCOMPARE(markAt(), light.accent());
        QVERIFY(openMark != light.accent());
        // Only the theme changes, with no new setChore call, so the card and its mark must pick up
        // the new colours themselves. A pixmap kept by state alone would still show the light
        // ones.
        AppTheme::instance().setColors(dark);
        QCOMPARE(cardAt(), dark.secondaryBackground());
        QCOMPARE(markAt(), dark.accent());
        card.setChore(chore(QStringLiteral("open")));
        QCOMPARE(cardAt(), dark.background());
        // The theme object is shared by the whole process, so the colours set here are cleared
        // again at the end.
        AppTheme::instance().setColors(std::nullopt);
    }
};

// Widgets need a full application object, which this macro creates; the guiless and appless
// variants would not do for the card test.
QTEST_MAIN(ChoreViewLogicTest)
#include "chore_view_logic_test.moc"
