// The chore values and notifiers against the stand-in: who is a chore member, the balances'
// filter, the categories seeded for an empty household, the current balance without a member,
// and the notifiers' outcomes (a failure stays in the state; a failed completion is thrown on).

#include "chores/chore_backend_fixture.h"
#include "repository/chore_repository.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::chores;

namespace {

// The value once it has loaded (kept alive by a listener meanwhile).
template<typename P>
auto loaded(ProviderContainer &c, const P &p) {
    auto subscription = c.listen(p, [] {});
    const bool settled = QTest::qWaitFor([&] { return !c.read(p).isLoading(); }, 20000);
    if (!settled) qFatal("value did not load");
    if (c.read(p).hasError()) std::rethrow_exception(c.read(p).error());
    return c.read(p).value();
}

} // namespace

class ChoreStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ChoreBackendFixture> _fx;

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

    // The pet is virtual and hidden from chores, Grandma only sees the album: both are left out of
    // the members and the balances; the deleted member is not a member at all.
    void membersAndBalancesShowChoreMembersOnly() {
        ProviderContainer c;
        QStringList names;
        for (const User &u : loaded(c, groupMembersForChoreProvider)) names.append(u.name().value_or(QString()));
        QCOMPARE(names, (QStringList{"Alice", "Bob", "Hana"}));
        QStringList balances;
        for (const auto &b : loaded(c, allUserPointBalancesProvider)) {
            balances.append(QStringLiteral("%1:%2").arg(b.user()->name().value_or(QString())).arg(b.availablePoints()));
        }
        QCOMPARE(balances, (QStringList{"Alice:20", "Bob:38", "Hana:8"}));
        QCOMPARE(loaded(c, currentUserPointBalanceProvider)->userId(), kAlice);
    }

    void noSavedMemberMeansNoCurrentBalance() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, QString());
        ProviderContainer c;
        QVERIFY(!loaded(c, currentUserPointBalanceProvider));
        QCOMPARE(loaded(c, allUserPointBalancesProvider).size(), 3);
    }

    void emptyHouseholdGetsThePresetCategories() {
        _fx->sql(QStringLiteral("delete from public.chore_categories where group_id = '%1'").arg(kSatoFamily));
        ProviderContainer c;
        const QList<ChoreCategory> categories = loaded(c, choreCategoriesProvider);
        QCOMPARE(categories.size(), 9);
        QCOMPARE(categories.first().name(), QStringLiteral("料理"));
    }

    void statisticsFollowThePeriod() {
        ProviderContainer c;
        const ChoreStats week = loaded(c, choreStatsProvider);
        c.set(selectedStatsPeriodProvider, StatsPeriod::year);
        const ChoreStats year = loaded(c, choreStatsProvider);
        QVERIFY(year.totalCompleted() >= week.totalCompleted());
        c.set(statsOffsetProvider, -50);
        QCOMPARE(loaded(c, choreStatsProvider), ChoreStats::empty());
    }

    void notifiersReportOutcomes() {
        ProviderContainer c;
        auto &chores = c.notifier(choreNotifierProvider);
        QCOMPARE(awaitTask(chores.skipChore(kVacuumDone)), false); // done: refused
        QVERIFY(c.read(choreNotifierProvider).hasError());
        QCOMPARE(awaitTask(chores.skipChore(kBathroomToday)), true);
        QVERIFY(!c.read(choreNotifierProvider).hasError());

        // A failed completion is thrown on to the caller as well.
        bool thrown = false;
        try {
            awaitTask(chores.completeChoreWithUsers(kBathroomToday, {kAlice}, false));
        } catch (const std::exception &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(c.read(choreNotifierProvider).hasError());

        // Reward flow: redeem, then the reserved list holds it until it is handed over.
        auto &rewards = c.notifier(choreRewardNotifierProvider);
        QVERIFY(awaitTask(rewards.redeemReward(kFilmReward, kAlice)));
        const auto reserved = loaded(c, reservedRedemptionsProvider);
        QCOMPARE(reserved.first().rewardTitle(), QStringLiteral("Choose the film"));
        QVERIFY(awaitTask(rewards.completeRedemption(reserved.first().id())));
        c.invalidate(reservedRedemptionsProvider);
        for (const auto &r : loaded(c, reservedRedemptionsProvider)) QVERIFY(r.id() != reserved.first().id());
        QCOMPARE(awaitTask(rewards.cancelRedemption(reserved.first().id())), false);
        QVERIFY(c.read(choreRewardNotifierProvider).hasError());
    }
};

QTEST_GUILESS_MAIN(ChoreStateTest)
#include "chore_state_test.moc"
