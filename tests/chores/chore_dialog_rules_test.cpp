// The rules the chore dialogs and the reward tab are built on, as tables: the category colour
// text, the points a form saves, the weekday and day-of-month choice, the times, the grouping of
// chore lists by category, the schedule list's recurrence label, and a reward's exchange gate.

#include "model/core/chore/chore_schedule.h"
#include "model/core/chore/user_point_balance.h"
#include "ui/widget/chore/chore_form_dialog.h"
#include "ui/widget/chore/chore_reward_tab.h"
#include "ui/widget/chore/chore_schedule_list_dialog.h"
#include "ui/widget/chore/chore_template_manager.h"

#include <QtTest>

using namespace kivelo;

namespace {

// The id doubles as the name, so a grouping row needs to pick just an id and a sort order. Fields
// not set here keep their defaults.
ChoreCategory category(const QString &id, int sortOrder) {
    ChoreCategory::Fields f;
    f.id = id;
    f.name = id;
    f.sortOrder = sortOrder;
    return ChoreCategory(f);
}

// A string list cell cannot hold an absent value, so "-" stands for no category. grouping() writes
// an absent id back as "-", so no test category may use that id.
std::optional<QString> idOf(const QString &text) {
    return text == QStringLiteral("-") ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Qt Test runs each _data() function first and then the test of the same name once per row, where
// QFETCH reads the columns by name and type. The rules are called directly on values built here,
// so no row depends on another or on a backend.
class ChoreDialogRulesTest : public QObject {
    Q_OBJECT

private slots:
    void parseColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("present");
        // Written as #AARRGGBB in lower case, the form QColor::HexArgb gives. Six digits get the
        // alpha ff; eight bring their own, so "#804CAF50" keeps 80.
        QTest::addColumn<QString>("argb");
        QTest::newRow("hash and six digits") << "#4CAF50" << true << "#ff4caf50";
        QTest::newRow("six digits alone") << "4CAF50" << true << "#ff4caf50";
        QTest::newRow("own alpha") << "#804CAF50" << true << "#804caf50";
        // The expected value is what ff in front of the digits gives when read as one number:
        // ffFFF is 0x000fffff, so alpha 00, red 0f, green ff, blue ff. The colour counts as
        // present although it is invisible, so the grey dot check does not run for this row.
        QTest::newRow("three digits are transparent") << "#FFF" << true << "#000fffff";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("not hexadecimal") << "#XYZ" << false << "";
        QTest::newRow("a sign is not a digit") << "#-4CAF50" << false << "";
        // The second # stays among the digits and makes the whole text unreadable; it is not
        // skipped.
        QTest::newRow("only the first hash goes") << "#4CA#F50" << false << "";
    }
    void parseColor() {
        QFETCH(QString, text);
        QFETCH(bool, present);
        QFETCH(QString, argb);
        const std::optional<QColor> colour = ChoreFormKit::parseColor(text);
        // A mismatch ends the test here, so the colour is never read from an empty optional below.
        QCOMPARE(colour.has_value(), present);
        if (present) QCOMPARE(colour->name(QColor::HexArgb), argb);
        QCOMPARE(ChoreFormKit::parseColor(std::nullopt).has_value(), false);
        // No colour draws a grey dot.
        if (!present) QCOMPARE(ChoreFormKit::dotColor(text), QColor(0x9E, 0x9E, 0x9E));
    }

    // Chores, schedules and templates keep a penalty as typed; a reward's price never goes below
    // zero (it would create points on redemption).
    void pointsToSave_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("saved");
        // -1 can mark a refusal because no accepted price lies below zero.
        QTest::addColumn<int>("price"); // -1: refused
        // 10 and 100 are the fallbacks pointsToSave() passes in. Text that is no whole number
        // gives each function its own fallback, not zero and not a refusal.
        QTest::newRow("empty") << "" << 10 << 100;
        QTest::newRow("letters") << "abc" << 10 << 100;
        QTest::newRow("fraction") << "2.5" << 10 << 100;
        // 99999999999 is past the int maximum of 2147483647, so it counts as unreadable and gives
        // the fallback; it is not cut down to the maximum.
        QTest::newRow("too large for a number") << "99999999999" << 10 << 100;
        QTest::newRow("blanks around") << " 25 " << 25 << 25;
        QTest::newRow("zero") << "0" << 0 << 0;
        // The two functions part here: a chore keeps -3 as a penalty, a reward refuses it. The
        // refusal differs from the fallback, which would have shown as 100.
        QTest::newRow("negative") << "-3" << -3 << -1;
        QTest::newRow("negative with blanks") << " -40 " << -40 << -1;
    }
    void pointsToSave() {
        QFETCH(QString, text);
        QFETCH(int, saved);
        QFETCH(int, price);
        QCOMPARE(chorePointsToSave(text, 10), saved);
        QCOMPARE(rewardCostToSave(text, 100).value_or(-1), price);
    }

