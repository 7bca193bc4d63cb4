// Chore records: the readers as a table of rows (rules for missing, null, fractional and unknown
// values), the derived getters, equality by content and order, and the text forms.

#include "foundation/core/record_format_exception.h"
#include "model/common/point_card_color.h"
#include "model/core/chore/chore.h"
#include "model/core/chore/chore_category.h"
#include "model/core/chore/chore_completion_log.h"
#include "model/core/chore/chore_reward.h"
#include "model/core/chore/chore_reward_redemption.h"
#include "model/core/chore/chore_schedule.h"
#include "model/core/chore/chore_stats.h"
#include "model/core/chore/user_point_balance.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>

using namespace kivelo;

namespace {

// A malformed literal, or one whose top level is not an object, aborts the whole run through
// qFatal, so a typo in a row can't pass as a reader's failure.
QJsonObject parse(const char *text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (!doc.isObject()) qFatal("bad test JSON: %s", text);
    return doc.object();
}

// The base row for the chore tests. It leaves out status, assignees, category and the completion
// keys, so a test that adds one of them changes just that key.
QJsonObject choreRow() {
    return parse(R"({"id":"c1","group_id":"g","title":"Vacuum","points":10,"due_date":"2025-01-06"})");
}
// The object is taken by value, so the caller's row stays as it was and calls can be nested. An
// existing key is replaced. Passing QJsonValue() stores an explicit null, which is a different
// input from a key taken out by without().
QJsonObject with(QJsonObject o, const QString &key, const QJsonValue &value) {
    o.insert(key, value);
    return o;
}
QJsonObject without(QJsonObject o, const QString &key) {
    o.remove(key);
    return o;
}
// No recurrence, assignee or flag keys here, so a read of this row shows the schedule's defaults.
QJsonObject scheduleRow() { return parse(R"({"id":"s1","group_id":"g","title":"Rubbish","points":5})"); }
// The status is left out on purpose: the row as it stands tests the fallback, and with() adds the
// other cases.
QJsonObject redemptionRow() {
    return parse(R"({"id":"r1","group_id":"g","user_id":"u","reward_title":"Ice","points":15,
                     "requested_at":"2025-01-06T21:00:00"})");
}

// What a read gives, as a short text, or "fails: <key>" naming the failing key.
using Reader = std::function<QString(const QJsonObject &)>;

} // namespace

