// The mood records and scale, and the rules the views share: reading rows as the backend sends
// them, the scale's pictures and words (values outside the scale read as the middle), who sees a
// private mood, and which mood a day or a member shows.

#include "foundation/core/household_zone.h"
#include "common/test_helpers.h"
#include "foundation/core/record_format_exception.h"
#include "model/core/mood/daily_mood.h"
#include "model/core/mood/mood_comment.h"
#include "model/core/mood/mood_scale.h"
#include "state/mood/mood_state.h"
#include "ui/widget/mood/mood_calendar_data_source.h"
#include "widgets/calendar/calendar_layout.h"

#include <QJsonDocument>

#include <QtTest>

#include <algorithm>

using kivelo::test::ids;

using namespace kivelo;

namespace {

QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

const char *kRow = R"({"id":"m1","user_id":"u1","group_id":"g1","mood_type":1.0,"diary_text":"Hi",
  "is_private":null,"recorded_at":"2026-03-10T23:30:00.000Z","created_at":"2026-03-10T23:30:00Z",
  "updated_at":null,"deleted_at":null,
  "user":{"id":"u1","name":"Alice","created_at":"2024-01-01T00:00:00Z","avatar_type":null,
          "custom_avatar_image_id":null,"avatar":null},
  "mood_images":[{"daily_mood_id":"m1","image_id":"i1","created_at":null,"updated_at":null,"image":null},
                 {"daily_mood_id":"m1","image_id":"i2","display_order":1,"image":{"id":"i2","group_id":"g1",
                  "file_path":"g1/i2","size":10,"type":"png","uploaded_at":"2026-03-10T00:00:00Z",
                  "uploaded_by_user_id":"u1","created_at":null,"updated_at":null}}]})";

DailyMood mood(const QString &id, const QString &user, const QDateTime &at, bool isPrivate = false) {
    DailyMood::Fields f;
    f.id = id;
    f.userId = user;
    f.groupId = QStringLiteral("g1");
    f.isPrivate = isPrivate;
    f.recordedAt = Timestamp::fromDateTime(at.toUTC());
    return DailyMood(f);
}


} // namespace

class MoodRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readsARowAsTheBackendSendsIt() {
        const DailyMood m = DailyMood::fromJson(json(kRow));
        QCOMPARE(m.moodType(), 1);        // 1.0 reads as 1
        QVERIFY(!m.isPrivate());          // null reads as not private
        QVERIFY(m.recordedAt().isUtc());
        QCOMPARE(m.user()->name(), std::optional<QString>(QStringLiteral("Alice")));
        QCOMPARE(m.moodImages().size(), 2);
        QCOMPARE(m.moodImages().at(0).displayOrder(), 0); // absent order reads as 0
        // Only links that carry their picture count as the mood's pictures.
        QCOMPARE(m.images().size(), 1);
        QCOMPARE(m.images().first().filePath(), QStringLiteral("g1/i2"));
        QCOMPARE(DailyMood::fromJson(json(kRow)), m);
        QCOMPARE(qHash(DailyMood::fromJson(json(kRow))), qHash(m));
        QVERIFY(m.toString().startsWith(QStringLiteral("DailyMood(id: m1, userId: u1")));
        QCOMPARE(DailyMood::fromJson(m.toJson().toJsonObject()), m);

        QJsonObject swapped = json(kRow);
        QJsonArray links = swapped.value(QStringLiteral("mood_images")).toArray();
        swapped.insert(QStringLiteral("mood_images"), QJsonArray{links.at(1), links.at(0)});
        QVERIFY(!(DailyMood::fromJson(swapped) == m)); // the links' order counts

