/*
 * Computes the values the chore screens watch. Reads that need no extra work are bound to a
 * repository method through loadFrom; the loaders below add a date range, a member filter, a first
 * fill or a status. Each loader watches the repository provider before its first await, and the
 * statistics also watch the two selection providers, so a change there computes the value again.
 * Failures are not caught here and end the loader's task.
 */
#include "state/chore/chore_state.h"

#include "reactive/load_from.h"
#include "repository/chore_repository.h"
#include "state/chore/chore_periods.h"
#include "foundation/core/app_clock.h"

namespace kivelo {

namespace {

// `offset` is the family's key, so each week is a value of its own. The clock is read once per
// load and is not watched: passing midnight on Sunday does not by itself move a loaded value to
// the new week.
QCoro::Task<QList<Chore>> loadWeek(Ref ref, int offset) {
    auto repository = ref.watch(choreRepositoryProvider);
    const ChorePeriods::Range range = ChorePeriods::week(AppClock::now(), offset);
    co_return co_await repository->getChoresByDateRange(range.start, range.end);
}

// Both selection values are read by watch, so changing the period or the offset reloads the
// statistics without an explicit invalidation. With month and -1 in January the range is the whole
// of last December.
QCoro::Task<ChoreStats> loadStats(Ref ref) {
    auto repository = ref.watch(choreRepositoryProvider);
    const StatsPeriod period = ref.watch(selectedStatsPeriodProvider);
    const int offset = ref.watch(statsOffsetProvider);
    const ChorePeriods::Range range = ChorePeriods::stats(AppClock::now(), period, offset);
    co_return co_await repository->getStats(range.start, range.end);
}

// Uses the same test as loadMembers(), so a member hidden there has no balance here either. The
// embedded user may be absent and is checked before it is dereferenced.
QCoro::Task<QList<UserPointBalance>> loadBalances(Ref ref) {
    auto repository = ref.watch(choreRepositoryProvider);
    QList<UserPointBalance> balances = co_await repository->getAllUserPointBalances();
    balances.removeIf([](const UserPointBalance &b) {
        const auto member = b.user();
        return member && !isChoreMember(*member);
    });
    co_return balances;
}

// Needs two steps, as the balance is asked for by member id. Without an id the balance request is
// not made and the value is empty rather than an error.
QCoro::Task<std::optional<UserPointBalance>> loadCurrentBalance(Ref ref) {
    auto repository = ref.watch(choreRepositoryProvider);
    const auto memberId = co_await repository->getCurrentUserId();
    if (!memberId) co_return std::nullopt;
    co_return co_await repository->getUserPointBalance(*memberId);
}

QCoro::Task<QList<User>> loadMembers(Ref ref) {
    auto repository = ref.watch(choreRepositoryProvider);
    QList<User> members = co_await repository->getGroupMembers();
    members.removeIf([](const User &m) { return !isChoreMember(m); });
    co_return members;
}

// An empty list is the only sign that the presets are needed, so a group that has deleted all its
// categories asks for them again on the next load. The second read is returned as it is, even if
// still empty, so this cannot loop. If creating the presets fails, the load fails.
QCoro::Task<QList<ChoreCategory>> loadCategories(Ref ref) {
    auto repository = ref.watch(choreRepositoryProvider);
    QList<ChoreCategory> categories = co_await repository->getCategories();
    if (!categories.isEmpty()) co_return categories;
    co_await repository->createPresetCategories();
    co_return co_await repository->getCategories();
}

// No status means no restriction. The providers call their loader with a Ref alone, so the two
// functions below fix the status for them.
QCoro::Task<QList<ChoreRewardRedemption>> loadRedemptionsIn(Ref ref, std::optional<RedemptionStatus> status) {
    auto repository = ref.watch(choreRepositoryProvider);
    co_return co_await repository->getRedemptions(status);
}

QCoro::Task<QList<ChoreRewardRedemption>> loadRedemptions(Ref ref) { return loadRedemptionsIn(ref, std::nullopt); }

QCoro::Task<QList<ChoreRewardRedemption>> loadReserved(Ref ref) {
    return loadRedemptionsIn(ref, RedemptionStatus::reserved);
}

} // namespace

// The album test comes first, so an album user stays out even when also virtual and marked as
// shown. For a member who is not virtual, showInChore() is not consulted.
bool isChoreMember(const User &member) {
    if (member.isAlbumUser()) return false;
    if (member.isVirtual()) return member.showInChore();
    return true;
}

const FutureProvider<QList<Chore>> todayChoresProvider{
    &loadFrom<choreRepositoryProvider, &ChoreRepository::getTodayChores>,
    {.name = QStringLiteral("todayChoresProvider")}};
const FutureProvider<QList<Chore>> pendingChoresProvider{
    &loadFrom<choreRepositoryProvider, &ChoreRepository::getPendingChores>,
    {.name = QStringLiteral("pendingChoresProvider")}};
const FutureProviderFamily<QList<Chore>, int> weeklyChoresWithOffsetProvider{
    &loadWeek, {.name = QStringLiteral("weeklyChoresWithOffsetProvider")}};
const FutureProvider<QList<ChoreCompletionLog>> choreCompletionLogsProvider{
    &loadFrom<choreRepositoryProvider, &ChoreRepository::getCompletionLogs>,
    {.name = QStringLiteral("choreCompletionLogsProvider")}};
// Starts at the current period; negative values go back in time. The unit depends on
// selectedStatsPeriodProvider, so the same -1 means a week, a month or a year.
const StateProvider<int> statsOffsetProvider{0, {.keepAlive = true, .name = QStringLiteral("statsOffsetProvider")}};
const StateProvider<StatsPeriod> selectedStatsPeriodProvider{
    StatsPeriod::week, {.keepAlive = true, .name = QStringLiteral("selectedStatsPeriodProvider")}};
const FutureProvider<ChoreStats> choreStatsProvider{&loadStats, {.name = QStringLiteral("choreStatsProvider")}};
const FutureProvider<QList<UserPointBalance>> allUserPointBalancesProvider{
    &loadBalances, {.name = QStringLiteral("allUserPointBalancesProvider")}};
const FutureProvider<std::optional<UserPointBalance>> currentUserPointBalanceProvider{
    &loadCurrentBalance, {.name = QStringLiteral("currentUserPointBalanceProvider")}};
const FutureProvider<QList<User>> groupMembersForChoreProvider{
    &loadMembers, {.name = QStringLiteral("groupMembersForChoreProvider")}};
const FutureProvider<QList<ChoreCategory>> choreCategoriesProvider{
    &loadCategories, {.name = QStringLiteral("choreCategoriesProvider")}};
const FutureProvider<QList<ChoreSchedule>> choreSchedulesProvider{
    &loadFrom<choreRepositoryProvider, &ChoreRepository::getSchedules>,
    {.name = QStringLiteral("choreSchedulesProvider")}};
const FutureProvider<QList<ChoreSchedule>> activeChoreSchedulesProvider{
    &loadFrom<choreRepositoryProvider, &ChoreRepository::getActiveSchedules>,
    {.name = QStringLiteral("activeChoreSchedulesProvider")}};
const FutureProvider<QList<ChorePreset>> chorePresetsProvider{
    &loadFrom<choreRepositoryProvider, &ChoreRepository::getPresets>,
    {.name = QStringLiteral("chorePresetsProvider")}};
const FutureProvider<QList<ChoreReward>> choreRewardsProvider{
    &loadFrom<choreRepositoryProvider, &ChoreRepository::getRewards>,
    {.name = QStringLiteral("choreRewardsProvider")}};
const FutureProvider<QList<ChoreRewardRedemption>> rewardRedemptionsProvider{
    &loadRedemptions, {.name = QStringLiteral("rewardRedemptionsProvider")}};
const FutureProvider<QList<ChoreRewardRedemption>> reservedRedemptionsProvider{
    &loadReserved, {.name = QStringLiteral("reservedRedemptionsProvider")}};

} // namespace kivelo