// Rows are built from JSON text, read through the models' own fromJson functions and compared as
// short texts, so one table can cover records of different types. The remaining slots check
// getters, equality, hashing and output directly.
class ChoreRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // The record column picks the reader in readers(), and expected is the text that reader
    // builds. A new record type needs an entry in that map as well as rows here.
    void readers_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected");

        // A due date without a time reads as midnight, and the missing status, assignees and flag
        // take their defaults.
        QTest::newRow("chore: plain") << choreRow() << "chore" << "pending 10 [] all=false 2025-01-06T00:00:00.000";
        // A status the code doesn't know must not make the row unreadable; it falls back in the
        // same way as a null or missing one.
        QTest::newRow("chore: unknown status reads pending")
            << with(choreRow(), "status", "archived") << "chore" << "pending 10 [] all=false 2025-01-06T00:00:00.000";
        QTest::newRow("chore: null status reads pending")
            << with(choreRow(), "status", QJsonValue()) << "chore" << "pending 10 [] all=false 2025-01-06T00:00:00.000";
        QTest::newRow("chore: done") << with(choreRow(), "status", "done") << "chore"
                                     << "done 10 [] all=false 2025-01-06T00:00:00.000";
        // Null counts as missing for these two keys: the list reads empty and the flag false.
        QTest::newRow("chore: null assignees and flag")
            << with(with(choreRow(), "assignees", QJsonValue()), "assigned_to_all", QJsonValue()) << "chore"
            << "pending 10 [] all=false 2025-01-06T00:00:00.000";
        // The ids come out as b,a, as in the row: the reader must not sort them, since equality
        // depends on the order.
        QTest::newRow("chore: assignees in order")
            << with(choreRow(), "assignees",
                    QJsonDocument::fromJson(R"([{"chore_id":"c1","user_id":"b"},{"chore_id":"c1","user_id":"a"}])").array())
            << "chore" << "pending 10 [b,a] all=false 2025-01-06T00:00:00.000";
        // Whole numbers only (unlike a category's default points). Qt's JSON parser already turns a
        // whole-valued real such as 10.0 into the integer 10, so only a fraction can be told apart.
        QTest::newRow("chore: points 10.5 fails") << with(choreRow(), "points", 10.5) << "chore" << "fails: points";
        // Numbers in text form are not converted, even when the text is a whole number.
        QTest::newRow("chore: points as text fails") << with(choreRow(), "points", "10") << "chore" << "fails: points";
        QTest::newRow("chore: no points fails") << without(choreRow(), "points") << "chore" << "fails: points";
        QTest::newRow("chore: no due date fails") << without(choreRow(), "due_date") << "chore" << "fails: due_date";
        // The key of a failure inside an embedded object carries the outer key as a prefix, so the
        // missing name is reported as category.name. The same object read on its own, in a later
        // row, reports plain name.
        QTest::newRow("chore: bad embedded category names it")
            << with(choreRow(), "category", parse(R"({"id":"k","group_id":"g"})")) << "chore" << "fails: category.name";

        // The fraction is cut off, not rounded, which would give 8.
        QTest::newRow("category: 7.9 default points read 7")
            << parse(R"({"id":"k","group_id":"g","name":"Garden","default_points":7.9})") << "category" << "7 0 false";
        // Null default points give 10. The preset row below leaves the key out and gets 10 too, so
        // null and missing are treated alike.
        QTest::newRow("category: defaults")
            << parse(R"({"id":"k","group_id":"g","name":"Garden","default_points":null})") << "category" << "10 0 false";
        QTest::newRow("category: preset row")
            << parse(R"({"id":"k","group_id":"g","name":"x","sort_order":99.0,"is_preset":true})") << "category"
            << "10 99 true";
        QTest::newRow("category: no name fails") << parse(R"({"id":"k","group_id":"g"})") << "category" << "fails: name";

        // The milliseconds and the non-ASCII category name must both come through the read
        // unchanged.
        QTest::newRow("log: category kept")
            << parse(R"({"id":"l","group_id":"g","title":"t","points":3,"completed_by":"u",
                         "completed_at":"2025-01-06T15:04:05.123","category_name":"掃除"})")
            << "log" << "3 u 掃除 2025-01-06T15:04:05.123";
        QTest::newRow("log: fractional points fail")
            << parse(R"({"id":"l","group_id":"g","title":"t","points":3.5,"completed_by":"u","completed_at":"2025-01-06"})")
            << "log" << "fails: points";

        // A bare schedule repeats daily at interval 1 from rotation index 0. Two flags default to
        // true, active and notify; assigned to all and rotation default to false.
        QTest::newRow("schedule: defaults") << scheduleRow() << "schedule"
                                            << "ChoreRecurrenceType.daily 1 [] [] [] 0 all=false rot=false active=true notify=true";
        // An unsupported recurrence type falls back to daily instead of failing the read.
        QTest::newRow("schedule: yearly reads daily")
            << with(scheduleRow(), "recurrence_type", "yearly") << "schedule"
            << "ChoreRecurrenceType.daily 1 [] [] [] 0 all=false rot=false active=true notify=true";
        // The days stay as 4, 1 and are not sorted into weekday order.
        QTest::newRow("schedule: weekly with days")
            << with(with(scheduleRow(), "recurrence_type", "weekly"), "weekly_days",
                    QJsonDocument::fromJson("[4,1]").array())
            << "schedule" << "ChoreRecurrenceType.weekly 1 [4, 1] [] [] 0 all=false rot=false active=true notify=true";
        QTest::newRow("schedule: null lists read empty")
            << with(with(with(scheduleRow(), "weekly_days", QJsonValue()), "rotation_order", QJsonValue()),
                    "assignees", QJsonValue())
            << "schedule" << "ChoreRecurrenceType.daily 1 [] [] [] 0 all=false rot=false active=true notify=true";
        // A bad list element fails the whole read, and the key names its position counted from
        // zero: [1] is the second element, the text "2".
        QTest::newRow("schedule: a text weekday fails")
            << with(scheduleRow(), "weekly_days", QJsonDocument::fromJson(R"([1,"2"])").array()) << "schedule"
            << "fails: weekly_days[1]";
        QTest::newRow("schedule: no points fails") << without(scheduleRow(), "points") << "schedule" << "fails: points";

        // Both a missing and an unknown status read as reserved, while the request time and the
        // title are required and fail by name.
        QTest::newRow("redemption: no status reads reserved") << redemptionRow() << "redemption"
                                                              << "RedemptionStatus.reserved Ice 15";
        QTest::newRow("redemption: unknown status reads reserved")
            << with(redemptionRow(), "status", "lost") << "redemption" << "RedemptionStatus.reserved Ice 15";
        QTest::newRow("redemption: completed") << with(redemptionRow(), "status", "completed") << "redemption"
                                               << "RedemptionStatus.completed Ice 15";
        QTest::newRow("redemption: no requested_at fails")
            << without(redemptionRow(), "requested_at") << "redemption" << "fails: requested_at";
        QTest::newRow("redemption: no title fails")
            << without(redemptionRow(), "reward_title") << "redemption" << "fails: reward_title";

        // This row and the next hold the same JSON but go through different readers: fromJson cuts
        // 10.5 down to 10, while fromListRow refuses it. The two must not be merged without
        // settling which rule applies.
        QTest::newRow("reward: defaults")
            << parse(R"({"id":"w","group_id":"g","title":"Film","points":10.5})") << "reward" << "10 active=true 0";
        QTest::newRow("reward: list row refuses fractions")
            << parse(R"({"id":"w","group_id":"g","title":"Film","points":10.5})") << "rewardList" << "fails: points";
        // With whole points the list reader accepts the row, and the explicit false and 2 replace
        // the defaults of true and 0.
        QTest::newRow("reward: list row") << parse(R"({"id":"w","group_id":"g","title":"Film","points":10,
                                                      "is_active":false,"sort_order":2})")
                                          << "rewardList" << "10 active=false 2";
    }

    void readers() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, record);
        QFETCH(QString, expected);
        // Each entry turns one record into the text used in the expected column. Changing a format
        // here means changing the rows of that record too.
        const QHash<QString, Reader> readers{
            {"chore",
             [](const QJsonObject &o) {
                 const Chore c = Chore::fromJson(o);
                 QStringList assignees;
                 for (const auto &a : c.assignees()) assignees.append(a.userId());
                 // The placeholders are filled from the lowest number up, so the order of the
                 // arg() calls has to follow the order in the text. The last call fills two at
                 // once.
                 return QStringLiteral("%1 %2 [%3] all=%4 %5")
                     .arg(toWire(c.status()))
                     .arg(c.points())
                     .arg(assignees.join(','))
                     .arg(c.assignedToAll() ? "true" : "false", c.dueDate().toIso8601());
             }},
            {"category",
             [](const QJsonObject &o) {
                 const ChoreCategory c = ChoreCategory::fromJson(o);
                 return QStringLiteral("%1 %2 %3").arg(c.defaultPoints()).arg(c.sortOrder()).arg(c.isPreset() ? "true" : "false");
             }},
            {"log",
             [](const QJsonObject &o) {
                 const ChoreCompletionLog l = ChoreCompletionLog::fromJson(o);
                 // A missing category name would show as "-", which keeps it apart from an empty
                 // one.
                 return QStringLiteral("%1 %2 %3 %4")
                     .arg(l.points())
                     .arg(l.completedBy(), l.categoryName().value_or("-"), l.completedAt().toIso8601());
             }},
            {"schedule",
             [](const QJsonObject &o) {
                 const ChoreSchedule s = ChoreSchedule::fromJson(o);
                 QStringList days;
                 for (int d : s.weeklyDays()) days.append(QString::number(d));
                 // Qt reads %10 as placeholder ten, not as %1 followed by a zero, so the ten
                 // values can be filled in one chain.
                 return QStringLiteral("%1 %2 [%3] [%4] [%5] %6 all=%7 rot=%8 active=%9 notify=%10")
                     .arg(toString(s.recurrenceType()))
                     .arg(s.recurrenceInterval())
                     .arg(days.join(", "))
                     .arg(s.monthlyDays().size() ? "x" : "")
                     .arg(s.rotationOrder().join(","))
                     .arg(s.currentRotationIndex())
                     .arg(s.assignedToAll() ? "true" : "false", s.rotateAssignees() ? "true" : "false",
                          s.isActive() ? "true" : "false", s.notificationEnabled() ? "true" : "false");
             }},
            {"redemption",
             [](const QJsonObject &o) {
                 const ChoreRewardRedemption r = ChoreRewardRedemption::fromJson(o);
                 return QStringLiteral("%1 %2 %3").arg(toString(r.status()), r.rewardTitle()).arg(r.points());
             }},
            {"reward",
             [](const QJsonObject &o) {
                 const ChoreReward r = ChoreReward::fromJson(o);
                 return QStringLiteral("%1 active=%2 %3").arg(r.points()).arg(r.isActive() ? "true" : "false").arg(r.sortOrder());
             }},
            {"rewardList",
             [](const QJsonObject &o) {
                 const ChoreReward r = ChoreReward::fromListRow(o);
                 return QStringLiteral("%1 active=%2 %3").arg(r.points()).arg(r.isActive() ? "true" : "false").arg(r.sortOrder());
             }},
        };
        QString got;
        try {
            // An unknown record name yields an empty std::function, and calling that throws
            // std::bad_function_call. The handler below doesn't catch it, so a misspelt name can't
            // look like an expected format failure.
            got = readers.value(record)(row);
        } catch (const RecordFormatException &e) {
            // The failing key becomes part of the compared text, so a row that fails on a
            // different key than expected fails the test as well.
            got = QStringLiteral("fails: ") + e.key();
        }
        QCOMPARE(got, expected);
    }

    void derivedGetters() {
        // Builds a chore from nothing but the two time fields, and turns an absent label into
        // "none" so that the cases compare as plain strings.
        const auto label = [](std::optional<int> h, std::optional<int> m) {
            Chore::Fields f;
            f.scheduledHour = h;
            f.scheduledMinute = m;
            return Chore(f).scheduledTimeLabel().value_or(QStringLiteral("none"));
        };
        // The minute is padded to two digits and the hour is not.
        QCOMPARE(label(8, 5), QStringLiteral("8:05"));
        // Hour 0 is a real time, not an absent one, and a missing minute counts as 0.
        QCOMPARE(label(0, std::nullopt), QStringLiteral("0:00"));
        // Without an hour there is no label, even if a minute is set.
        QCOMPARE(label(std::nullopt, 30), QStringLiteral("none"));
        QCOMPARE(ChoreCategory::localizedName(QStringLiteral("Cleaning")), QStringLiteral("掃除"));
        // The match ignores case here. Names that are already Japanese, or that aren't known, come
        // back unchanged, as the next two checks show.
        QCOMPARE(ChoreCategory::localizedName(QStringLiteral("OTHER")), QStringLiteral("その他"));
        QCOMPARE(ChoreCategory::localizedName(QStringLiteral("掃除")), QStringLiteral("掃除"));
        QCOMPARE(ChoreCategory::localizedName(QStringLiteral("Garden")), QStringLiteral("Garden"));

        UserPointBalance::Fields b;
        b.totalEarned = 100;
        b.reservedPoints = 30;
        b.usedPoints = 80;
        // 100 earned minus 30 reserved minus 80 used gives -10: the balance is not clamped at
        // zero.
        QCOMPARE(UserPointBalance(b).availablePoints(), -10);
        QVERIFY(!UserPointBalance(b).user());

        // No value, an empty string and an unknown name all give the theme colour. Unlike the
        // category names above, colours are matched by exact case, so "Ocean" falls back while
        // "ocean" is found.
        QCOMPARE(toWire(pointCardColorFromString(std::nullopt)), toWire(PointCardColor::theme));
        QCOMPARE(toWire(pointCardColorFromString(QString())), toWire(PointCardColor::theme));
        QCOMPARE(toWire(pointCardColorFromString(QStringLiteral("Ocean"))), toWire(PointCardColor::theme));
        QCOMPARE(toWire(pointCardColorFromString(QStringLiteral("ocean"))), toWire(PointCardColor::ocean));
    }

    // Lists and keyed totals compare in sequence, so the same members in another order make a
    // different record. Code that reorders them on reading or copying would make unchanged records
    // look changed.
    void equalityFollowsOrder() {
        const QJsonArray ab = QJsonDocument::fromJson(R"([{"chore_id":"c1","user_id":"a"},{"chore_id":"c1","user_id":"b"}])").array();
        const QJsonArray ba = QJsonDocument::fromJson(R"([{"chore_id":"c1","user_id":"b"},{"chore_id":"c1","user_id":"a"}])").array();
        const Chore first = Chore::fromJson(with(choreRow(), "assignees", ab));
        QCOMPARE(first, Chore::fromJson(with(choreRow(), "assignees", ab)));
        // Two separate reads of one row are equal, so their hashes must agree too; QHash and QSet
        // rely on that.
        QCOMPARE(qHash(first), qHash(Chore::fromJson(with(choreRow(), "assignees", ab))));
        QVERIFY(!(first == Chore::fromJson(with(choreRow(), "assignees", ba))));

        // The same weekdays in another order make two unequal schedules, though they name the same
        // days.
        const ChoreSchedule s13 = ChoreSchedule::fromJson(with(scheduleRow(), "weekly_days", QJsonDocument::fromJson("[1,3]").array()));
        const ChoreSchedule s31 = ChoreSchedule::fromJson(with(scheduleRow(), "weekly_days", QJsonDocument::fromJson("[3,1]").array()));
        QVERIFY(!(s13 == s31));

        ChoreStats::Fields a;
        a.pointsByUser.add(QStringLiteral("u1"), 3);
        a.pointsByUser.add(QStringLiteral("u2"), 4);
        ChoreStats::Fields b;
        // The same two totals as in a, added the other way round: the order of insertion alone
        // makes the stats unequal.
        b.pointsByUser.add(QStringLiteral("u2"), 4);
        b.pointsByUser.add(QStringLiteral("u1"), 3);
        QVERIFY(!(ChoreStats(a) == ChoreStats(b)));
        QCOMPARE(ChoreStats::empty(), ChoreStats(ChoreStats::Fields{}));
    }

    // The task list tells a changed chore from the one shown by its content hash alone: the same
    // row read again keeps it, a change to any field the card shows (or to its category or
    // completion) gives another.
    void contentHashTellsChangedChores_data() {
        // Each row is one key and the value to put into the base chore, so a hash that stays the
        // same points straight at the field left out of it. A new field shown on the card needs a
        // row here.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("status") << QStringLiteral("status") << QJsonValue(QStringLiteral("done"));
        QTest::newRow("title") << QStringLiteral("title") << QJsonValue(QStringLiteral("Vacuum upstairs"));
        QTest::newRow("points") << QStringLiteral("points") << QJsonValue(11);
        QTest::newRow("hour") << QStringLiteral("scheduled_hour") << QJsonValue(8);
        QTest::newRow("completed at") << QStringLiteral("completed_at") << QJsonValue(QStringLiteral("2025-01-06T09:00:00Z"));
        // Embedded objects and lists are wrapped in QJsonValue because the column has that type,
        // and QFETCH needs the stored type to match.
        QTest::newRow("completing member")
            << QStringLiteral("completed_by_user") << QJsonValue(parse(R"({"id":"u1","display_name":"Alice"})"));
        QTest::newRow("category") << QStringLiteral("category")
                                  << QJsonValue(parse(R"({"id":"k1","group_id":"g","name":"Cleaning"})"));
        QTest::newRow("assignees") << QStringLiteral("assignees")
                                   << QJsonValue(QJsonDocument::fromJson(R"([{"chore_id":"c1","user_id":"a"}])").array());
    }

    void contentHashTellsChangedChores() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        const Chore shown = Chore::fromJson(choreRow());
        // The second read builds a separate chore, so the hash has to come from the content and
        // not from where the object lives in memory.
        QCOMPARE(Chore::fromJson(choreRow()).contentHash(), shown.contentHash());
        const Chore changed = Chore::fromJson(with(choreRow(), key, value));
        // Equality is checked before the hash: it shows that the changed value really reached the
        // chore, so a reader that ignored the key would be caught here.
        QVERIFY(!(changed == shown));
        QVERIFY(changed.contentHash() != shown.contentHash());
        // Copies share the chore's fields and stay equal to it.
        const Chore copy = changed;
        QCOMPARE(copy, changed);
        // Compares addresses, not values: a copy must point at the same fields object. This works
        // because fields() returns a reference; returning by value would not compile here, and a
        // deep copy would fail the check.
        QCOMPARE(&copy.fields(), &changed.fields());
    }

    void writersAndTextForms() {
        // Adds a status and one assignee to the base row, so that the writers have an enum and a
        // nested list to put out.
        const Chore chore = Chore::fromJson(with(with(choreRow(), "status", "done"), "assignees",
                                                 QJsonDocument::fromJson(R"([{"chore_id":"c1","user_id":"a"}])").array()));
        // Checking the beginning of the text fixes the order of the first fields and shows that an
        // absent schedule id is printed as null.
        QVERIFY(chore.toString().startsWith(QStringLiteral("Chore(id: c1, scheduleId: null, groupId: g")));
        QVERIFY(chore.toString().contains(QStringLiteral("status: ChoreStatus.done")));
        const QByteArray json = chore.toJson().toJson();
        // The short date from the row is written back in full, with midnight and milliseconds. The
        // searched text has no space after the colon, so it also depends on the compact form of
        // the JSON.
        QVERIFY(json.contains(R"("due_date":"2025-01-06T00:00:00.000")"));
        QVERIFY(json.contains(R"("status":"done")"));
        // An assignee without an embedded user still writes the key, with null as its value,
        // instead of leaving it out.
        QVERIFY(json.contains(R"("assignees":[{"chore_id":"c1","user_id":"a","user":null}])"));

        // The two forms space the list differently: [1,4] in the JSON and [1, 4] in the text form.
        const ChoreSchedule s = ChoreSchedule::fromJson(with(scheduleRow(), "weekly_days", QJsonDocument::fromJson("[1,4]").array()));
        QVERIFY(s.toJson().toJson().contains(R"("weekly_days":[1,4])"));
        QVERIFY(s.toString().contains(QStringLiteral("weeklyDays: [1, 4]")));

        ChoreStats::Fields f;
        // The total is set by hand next to the category's points, since the test fills the fields
        // directly instead of reading a row.
        f.totalPoints = 7;
        f.pointsByCategory.add(QStringLiteral("その他"), 7);
        QVERIFY(ChoreStats(f).toString().startsWith(QStringLiteral("ChoreStats(totalPoints: 7")));
        QVERIFY(ChoreStats(f).toString().contains(QStringLiteral("pointsByCategory: {その他: 7}")));
        UserPointBalance::Fields b;
        b.userId = QStringLiteral("u");
        // A balance with no user data still names the field and prints null for it.
        QVERIFY(UserPointBalance(b).toString().startsWith(QStringLiteral("UserPointBalance(userId: u, userJson: null")));
    }
};

QTEST_GUILESS_MAIN(ChoreRecordsTest)
#include "chore_records_test.moc"