        QJsonObject bare = json(kRow);
        bare.remove(QStringLiteral("mood_images"));
        QVERIFY(DailyMood::fromJson(bare).moodImages().isEmpty());
    }

    void aRowThatDoesNotFitNamesTheKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("missing id") << QStringLiteral("id") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("text mood") << QStringLiteral("mood_type") << QJsonValue(QStringLiteral("good"));
        QTest::newRow("bad time") << QStringLiteral("recorded_at") << QJsonValue(QStringLiteral("yesterday"));
    }
    void aRowThatDoesNotFitNamesTheKey() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject row = json(kRow);
        if (value.isUndefined()) row.remove(key);
        else row.insert(key, value);
        try {
            DailyMood::fromJson(row);
            QFAIL("read a row that does not fit");
        } catch (const RecordFormatException &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(key), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("DailyMood")), e.what());
        }
    }

    void commentReadsWithItsAuthor() {
        const MoodComment c = MoodComment::fromJson(json(
            R"({"id":"c1","daily_mood_id":"m1","user_id":"u1","group_id":"g1","content":"Nice",
                "created_at":"2026-03-10T00:00:00Z","updated_at":"2026-03-10T00:00:00Z","user":null})"));
        QCOMPARE(c.content(), QStringLiteral("Nice"));
        QVERIFY(!c.user());
        QVERIFY(c.toString().startsWith(QStringLiteral("MoodComment(id: c1")));
    }

    void scale_data() {
        QTest::addColumn<int>("moodType");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("emoji");
        QTest::newRow("2") << 2 << "mood_5" << QStringLiteral("最高") << QStringLiteral("😄");
        QTest::newRow("1") << 1 << "mood_4" << QStringLiteral("良好") << QStringLiteral("😊");
        QTest::newRow("0") << 0 << "mood_3" << QStringLiteral("普通") << QStringLiteral("😐");
        QTest::newRow("-1") << -1 << "mood_2" << QStringLiteral("悪い") << QStringLiteral("😔");
        QTest::newRow("-2") << -2 << "mood_1" << QStringLiteral("最悪") << QStringLiteral("😢");
        QTest::newRow("3 reads as the middle") << 3 << "mood_3" << QStringLiteral("普通") << QStringLiteral("😐");
        QTest::newRow("-3 reads as the middle") << -3 << "mood_3" << QStringLiteral("普通") << QStringLiteral("😐");
    }
    void scale() {
        QFETCH(int, moodType);
        QFETCH(QString, picture);
        QFETCH(QString, word);
        QFETCH(QString, emoji);
        QCOMPARE(moodSvgPath(moodType), QStringLiteral("assets/images/svg/%1.svg").arg(picture));
        QCOMPARE(moodLabel(moodType), word);
        QCOMPARE(moodEmoji(moodType), emoji);
    }

    void privateMoodsAreSeenByTheirAuthorOnly() {
        const QDateTime at = HouseholdZone::at(QDate(2026, 3, 10), QTime(9, 0));
        const QList<DailyMood> moods{mood(QStringLiteral("mine-private"), QStringLiteral("me"), at, true),
                                     mood(QStringLiteral("bob-private"), QStringLiteral("bob"), at, true),
                                     mood(QStringLiteral("bob"), QStringLiteral("bob"), at)};
        const std::optional<QString> me(QStringLiteral("me"));
        const std::optional<QString> bob(QStringLiteral("bob"));
        QCOMPARE(ids(mood_rules::filterFor(moods, std::nullopt, me)), (QStringList{"mine-private", "bob"}));
        QCOMPARE(ids(mood_rules::filterFor(moods, bob, me)), QStringList{"bob"});
        QCOMPARE(ids(mood_rules::filterFor(moods, me, me)), QStringList{"mine-private"});
        // Without a known member, only moods that are not private.
        QCOMPARE(ids(mood_rules::filterFor(moods, std::nullopt, std::nullopt)), QStringList{"bob"});
    }

    // A day with two moods shows its latest (of the local day), so the member's newest mood, the
    // ringed one, is always drawn.
    void aDayShowsItsLatestMood() {
        const QDate day(2026, 3, 10);
        const QDateTime morning = HouseholdZone::at(day, QTime(8, 0));
        const QList<DailyMood> moods{mood(QStringLiteral("evening"), QStringLiteral("u"), HouseholdZone::at(day, QTime(21, 0))),
                                     mood(QStringLiteral("morning"), QStringLiteral("u"), morning),
                                     mood(QStringLiteral("morning-too"), QStringLiteral("u"), morning),
                                     mood(QStringLiteral("late"), QStringLiteral("u"),
                                          HouseholdZone::at(day.addDays(1), QTime(23, 59, 30)))};
        const auto days = mood_rules::facePerDay(moods);
        QCOMPARE(days.value(day).id(), QStringLiteral("evening"));
        QCOMPARE(days.value(day.addDays(1)).id(), QStringLiteral("late"));
        QCOMPARE(mood_rules::latestPerMember(moods).value(QStringLiteral("u")).id(), QStringLiteral("late"));
        QCOMPARE(ids(mood_rules::newestFirst(moods)), (QStringList{"late", "evening", "morning-too", "morning"}));
        const QList<DailyMood> sameDay{moods.at(0), moods.at(1)};
        QCOMPARE(mood_rules::latestPerMember(sameDay).value(QStringLiteral("u")).id(), QStringLiteral("evening"));
        QCOMPARE(mood_rules::facePerDay(sameDay).value(day).id(), QStringLiteral("evening"));
        // The members' timeline draws the same mood in the member's cell of that day.
        MoodCalendarDataSource source;
        source.setMoods(sameDay);
        QCOMPARE(source.dayFace(source.appointments(day, day))->id(), QStringLiteral("evening"));
    }

    // Two moods of one instant, however the month's list or a day's cell orders them: the day's
    // face, the month's ring, the list's first card and the timeline's day all name the same one
    // (the greater id); one read in local time and one in UTC of that instant count as a tie.
    void moodsOfOneInstantNameTheSameMoodEverywhere_data() {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("oneReadLocal");
        QTest::newRow("listed a, b") << QStringList{"a", "b"} << false;
        QTest::newRow("listed b, a") << QStringList{"b", "a"} << false;
        QTest::newRow("one read in local time") << QStringList{"a", "b"} << true;
    }
    void moodsOfOneInstantNameTheSameMoodEverywhere() {
        QFETCH(QStringList, order);
        QFETCH(bool, oneReadLocal);
        const QDate day(2026, 3, 10);
        const QDateTime at = HouseholdZone::at(day, QTime(8, 0));
        QList<DailyMood> moods;
        for (const QString &id : order) {
            DailyMood::Fields f = mood(id, QStringLiteral("u"), at).fields();
            // The household's wall clock, as a row without a zone designator reads.
            if (oneReadLocal && id == QStringLiteral("a")) f.recordedAt = Timestamp::fromDateTime(at);
            moods.append(DailyMood(f));
        }
        QCOMPARE(mood_rules::facePerDay(moods).value(day).id(), QStringLiteral("b"));
        QCOMPARE(mood_rules::latestPerMember(moods).value(QStringLiteral("u")).id(), QStringLiteral("b"));
        QCOMPARE(mood_rules::newestFirst(moods).first().id(), QStringLiteral("b"));
        MoodCalendarDataSource source;
        source.setMoods(moods);
        QList<CalendarAppointment> cell = source.appointments(day, day);
        QCOMPARE(source.dayFace(cell)->id(), QStringLiteral("b"));
        std::reverse(cell.begin(), cell.end());
        QCOMPARE(source.dayFace(cell)->id(), QStringLiteral("b"));
        QCOMPARE(source.getLatestMoodsPerUser().value(QStringLiteral("u")).id(), QStringLiteral("b"));
    }

    // On the members' timeline a mood runs from its local time to 23:59 of that day; one of the
    // day's last minute keeps that end (before its start) and still takes its one day only.
    void timelineAppointmentEndsAtTheDaysLastMinute_data() {
        QTest::addColumn<QTime>("at");
        QTest::newRow("morning") << QTime(8, 0);
        QTest::newRow("last minute") << QTime(23, 59, 30);
    }
    void timelineAppointmentEndsAtTheDaysLastMinute() {
        QFETCH(QTime, at);
        const QDate day(2026, 3, 10);
        const CalendarAppointment a =
            MoodCalendarDataSource::appointmentOf(mood(QStringLiteral("m"), QStringLiteral("u"), HouseholdZone::at(day, at)));
        QCOMPARE(a.start, HouseholdZone::at(day, at));
        QCOMPARE(a.end, HouseholdZone::at(day, QTime(23, 59)));
        QCOMPARE(calendar_layout::daySpan(a), (calendar_layout::DaySpan{day, day}));
    }

    // A new month's moods replace the shown ones whole: the view is told once, and what it asks
    // for next is the new moods of the asked days only, none of the replaced ones left over.
    void timelineSourceShowsOnlyTheReplacingMoods() {
        const QDate day(2026, 3, 10);
        const auto at = [&](int offset) { return HouseholdZone::at(day.addDays(offset), QTime(9, 0)); };
        MoodCalendarDataSource source;
        QSignalSpy resets(&source, &CalendarViewSource::resetted);
        QSignalSpy added(&source, &CalendarViewSource::appointmentsAdded);
        source.setMoods({mood(QStringLiteral("old"), QStringLiteral("u1"), at(0)),
                         mood(QStringLiteral("kept"), QStringLiteral("u2"), at(1))});
        source.setMoods({mood(QStringLiteral("kept"), QStringLiteral("u2"), at(1)),
                         mood(QStringLiteral("new"), QStringLiteral("u1"), at(2)),
                         mood(QStringLiteral("later"), QStringLiteral("u1"), at(20))});
        QCOMPARE(resets.size(), 2);
        QCOMPARE(added.size(), 0);
        QStringList shown;
        for (const CalendarAppointment &a : source.appointments(day, day.addDays(6))) shown.append(a.id);
        QCOMPARE(shown, (QStringList{"kept", "new"}));
        QVERIFY(source.moodById(QStringLiteral("old")) == nullptr);
        QCOMPARE(source.moodById(QStringLiteral("new"))->userId(), QStringLiteral("u1"));
        QCOMPARE(source.getLatestMoodsPerUser().value(QStringLiteral("u1")).id(), QStringLiteral("later"));
        // The same moods again change nothing.
        source.setMoods(source.moods());
        QCOMPARE(resets.size(), 2);
    }
};

QTEST_GUILESS_MAIN(MoodRecordsTest)
#include "mood_records_test.moc"
