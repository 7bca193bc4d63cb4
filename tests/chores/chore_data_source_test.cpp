// The chore data source against the stand-in, with and without our server functions (the same
// tests pass on both; where the table calls cannot give a guard the test says so): the embedded
// selects, what each write stores (checked in the database), the point rules (split, undo,
// balances, statistics), and the races and half-made writes: two completions at once credit once,
// a skipped chore is never credited, a failed create leaves nothing, a redemption needs the points.

#include "common/test_helpers.h"
#include "chores/chore_backend_fixture.h"
#include "data/chore_data_source.h"
#include "data/chore_table_calls.h"
#include "common/optional_rpc_path.h"
#include "foundation/core/exception.h"
#include "foundation/core/record_format_exception.h"
#include "repository/chore_repository.h"
#include "foundation/core/app_clock.h"

#include <QScopeGuard>
#include <QtTest>

#include <algorithm>

using kivelo::test::ids;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::chores;

namespace {


// The failure's message, or "ok".
template<typename T>
QString outcome(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what()).remove(QStringLiteral("Exception: "));
    }
}

NewChore newChore(const QString &title, QStringList assignees, bool toAll = false) {
    NewChore c;
    c.title = title;
    c.points = 10;
    c.dueDate = Timestamp::local(2026, 3, 4, 14, 30);
    c.scheduledHour = 9;
    c.categoryId = kCleaning;
    c.assignedToAll = toAll;
    c.assigneeIds = std::move(assignees);
    return c;
}

} // namespace

class ChoreDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ChoreBackendFixture> _fx;
    ChoreDataSource source() { return ChoreDataSource(PreferencesService{}, _fx->client.get()); }
    QString logsOf(const QString &choreId) {
        return _fx->value(QStringLiteral("select coalesce(string_agg(completed_by::text || '=' || points, ',' "
                                         "order by completed_by), '') from public.chore_completion_logs "
                                         "where chore_id = '%1'")
                              .arg(choreId));
    }
    int earned(const QString &member) {
        return awaitTask(source().fetchUserPointBalance(member)).totalEarned();
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<ChoreBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    void init() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _fx->restoreChoreSeed();
    }

    void cleanupTestCase() {
        if (_fx) _fx->restoreChoreSeed();
    }

    // The day's, the pending and the week's chores with their embedded category, assignees (with
    // member rows) and completing member, in the stated orders; skipped chores are left out.
    void readsMapTheSeededRows() {
        const QList<Chore> today = awaitTask(source().fetchChoresByDate(Timestamp::now()));
        QCOMPARE(ids(today), (QStringList{kRubbishToday, kBathroomToday, kGroceriesToday}));
        const Chore &rubbish = today.first();
        QCOMPARE(toWire(rubbish.status()), toWire(ChoreStatus::done));
        QCOMPARE(rubbish.scheduleId(), std::optional<QString>(kRubbishSchedule));
        QCOMPARE(rubbish.category()->localizedName(), QStringLiteral("ゴミ出し"));
        QCOMPARE(rubbish.assignees().size(), 2);
        QCOMPARE(rubbish.assignees().first().user()->name().value_or(QString()).isEmpty(), false);
        QCOMPARE(rubbish.completedBy(), std::optional<QString>(kHana));
        QVERIFY(rubbish.completedByUserJson());
        QVERIFY(rubbish.completedAt() && !rubbish.completedAt()->isUtc());
        QCOMPARE(rubbish.dueDate().date(), AppClock::today());
        QCOMPARE(rubbish.scheduledTimeLabel(), std::optional<QString>(QStringLiteral("7:30")));

        const QList<Chore> pending = awaitTask(source().fetchPendingChores());
        QCOMPARE(pending.size(), 6);
        QCOMPARE(pending.first().id(), kWindowsOverdue);

        const QDate today0 = AppClock::today();
        const auto from = Timestamp::local(today0.year(), today0.month(), today0.day()).addMicroseconds(-3LL * 86400000000);
        const QList<Chore> range = awaitTask(source().fetchChoresByDateRange(from, Timestamp::now()));
        QVERIFY(!ids(range).contains(kWaterSkipped));
        QVERIFY(ids(range).contains(kVacuumDone));
        QVERIFY(!ids(range).contains(kRakeGreen)); // the other household's
    }

    // The day's read and the pending read: a pending chore due today in both lists, each in its
    // order; a skipped chore of the day, and other households' chores, never arrive.
    void dayAndPendingReads() {
        _fx->sql(QStringLiteral("insert into public.chores (id, group_id, title, points, due_date, status, created_by) "
                                "values ('72900000-0000-4000-8000-000000000001', '%1', 'Skipped today', 3, private.household_today(), "
                                "'skipped', '%2'), ('72900000-0000-4000-8000-000000000002', '%1', 'Next week', 3, "
                                "private.household_today() + 7, 'pending', '%2');"
                                "insert into public.chore_assignees (chore_id, user_id) values "
                                "('72900000-0000-4000-8000-000000000002', '%2'), ('72900000-0000-4000-8000-000000000002', '%3')")
                     .arg(kSatoFamily, kAlice, kBob));
        const QList<Chore> today = awaitTask(source().fetchChoresByDate(Timestamp::now()));
        const QList<Chore> pending = awaitTask(source().fetchPendingChores());
        const auto hourRank = [](const Chore &c) { return c.scheduledHour().value_or(24); };
        for (qsizetype i = 1; i < today.size(); ++i) QVERIFY(hourRank(today[i - 1]) <= hourRank(today[i]));
        for (qsizetype i = 1; i < pending.size(); ++i)
            QVERIFY(pending[i - 1].dueDate().date() <= pending[i].dueDate().date());
        QVERIFY(!ids(today).contains(QStringLiteral("72900000-0000-4000-8000-000000000001")));
        QVERIFY(ids(today).contains(kBathroomToday));
        QVERIFY(ids(pending).contains(kBathroomToday));
        QCOMPARE(pending.last().assignees().size(), 2);
        QVERIFY(pending.last().assignees().first().user());
        QVERIFY(!ids(pending).contains(kRakeGreen));

        // The repository reads the day's and the pending chores, each by its own read.
        ChoreRepository repository(std::make_shared<ChoreDataSource>(source()));
        QCOMPARE(ids(awaitTask(repository.getTodayChores())), ids(awaitTask(source().fetchChoresByDate(Timestamp::now()))));
        QCOMPARE(ids(awaitTask(repository.getPendingChores())), ids(awaitTask(source().fetchPendingChores())));

        // Another household's member gets only theirs, also when naming this household.
        _fx->signIn(QStringLiteral("carol@kivelo.test"), kGreenHouse, kCarol);
        QCOMPARE(ids(awaitTask(source().fetchPendingChores())), QStringList{kRakeGreen});
        QVERIFY(!ids(awaitTask(source().fetchChoresByDate(Timestamp::now()))).contains(kBathroomToday));
        _fx->signIn(QStringLiteral("carol@kivelo.test"), kSatoFamily, kCarol);
        QVERIFY(awaitTask(source().fetchChoresByDate(Timestamp::now())).isEmpty());
        QVERIFY(awaitTask(source().fetchPendingChores()).isEmpty());
    }

    // A chore row this client cannot read (a completion time of "infinity", stored past the bound
    // a backend like this one sets) fails the day's and the pending read instead of being left out.
    void unreadableRowFailsTheRead() {
        const QString bound = QStringLiteral("chores_completed_at_in_years");
        const QString definition =
            _fx->sql(QStringLiteral("select pg_get_constraintdef(oid) from pg_constraint where conname = '%1'").arg(bound))
                .trimmed();
        QVERIFY(!definition.isEmpty());
        _fx->sql(QStringLiteral("alter table public.chores drop constraint %3;"
                                "insert into public.chores (id, group_id, title, points, due_date, status, completed_at, "
                                "created_by) values ('72900000-0000-4000-8000-000000000009', '%1', 'Odd', 1, "
                                "private.household_today(), 'pending', 'infinity', '%2')")
                     .arg(kSatoFamily, kAlice, bound));
        const auto cleanUp = qScopeGuard([this, bound, definition] {
            _fx->sql(QStringLiteral("delete from public.chores where id = '72900000-0000-4000-8000-000000000009';"
                                    "alter table public.chores add constraint %1 %2")
                         .arg(bound, definition));
        });
        QVERIFY_THROWS_EXCEPTION(RecordFormatException, awaitTask(source().fetchChoresByDate(Timestamp::now())));
        QVERIFY_THROWS_EXCEPTION(RecordFormatException, awaitTask(source().fetchPendingChores()));
    }

    void createStoresRowAndAssigneesTogether() {
        const Chore made = awaitTask(source().createChore(newChore(QStringLiteral("Dust"), {kBob, kHana})));
        QCOMPARE(made.title(), QStringLiteral("Dust"));
        QCOMPARE(made.dueDate().date(), QDate(2026, 3, 4));
        QCOMPARE(toWire(made.status()), toWire(ChoreStatus::pending));
        QCOMPARE(made.createdBy(), std::optional<QString>(kAlice));
        QCOMPARE(made.assignees().size(), 2);
        QVERIFY(!made.scheduleId());

        // Assigned to all: no assignee rows whatever ids were given.
        const Chore all = awaitTask(source().createChore(newChore(QStringLiteral("Sweep"), {kBob}, true)));
        QVERIFY(all.assignedToAll());
        QVERIFY(all.assignees().isEmpty());

        // A member of another household cannot be assigned: the whole create fails and leaves no
        // chore behind, and sending it again with valid ids works.
        const QString before = _fx->value(QStringLiteral("select count(*) from public.chores"));
        QVERIFY(outcome(source().createChore(newChore(QStringLiteral("Half"), {kBob, kCarol}))) != QStringLiteral("ok"));
        QCOMPARE(_fx->value(QStringLiteral("select count(*) from public.chores")), before);
        QCOMPARE(outcome(source().createChore(newChore(QStringLiteral("Half"), {kBob}))), QStringLiteral("ok"));
    }

    void completionSplitsPointsAsPreviewed_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("collaborative");
        QTest::addColumn<QString>("logs");
        QTest::newRow("10 over 3 collaborators") << 10 << QStringList{kHana, kAlice, kBob} << true
                                                 << QStringLiteral("%1=3,%2=3,%3=3");
        QTest::newRow("5 over 2") << 5 << QStringList{kAlice, kBob} << true << QStringLiteral("%1=2,%2=2");
        QTest::newRow("one collaborator gets all") << 10 << QStringList{kAlice} << true << QStringLiteral("%1=10");
        QTest::newRow("not collaborative: full each") << 10 << QStringList{kBob, kAlice} << false
                                                      << QStringLiteral("%1=10,%2=10");
        QTest::newRow("nobody") << 10 << QStringList{} << true << QString();
        // A penalty is credited as it is, its share rounded down like the client's preview.
        QTest::newRow("penalty") << -3 << QStringList{kAlice} << false << QStringLiteral("%1=-3");
        QTest::newRow("penalty over 2") << -5 << QStringList{kAlice, kBob} << true << QStringLiteral("%1=-3,%2=-3");
    }

    void completionSplitsPointsAsPreviewed() {
        QFETCH(int, points);
        QFETCH(QStringList, members);
        QFETCH(bool, collaborative);
        QFETCH(QString, logs);
        NewChore input = newChore(QStringLiteral("Split"), {});
        input.points = points;
        const Chore made = awaitTask(source().createChore(input));
        const Chore done = awaitTask(source().completeChoreWithUsers(made.id(), members, collaborative));
        QCOMPARE(toWire(done.status()), toWire(ChoreStatus::done));
        QCOMPARE(done.completedBy(), members.isEmpty() ? std::nullopt : std::optional<QString>(members.first()));
        QVERIFY(done.completedAt());
        // The ids sort as Alice, Bob, Hana.
        QCOMPARE(logsOf(made.id()), logs.arg(kAlice, kBob, kHana).left(logs.isEmpty() ? 0 : -1));
        const int share = ChoreDataSource::pointsPerPerson(points, members.size(), collaborative);
        if (!members.isEmpty()) {
            QCOMPARE(_fx->value(QStringLiteral("select distinct points from public.chore_completion_logs where chore_id = '%1'")
                                    .arg(made.id())),
                     QString::number(share));
        }
        // The log carries the chore's title and the category's display name of the moment.
        if (!members.isEmpty()) {
            QCOMPARE(_fx->value(QStringLiteral("select distinct title || '/' || category_name from "
                                               "public.chore_completion_logs where chore_id = '%1'")
                                    .arg(made.id())),
                     QStringLiteral("Split/掃除"));
        }
    }

    void undoRemovesEveryCredit() {
        const int aliceBefore = earned(kAlice);
        const int bobBefore = earned(kBob);
        const int hanaBefore = earned(kHana);
        const Chore made = awaitTask(source().createChore(newChore(QStringLiteral("Together"), {})));
        awaitTask(source().completeChoreWithUsers(made.id(), {kAlice, kBob, kHana}, true));
        QCOMPARE(earned(kAlice), aliceBefore + 3);
        QCOMPARE(earned(kBob), bobBefore + 3);
        // Undone by one member: the credits of all three go.
        _fx->signIn(QStringLiteral("bob@kivelo.test"), kSatoFamily, kBob);
        const Chore undone = awaitTask(source().undoChoreCompletion(made.id()));
        QCOMPARE(toWire(undone.status()), toWire(ChoreStatus::pending));
        QVERIFY(!undone.completedAt());
        QVERIFY(!undone.completedBy());
        QCOMPARE(logsOf(made.id()), QString());
        QCOMPARE(earned(kAlice), aliceBefore);
        QCOMPARE(earned(kBob), bobBefore);
        QCOMPARE(earned(kHana), hanaBefore);
        // It can be completed again afterwards.
        QCOMPARE(outcome(source().completeChoreWithUsers(made.id(), {kHana}, false)), QStringLiteral("ok"));
    }

    // Two members complete the same chore at the same moment: one credits, the other is refused.
    void concurrentCompletionsCreditOnce() {
        const Chore made = awaitTask(source().createChore(newChore(QStringLiteral("Race"), {})));
        ChoreDataSource a = source();
        ChoreDataSource b = source();
        auto first = a.completeChoreWithUsers(made.id(), {kAlice}, false);
        auto second = b.completeChoreWithUsers(made.id(), {kBob}, false);
        const QString one = outcome(std::move(first));
        const QString two = outcome(std::move(second));
        QCOMPARE(QStringList({one, two}).count(QStringLiteral("ok")), 1);
        QVERIFY(one == QStringLiteral("Chore is no longer pending") || two == QStringLiteral("Chore is no longer pending"));
        QCOMPARE(_fx->value(QStringLiteral("select count(*) || '/' || sum(points) from public.chore_completion_logs "
                                           "where chore_id = '%1'")
                                .arg(made.id())),
                 QStringLiteral("1/10"));
        // Sent again later (a stale list): still refused.
        QCOMPARE(outcome(source().completeChoreWithUsers(made.id(), {kAlice}, false)),
                 QStringLiteral("Chore is no longer pending"));
    }

    void skipAndCompleteExcludeEachOther() {
        // A skipped chore cannot be completed (nothing is credited).
        QCOMPARE(outcome(source().completeChoreWithUsers(kWaterSkipped, {kAlice}, false)),
                 QStringLiteral("Chore is no longer pending"));
        QCOMPARE(logsOf(kWaterSkipped), QString());
        // A done chore cannot be skipped: its credits stay visible and undoable.
        QCOMPARE(outcome(source().skipChore(kVacuumDone)), QStringLiteral("Chore is no longer pending"));
        QCOMPARE(_fx->value(QStringLiteral("select status from public.chores where id = '%1'").arg(kVacuumDone)),
                 QStringLiteral("done"));
        QCOMPARE(outcome(source().completeChoreWithUsers(QStringLiteral("72200000-0000-4000-8000-00000000ffff"), {kAlice}, false)),
                 QStringLiteral("Chore not found"));
        // A member is credited once per completion.
        QCOMPARE(outcome(source().completeChoreWithUsers(kBathroomToday, {kAlice, kBob, kAlice}, true)),
                 QStringLiteral("a member is credited once per completion"));
        QCOMPARE(logsOf(kBathroomToday), QString());
        // A skipped chore was never completed: nothing to undo.
        QCOMPARE(outcome(source().undoChoreCompletion(kWaterSkipped)), QStringLiteral("Chore was skipped, not completed"));
        // A pending one can; skipping it again is harmless.
        QCOMPARE(toWire(awaitTask(source().skipChore(kBathroomToday)).status()), toWire(ChoreStatus::skipped));
        QCOMPARE(toWire(awaitTask(source().skipChore(kBathroomToday)).status()), toWire(ChoreStatus::skipped));
        QVERIFY(!ids(awaitTask(source().fetchChoresByDate(Timestamp::now()))).contains(kBathroomToday));
        // Completion and undo cannot be forged by writing the row directly; a backend without our
        // functions lets members write these rows (the documented risk of that path).
        if (backendLacksOptionalFunctions()) return;
        QVERIFY(outcome(_fx->client->from(QStringLiteral("chores"))
                            .update(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")}})
                            .eq(QStringLiteral("id"), kVacuumDone)
                            .execute()) != QStringLiteral("ok"));
        QVERIFY(outcome(_fx->client->from(QStringLiteral("chore_completion_logs"))
                            .insert(QJsonObject{{QStringLiteral("group_id"), kSatoFamily},
                                                {QStringLiteral("title"), QStringLiteral("forged")},
                                                {QStringLiteral("points"), 1000},
                                                {QStringLiteral("completed_by"), kAlice},
                                                {QStringLiteral("completed_at"), QStringLiteral("2025-01-01T00:00:00")}})
                            .execute()) != QStringLiteral("ok"));
    }

    void balancesEarnedReservedUsed() {
        // Bob: 10 + 8 + 5 + 30 earned, the ice cream (15) reserved.
        UserPointBalance bob = awaitTask(source().fetchUserPointBalance(kBob));
        QCOMPARE(bob.totalEarned(), 53);
        QCOMPARE(bob.reservedPoints(), 15);
        QCOMPARE(bob.usedPoints(), 0);
        QCOMPARE(bob.user()->name(), std::optional<QString>(QStringLiteral("Bob")));
        _fx->signIn(QStringLiteral("bob@kivelo.test"), kSatoFamily, kBob);
        awaitTask(source().completeRewardRedemption(kBobsIceCream));
        const ChoreRewardRedemption film = awaitTask(source().createRewardRedemption(kFilmReward, kBob));
        bob = awaitTask(source().fetchUserPointBalance(kBob));
        QCOMPARE(bob.reservedPoints(), 10);
        QCOMPARE(bob.usedPoints(), 15);
        QCOMPARE(bob.availablePoints(), 28);
        // A cancelled redemption counts nowhere; a completed one cannot be cancelled afterwards.
        awaitTask(source().cancelRewardRedemption(film.id()));
        QCOMPARE(awaitTask(source().fetchUserPointBalance(kBob)).reservedPoints(), 0);
        QCOMPARE(outcome(source().cancelRewardRedemption(kBobsIceCream)), QStringLiteral("Redemption is no longer reserved"));
        QCOMPARE(awaitTask(source().fetchUserPointBalance(kBob)).usedPoints(), 15);

        // Everyone at once, in order of joining, the deleted member left out.
        const QList<UserPointBalance> all = awaitTask(source().fetchAllUserPointBalances());
        QStringList summary;
        for (const auto &b : all) summary.append(QStringLiteral("%1:%2").arg(b.user()->name().value_or(QString())).arg(b.totalEarned()));
        QCOMPARE(summary.join(','), QStringLiteral("Alice:20,Bob:53,Hana:8,Pochi:0,Grandma:0"));
    }

    // A balance past what 32 bits hold (21,475 completions of 100,000 points) is read whole, and the
    // other members' balances with it.
    void balancePastThirtyTwoBitsIsReadWhole() {
        const QString grandma = QStringLiteral("20000000-0000-4000-8000-000000000005");
        _fx->sql(QStringLiteral("insert into public.chore_completion_logs (group_id, title, points, completed_by, completed_at) "
                                "select '%1', 'huge', 100000, '%2', '2020-01-01T00:00:00' from generate_series(1, 21475)")
                     .arg(kSatoFamily, grandma));
        const QList<UserPointBalance> all = awaitTask(source().fetchAllUserPointBalances());
        _fx->sql(QStringLiteral("delete from public.chore_completion_logs where title = 'huge'"));
        QStringList members;
        qint64 grandmasEarned = 0;
        for (const auto &b : all) {
            members.append(b.userId());
            if (b.userId() == grandma) grandmasEarned = b.totalEarned();
        }
        QVERIFY(grandmasEarned >= 2147500000LL);
        QVERIFY(members.contains(kAlice) && members.contains(kBob));
    }

    void statisticsByMemberAndCategory() {
        const QDate today = AppClock::today();
        const auto start = Timestamp::local(today.year(), today.month(), today.day()).addMicroseconds(-3LL * 86400000000);
        const auto end = Timestamp::local(today.year(), today.month(), today.day(), 23, 59, 59, 999, 999);
        ChoreStats stats = awaitTask(source().fetchChoreStats(start, end));
        QCOMPARE(stats.totalCompleted(), 7);
        QCOMPARE(stats.totalPoints(), 51);
        QCOMPARE(stats.pointsByUser().value(kBob), 23);
        QCOMPARE(stats.countByCategory().value(QStringLiteral("料理")), 2);
        QVERIFY(!stats.pointsByCategory().contains(QStringLiteral("その他")));
        // Twenty days back the fence (no category) counts under "その他".
        const auto longAgo = start.addMicroseconds(-30LL * 86400000000);
        stats = awaitTask(source().fetchChoreStats(longAgo, end));
        QCOMPARE(stats.pointsByCategory().value(QStringLiteral("その他")), 30);
        QCOMPARE(stats.countByCategory().value(QStringLiteral("その他")), 1);
    }

    void schedulesReplaceTheirLinks() {
        ChoreScheduleInput in;
        in.title = QStringLiteral("Mop");
        in.points = 7;
        in.categoryId = kCleaning;
        in.recurrenceType = ChoreRecurrenceType::weekly;
        in.weeklyDays = {3, 1};
        in.scheduledHour = 8;
        in.assigneeIds = {kBob, kHana};
        const ChoreSchedule made = awaitTask(source().createChoreSchedule(in));
        QCOMPARE(made.weeklyDays(), (QList<int>{3, 1}));
        QCOMPARE(made.recurrenceInterval(), 1);
        QVERIFY(made.isActive() && made.notificationEnabled() && !made.rotateAssignees());
        QCOMPARE(made.createdBy(), std::optional<QString>(kAlice));
        QCOMPARE(made.assignees().size(), 2);
        QCOMPARE(awaitTask(source().fetchChoreSchedules()).first().id(), made.id()); // newest first

        // Update: links replaced as a whole; a category and time the form cleared are stored empty.
        ChoreScheduleInput up = in;
        up.categoryId = std::nullopt;
        up.scheduledHour = std::nullopt;
        up.assigneeIds = {kAlice};
        up.isActive = false;
        ChoreSchedule updated = awaitTask(source().updateChoreSchedule(made.id(), up));
        QCOMPARE(updated.assignees().size(), 1);
        QCOMPARE(updated.assignees().first().userId(), kAlice);
        QCOMPARE(updated.categoryId(), std::nullopt);
        QCOMPARE(updated.scheduledHour(), std::nullopt);
        QCOMPARE(_fx->value(QStringLiteral("select coalesce(category_id::text, 'null') || ' ' || "
                                           "coalesce(scheduled_hour::text, 'null') from public.chore_schedules "
                                           "where id = '%1'")
                                .arg(made.id())),
                 QStringLiteral("null null"));
        QVERIFY(!updated.isActive());
        QVERIFY(!ids(QList<Chore>()).contains(made.id()));
        for (const auto &s : awaitTask(source().fetchActiveChoreSchedules())) QVERIFY(s.id() != made.id());

        // A new schedule whose links fail leaves no schedule behind.
        const QString schedulesBefore = _fx->value(QStringLiteral("select count(*) from public.chore_schedules"));
        ChoreScheduleInput stranger = in;
        stranger.assigneeIds = {kBob, kCarol};
        QVERIFY(outcome(source().createChoreSchedule(stranger)) != QStringLiteral("ok"));
        QCOMPARE(_fx->value(QStringLiteral("select count(*) from public.chore_schedules")), schedulesBefore);

        // A failing link (another household's member) keeps the old links.
        up.assigneeIds = {kCarol};
        up.title = QStringLiteral("Renamed");
        QVERIFY(outcome(source().updateChoreSchedule(made.id(), up)) != QStringLiteral("ok"));
        QCOMPARE(_fx->value(QStringLiteral("select string_agg(user_id::text, ',' order by user_id) from "
                                           "public.chore_schedule_assignees where schedule_id = '%1'")
                                .arg(made.id())),
                 QStringLiteral("%1").arg(kAlice));
        updated = awaitTask(source().updateChoreSchedule(made.id(), in)); // back to Bob and Hana
        QCOMPARE(updated.title(), QStringLiteral("Mop"));
        QCOMPARE(updated.assignees().size(), 2);

        // Assigned to all: every link goes.
        up = in;
        up.assignedToAll = true;
        QVERIFY(awaitTask(source().updateChoreSchedule(made.id(), up)).assignees().isEmpty());
        QCOMPARE(outcome(source().updateChoreSchedule(QStringLiteral("72400000-0000-4000-8000-00000000ffff"), in)),
                 QStringLiteral("Failed to fetch updated schedule"));
    }

    // The backend turns a schedule into pending chores on the days it names, from the household's
    // today on; an edit remakes the pending ones, a deleted chore stays deleted, an inactive
    // schedule keeps none, and a read fills the days that came into reach.
    void schedulesBecomeTheirChores() {
        const QDate today = QDate::fromString(_fx->value(QStringLiteral("select private.household_today()")), Qt::ISODate);
        QVERIFY(today.isValid());
        const auto at = [](QDate d) { return Timestamp::local(d.year(), d.month(), d.day()); };
        const auto madeDays = [&](const QString &scheduleId) {
            QList<int> days;
            for (const Chore &c : awaitTask(source().fetchChoresByDateRange(at(today.addDays(-7)), at(today.addDays(13))))) {
                if (c.scheduleId() == scheduleId && c.status() == ChoreStatus::pending) {
                    days.append(int(today.daysTo(c.dueDate().date())));
                }
            }
            return days;
        };

        ChoreScheduleInput in;
        in.title = QStringLiteral("Mop");
        in.points = 7;
        in.recurrenceType = ChoreRecurrenceType::weekly;
        in.weeklyDays = {today.dayOfWeek(), today.addDays(2).dayOfWeek()};
        in.scheduledHour = 8;
        in.assigneeIds = {kBob, kHana};
        const ChoreSchedule made = awaitTask(source().createChoreSchedule(in));
        QCOMPARE(madeDays(made.id()), (QList<int>{0, 2, 7, 9}));
        const QList<Chore> todays = awaitTask(source().fetchChoresByDate(at(today)));
        const auto mop = std::find_if(todays.begin(), todays.end(),
                                      [&](const Chore &c) { return c.scheduleId() == made.id(); });
        QVERIFY(mop != todays.end());
        QCOMPARE(mop->title(), QStringLiteral("Mop"));
        QCOMPARE(mop->points(), 7);
        QCOMPARE(mop->scheduledHour(), std::optional<int>(8));
        QCOMPARE(mop->assignees().size(), 2);

        // An edit moves the pending chores to the new days; one the household deletes stays gone.
        ChoreScheduleInput up = in;
        up.weeklyDays = {today.addDays(1).dayOfWeek()};
        awaitTask(source().updateChoreSchedule(made.id(), up));
        QCOMPARE(madeDays(made.id()), (QList<int>{1, 8}));
        const QString tomorrows = _fx->value(
            QStringLiteral("select id from public.chores where schedule_id = '%1' and due_date = '%2'")
                .arg(made.id(), today.addDays(1).toString(Qt::ISODate)));
        awaitTask(source().deleteChore(tomorrows));
        QCOMPARE(madeDays(made.id()), QList<int>{8});

        // A day that comes into reach is filled on the next read (as if the coverage ended today).
        _fx->sql(QStringLiteral("delete from public.chores where schedule_id = '%1';"
                                "update private.chore_schedule_expansions set expanded_through = '%2' "
                                "where schedule_id = '%1'")
                     .arg(made.id(), today.toString(Qt::ISODate)));
        QCOMPARE(madeDays(made.id()), (QList<int>{1, 8}));

        up.isActive = false;
        awaitTask(source().updateChoreSchedule(made.id(), up));
        QCOMPARE(madeDays(made.id()), QList<int>{});

        // A daily schedule for everyone: every day from today, nobody linked; deleting it takes them.
        ChoreScheduleInput daily = in;
        daily.recurrenceType = ChoreRecurrenceType::daily;
        daily.assignedToAll = true;
        const ChoreSchedule everyDay = awaitTask(source().createChoreSchedule(daily));
        const QList<int> days = madeDays(everyDay.id());
        QCOMPARE(days.size(), 14);
        QCOMPARE(days.first(), 0);
        QCOMPARE(_fx->value(QStringLiteral("select count(*) from public.chore_assignees a join public.chores c "
                                           "on c.id = a.chore_id where c.schedule_id = '%1'")
                                .arg(everyDay.id())),
                 QStringLiteral("0"));
        awaitTask(source().deleteChoreSchedule(everyDay.id()));
        QCOMPARE(_fx->value(QStringLiteral("select count(*) from public.chores where title = 'Mop' and status = "
                                           "'pending' and due_date >= '%1'")
                                .arg(today.toString(Qt::ISODate))),
                 QStringLiteral("0"));
    }

    void presetsStoreWhatWasCleared() {
        ChorePresetInput in;
        in.title = QStringLiteral("Polish shoes");
        in.points = 4;
        in.description = QStringLiteral("Black ones");
        in.categoryId = kCleaning;
        in.defaultHour = 19;
        const ChorePreset made = awaitTask(source().createChorePreset(in));
        QCOMPARE(made.category()->id(), kCleaning);
        QCOMPARE(made.scheduledTimeLabel(), std::optional<QString>(QStringLiteral("19:00")));
        ChorePresetInput up;
        up.title = QStringLiteral("Polish all shoes");
        up.points = 5;
        up.description = QString();
        up.categoryId = kCleaning;
        up.defaultHour = 19;
        ChorePreset updated = awaitTask(source().updateChorePreset(made.id(), up));
        QCOMPARE(updated.description(), std::optional<QString>(QString()));
        QCOMPARE(updated.categoryId(), std::optional<QString>(kCleaning));
        QCOMPARE(updated.defaultHour(), std::optional<int>(19));
        // Cleared description, category and time are stored empty, not kept.
        up.description = std::nullopt;
        up.categoryId = std::nullopt;
        up.defaultHour = std::nullopt;
        updated = awaitTask(source().updateChorePreset(made.id(), up));
        QCOMPARE(updated.description(), std::nullopt);
        QCOMPARE(updated.categoryId(), std::nullopt);
        QCOMPARE(updated.defaultHour(), std::nullopt);
        QVERIFY(!updated.category());
        QStringList titles;
        for (const auto &p : awaitTask(source().fetchChorePresets())) titles.append(p.title());
        QCOMPARE(titles, (QStringList{"Clean the bathroom", "Iron the shirts", "Polish all shoes", "Walk Pochi"}));
    }

    void rewardsSoftDeleteAndRedemptionsCopy() {
        _fx->signIn(QStringLiteral("bob@kivelo.test"), kSatoFamily, kBob);
        const ChoreReward cake = awaitTask(source().createChoreReward(QStringLiteral("Cake"), 20, std::nullopt));
        QCOMPARE(cake.createdBy(), std::optional<QString>(kBob));
        QVERIFY(!cake.createdByUserJson());
        const ChoreRewardRedemption bought = awaitTask(source().createRewardRedemption(cake.id(), kBob));
        QCOMPARE(bought.rewardTitle(), QStringLiteral("Cake"));
        QCOMPARE(bought.points(), 20);
        QCOMPARE(toWire(bought.status()), toWire(RedemptionStatus::reserved));
        QCOMPARE(bought.user()->name(), std::optional<QString>(QStringLiteral("Bob")));
        QVERIFY(!bought.requestedAt().isUtc());
        // Changing and deleting the reward leaves the redemption as bought. A description the form
        // cleared is stored empty, not kept.
        const ChoreReward described =
            awaitTask(source().updateChoreReward(cake.id(), QStringLiteral("Cake"), 20, QStringLiteral("Chocolate")));
        QCOMPARE(described.description(), std::optional<QString>(QStringLiteral("Chocolate")));
        const ChoreReward changed =
            awaitTask(source().updateChoreReward(cake.id(), QStringLiteral("Big cake"), 40, std::nullopt));
        QCOMPARE(changed.description(), std::nullopt);
        QCOMPARE(_fx->value(QStringLiteral("select coalesce(description, '<null>') from public.chore_rewards where id = '%1'")
                                .arg(cake.id())),
                 QStringLiteral("<null>"));
        awaitTask(source().deleteChoreReward(cake.id()));
        QCOMPARE(_fx->value(QStringLiteral("select is_active from public.chore_rewards where id = '%1'").arg(cake.id())),
                 QStringLiteral("f"));
        for (const auto &r : awaitTask(source().fetchChoreRewards())) QVERIFY(r.id() != cake.id());
        const auto reserved = awaitTask(source().fetchRewardRedemptions(RedemptionStatus::reserved));
        QCOMPARE(reserved.first().id(), bought.id()); // newest first
        QCOMPARE(reserved.first().rewardTitle(), QStringLiteral("Cake"));
        QCOMPARE(reserved.first().points(), 20);
        // A deleted reward cannot be bought any more.
        QCOMPARE(outcome(source().createRewardRedemption(cake.id(), kBob)), QStringLiteral("Reward is no longer offered"));
    }

    // The server checks the buyer's balance under a lock: of two purchases at once that together
    // exceed it, one is refused.
    void redemptionNeedsThePoints() {
        _fx->signIn(QStringLiteral("bob@kivelo.test"), kSatoFamily, kBob);
        // Bob has 53 earned and 15 reserved: 38 left.
        QCOMPARE(outcome(source().createRewardRedemption(kNoDishesReward, kBob)), QStringLiteral("Not enough points"));
        auto first = source().createRewardRedemption(kIceCreamReward, kBob);  // 15
        auto second = source().createRewardRedemption(kIceCreamReward, kBob); // 15
        auto third = source().createRewardRedemption(kIceCreamReward, kBob);  // 15: over
        QStringList results{outcome(std::move(first)), outcome(std::move(second)), outcome(std::move(third))};
        const int available = awaitTask(source().fetchUserPointBalance(kBob)).availablePoints();
        if (backendLacksOptionalFunctions()) {
            // Without the lock, purchases that raced past the same check take themselves back:
            // possibly one more than needed, but the balance never stays overspent.
            QVERIFY2(results.count(QStringLiteral("ok")) <= 2, qPrintable(results.join(',')));
            QCOMPARE(results.count(QStringLiteral("ok")) + results.count(QStringLiteral("Not enough points")), 3);
            QCOMPARE(available, 38 - 15 * int(results.count(QStringLiteral("ok"))));
        } else {
            QCOMPARE(results.count(QStringLiteral("ok")), 2);
            QCOMPARE(results.count(QStringLiteral("Not enough points")), 1);
            QCOMPARE(available, 8);
        }
        // Nobody buys in another member's name.
        QVERIFY(outcome(source().createRewardRedemption(kFilmReward, kAlice)) != QStringLiteral("ok"));
    }

    void categoriesSeedCreateAndUpdate() {
        _fx->sql(QStringLiteral("delete from public.chore_categories where group_id = '%1'").arg(kSatoFamily));
        QVERIFY(awaitTask(source().fetchChoreCategories()).isEmpty());
        awaitTask(source().createPresetChoreCategories());
        QList<ChoreCategory> categories = awaitTask(source().fetchChoreCategories());
        QCOMPARE(categories.size(), 9);
        QCOMPARE(categories.last().name(), QStringLiteral("その他"));
        QCOMPARE(categories.last().sortOrder(), 99);
        const ChoreCategory garden = awaitTask(source().createChoreCategory(QStringLiteral("#8BC34A"), 12, QStringLiteral("Garden")));
        QCOMPARE(garden.sortOrder(), 0);
        QVERIFY(!garden.isPreset());
        QCOMPARE(awaitTask(source().fetchChoreCategories()).first().id(), garden.id());
        const ChoreCategory renamed =
            awaitTask(source().updateChoreCategory(garden.id(), QStringLiteral("#000000"), 3, QStringLiteral("Yard")));
        QCOMPARE(renamed.name(), QStringLiteral("Yard"));
        QCOMPARE(renamed.defaultPoints(), 3);
        awaitTask(source().deleteChoreCategory(garden.id()));
        QCOMPARE(awaitTask(source().fetchChoreCategories()).size(), 9);
    }

    void householdsStayApart() {
        _fx->signIn(QStringLiteral("carol@kivelo.test"), kGreenHouse, kCarol);
        QCOMPARE(ids(awaitTask(source().fetchPendingChores())), QStringList{kRakeGreen});
        QCOMPARE(outcome(source().completeChoreWithUsers(kBathroomToday, {kCarol}, false)), QStringLiteral("Chore not found"));
        QCOMPARE(outcome(source().undoChoreCompletion(kVacuumDone)), QStringLiteral("Chore not found"));
        QVERIFY(outcome(source().skipChore(kBathroomToday)) != QStringLiteral("ok"));
        QCOMPARE(_fx->value(QStringLiteral("select status from public.chores where id = '%1'").arg(kBathroomToday)),
                 QStringLiteral("pending"));
        // Credits go to members of the chore's household only.
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        QVERIFY(outcome(source().completeChoreWithUsers(kBathroomToday, {kAlice, kCarol}, false)) != QStringLiteral("ok"));
        QCOMPARE(logsOf(kBathroomToday), QString());
        // The refused credit takes the completion back with it: the chore can be completed again.
        QCOMPARE(_fx->value(QStringLiteral("select status from public.chores where id = '%1'").arg(kBathroomToday)),
                 QStringLiteral("pending"));
        QCOMPARE(outcome(source().completeChoreWithUsers(kBathroomToday, {kAlice}, false)), QStringLiteral("ok"));
    }

    // Each of the eight operations our backend offers as a server function uses it when it is
    // there and the table calls when it is not, told by the backend's answer.
    void eachOperationTakesOnePath() {
        const OptionalRpc::Path expected = expectedOptionalPath();
        const Chore made = awaitTask(source().createChore(newChore(QStringLiteral("Path"), {kBob})));
        awaitTask(source().completeChoreWithUsers(made.id(), {kAlice}, false));
        awaitTask(source().undoChoreCompletion(made.id()));
        awaitTask(source().createRewardRedemption(kFilmReward, kAlice));
        ChoreScheduleInput schedule;
        schedule.title = QStringLiteral("Path");
        schedule.points = 1;
        awaitTask(source().createChoreSchedule(schedule));
        awaitTask(source().fetchUserPointBalance(kAlice));
        awaitTask(source().fetchChoreStats(Timestamp::local(2020, 1, 1), Timestamp::now()));
        const OptionalRpc &record = OptionalRpc::of(_fx->client.get());
        for (const char *name : {"create_chore", "complete_chore", "undo_chore_completion", "redeem_chore_reward",
                                 "save_chore_schedule", "chore_point_balances", "chore_stats"}) {
            QVERIFY2(record.lastPath(QString::fromLatin1(name)) == expected, name);
        }
    }

    // Long reads come in pages, so a backend that caps one answer loses no credit, whether it
    // counts the rows (the end is known) or not (read until a page comes back empty).
    void pagedReadsMissNothing() {
        for (const PostgrestCount count : {PostgrestCount::exact, PostgrestCount::none}) {
            const PostgrestQuery logs = _fx->client->from(QStringLiteral("chore_completion_logs"))
                                            .select(QStringLiteral("id,points"), count)
                                            .eq(QStringLiteral("group_id"), kSatoFamily)
                                            .order(QStringLiteral("id"));
            const QJsonArray whole = awaitTask(logs.rows());
            QVERIFY(whole.size() > 4);
            QCOMPARE(awaitTask(chore_tables::allRows(logs, 2)), whole);
            QCOMPARE(awaitTask(chore_tables::allRows(logs, 3)), whole);
            QCOMPARE(awaitTask(chore_tables::allRows(logs, int(whole.size()))), whole);
        }
    }

    void withoutAGroupNothingIsSent() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), QString(), QString());
        QVERIFY(awaitTask(source().fetchChoresByDate(Timestamp::now())).isEmpty());
        QVERIFY(awaitTask(source().fetchPendingChores()).isEmpty());
        QVERIFY(awaitTask(source().fetchGroupMembers()).isEmpty());
        QVERIFY(awaitTask(source().fetchChoreCategories()).isEmpty());
        QVERIFY(awaitTask(source().fetchCompletionLogs()).isEmpty());
        QVERIFY(awaitTask(source().fetchChoreSchedules()).isEmpty());
        QVERIFY(awaitTask(source().fetchRewardRedemptions(std::nullopt)).isEmpty());
        QCOMPARE(awaitTask(source().fetchChoreStats(Timestamp::now(), Timestamp::now())), ChoreStats::empty());
        QCOMPARE(outcome(source().createChore(newChore(QStringLiteral("x"), {}))), QStringLiteral("Group ID not found"));
        QCOMPARE(outcome(source().completeChoreWithUsers(kBathroomToday, {}, false)), QStringLiteral("Group ID not found"));
        QCOMPARE(outcome(source().createRewardRedemption(kFilmReward, kAlice)), QStringLiteral("Group ID not found"));
        QCOMPARE(outcome(source().fetchUserPointBalance(kAlice)), QStringLiteral("Group ID not found"));
    }
};

QTEST_GUILESS_MAIN(ChoreDataSourceTest)
#include "chore_data_source_test.moc"