    // Removing keeps the order of the rest; adding sorts.
    void dayChoice() {
        // 7 goes in first, so {1, 7} shows sorting and not the order of the presses.
        QCOMPARE(ChoreFormKit::toggled(ChoreFormKit::toggled({}, 7), 1), (QList<int>{1, 7}));
        // Days sort as numbers: as text, "15" would come before "3".
        QCOMPARE(ChoreFormKit::toggled(ChoreFormKit::toggled({}, 15), 3), (QList<int>{3, 15}));
        // 1 is already chosen, so it is taken out, and 5 stays before 3 because removing does not
        // sort.
        QCOMPARE(ChoreFormKit::toggled({5, 1, 3}, 1), (QList<int>{5, 3}));
        // clockText pads the hour and takes a missing minute as 00. Without an hour there is no
        // time at all, whatever the minute says.
        QCOMPARE(ChoreFormKit::clockText(7, std::nullopt), QStringLiteral("07:00"));
        QCOMPARE(ChoreFormKit::clockText(std::nullopt, 30), QString());
        // shortTime leaves the hour unpadded but still pads the minute: 9 and 5 give 9:05.
        QCOMPARE(ChoreFormKit::shortTime(9, 5), QStringLiteral("9:05"));
        QCOMPARE(ChoreFormKit::shortTime(7, std::nullopt), QStringLiteral("7:00"));
    }

    // Items are given as their category ids ("-" for none); the groups come out as
    // "id:item,item|..." in the order shown.
    void grouping_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("groups");
        QTest::newRow("nothing") << QStringList{} << "";
        // The numbers are positions in the item list: "-" is 0, "b" is 1 and 3, "a" is 2. a sorts
        // first with 1, b follows with 2, and the items without a category come last although one
        // opened the list.
        QTest::newRow("by sort order, none last") << QStringList{"-", "b", "a", "b"} << "a:2|b:1,3|-:0";
        // x and y are not among the categories. At 999 they fall after a (1) and before big
        // (1000), and x precedes y because it appears first. Items without a category come even
        // after 1000.
        QTest::newRow("unknown ids sort as 999, each its own group")
            << QStringList{"x", "-", "big", "y", "a", "x"} << "a:4|x:0,5|y:3|big:2|-:1";
        // Both have sort order 5. The category list names t1 first, so t2 in front shows that the
        // items decide a tie.
        QTest::newRow("ties keep first appearance") << QStringList{"t2", "t1", "t2"} << "t2:0,2|t1:1";
    }
    void grouping() {
        QFETCH(QStringList, items);
        QFETCH(QString, groups);
        const QList<ChoreCategory> categories = {category("a", 1), category("b", 2), category("t1", 5),
                                                 category("t2", 5), category("big", 1000)};
        QList<std::optional<QString>> ids;
        for (const QString &item : items) ids.append(idOf(item));
        QStringList out;
        // A group holds indexes into ids, not the ids themselves, so they are printed as numbers
        // to compare with the row.
        for (const ChoreCategoryGroup &group : groupByCategory(ids, categories)) {
            QStringList members;
            for (int i : group.items) members.append(QString::number(i));
            out.append(group.categoryId.value_or(QStringLiteral("-")) + QLatin1Char(':') + members.join(QLatin1Char(',')));
        }
        QCOMPARE(out.join(QLatin1Char('|')), groups);
    }

    void recurrenceLabel_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("label");
        QTest::newRow("daily, whatever the interval") << "daily" << QList<int>{} << 3 << "Daily";
        QTest::newRow("weekly without days") << "weekly" << QList<int>{} << 1 << "Weekly";
        // Weekdays count from 1 for Monday, so 5 and 1 read Fri, Mon: the label keeps the stored
        // order.
        QTest::newRow("weekly days as stored") << "weekly" << QList<int>{5, 1} << 1 << "Weekly Fri, Mon";
        QTest::newRow("weekly Mon Wed Fri") << "weekly" << QList<int>{1, 3, 5} << 1 << "Weekly Mon, Wed, Fri";
        // 8 has no name but still takes its place in the list, which leaves the comma and blank at
        // the end.
        QTest::newRow("an unknown weekday is empty") << "weekly" << QList<int>{1, 8} << 1 << "Weekly Mon, ";
        QTest::newRow("monthly without days") << "monthly" << QList<int>{} << 1 << "Monthly";
        QTest::newRow("monthly days as stored") << "monthly" << QList<int>{15, 1} << 1 << "Monthly on 15, 1";
    }
    void recurrenceLabel() {
        QFETCH(QString, type);
        QFETCH(QList<int>, days);
        QFETCH(int, interval);
        QFETCH(QString, label);
        ChoreSchedule::Fields f;
        f.id = QStringLiteral("s");
        f.title = QStringLiteral("t");
        f.recurrenceType = choreRecurrenceTypeFromWire(type);
        f.recurrenceInterval = interval;
        // The days go into the one list that belongs to the type. The daily row has no days, so
        // the empty list it puts into monthlyDays changes nothing.
        if (type == QStringLiteral("weekly")) f.weeklyDays = days; else f.monthlyDays = days;
        QCOMPARE(ChoreScheduleListDialog::recurrenceLabel(ChoreSchedule(f)), label);
    }

    // Available = earned - reserved - used; a reward of exactly that can be exchanged.
    void exchangeGate_data() {
        QTest::addColumn<bool>("hasBalance");
        QTest::addColumn<int>("price");
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("equal") << true << 15 << 15 << true;
        QTest::newRow("one more") << true << 16 << 15 << false;
        QTest::newRow("less") << true << 1 << 15 << true;
        // Without a balance 0 points are available, and a price of 0 is not above that, so a free
        // reward stays open while a price of 1 is closed.
        QTest::newRow("free without a balance") << false << 0 << 0 << true;
        QTest::newRow("priced without a balance") << false << 1 << 0 << false;
    }
    void exchangeGate() {
        QFETCH(bool, hasBalance);
        QFETCH(int, price);
        QFETCH(int, available);
        QFETCH(bool, allowed);
        std::optional<UserPointBalance> balance;
        // 30 earned less 10 reserved less 5 used leaves the 15 the rows expect; changing one of
        // these numbers means changing the available column too.
        if (hasBalance) balance = UserPointBalance({.userId = QStringLiteral("m"), .totalEarned = 30, .reservedPoints = 10,
                                                    .usedPoints = 5});
        QCOMPARE(ChoreRewardTab::availablePoints(balance), available);
        QCOMPARE(ChoreRewardTab::canExchange(balance, price), allowed);
    }

    // A name that is none of the six colours gets the theme's gradient.
    void cardGradient() {
        const AppColors colors = AppColors::fromPattern(ColorPattern::light);
        QCOMPARE(ChoreRewardTab::cardGradient(pointCardColorFromString(QStringLiteral("ocean")), colors).first,
                 QColor(0x25, 0x63, 0xEB));
        // An absent name, an empty one and an unknown one must all end at the same gradient.
        for (const std::optional<QString> &name : {std::optional<QString>(), std::optional<QString>(QString()),
                                                   std::optional<QString>(QStringLiteral("gold"))}) {
            const auto gradient = ChoreRewardTab::cardGradient(pointCardColorFromString(name), colors);
            QCOMPARE(gradient.first, colors.accent());
            // QColor keeps alpha as an integer, so 0.8 may not come back exactly. Rounding to
            // whole percent makes the comparison exact.
            QCOMPARE(qRound(gradient.second.alphaF() * 100), 80);
        }
    }
};

QTEST_MAIN(ChoreDialogRulesTest)
#include "chore_dialog_rules_test.moc"
