#pragma once

#include "model/core/account/user.h"
#include "model/core/chore/chore.h"
#include "model/core/chore/chore_category.h"
#include "model/core/chore/chore_completion_log.h"
#include "model/core/chore/chore_preset.h"
#include "model/core/chore/chore_reward.h"
#include "model/core/chore/chore_reward_redemption.h"
#include "model/core/chore/chore_schedule.h"
#include "model/core/chore/chore_stats.h"
#include "model/core/chore/user_point_balance.h"
#include "reactive/reactive.h"

#include <QList>

#include <optional>

namespace kivelo {

// The reactive values of the chore feature, read for the saved group. The screens invalidate them
// after their writes; each reloads from the backend when watched again.

// Today's chores that were not skipped, by scheduled hour (none last). The day is taken when the
// value is computed.
extern const FutureProvider<QList<Chore>> todayChoresProvider;
// Every pending chore of the group, by due date.
extern const FutureProvider<QList<Chore>> pendingChoresProvider;
// The chores (not skipped) of the Monday-to-Sunday week `offset` weeks from the current one.
extern const FutureProviderFamily<QList<Chore>, int> weeklyChoresWithOffsetProvider;
// The group's 50 latest completion credits, newest first.
extern const FutureProvider<QList<ChoreCompletionLog>> choreCompletionLogsProvider;

// The statistics view's selection: periods from the current one (0), and the period's length.
extern const StateProvider<int> statsOffsetProvider;
extern const StateProvider<StatsPeriod> selectedStatsPeriodProvider;
// The statistics of the selected period.
extern const FutureProvider<ChoreStats> choreStatsProvider;

// The balances of the members shown in chores (see groupMembersForChoreProvider), in order of
// joining; a balance without its member row stays.
extern const FutureProvider<QList<UserPointBalance>> allUserPointBalancesProvider;
// The saved member's balance; none without a saved member.
extern const FutureProvider<std::optional<UserPointBalance>> currentUserPointBalanceProvider;
// The live members in order of joining, without album users, and virtual members only when shown
// in chores.
extern const FutureProvider<QList<User>> groupMembersForChoreProvider;
// The group's categories by position; an empty group first gets the nine preset categories.
extern const FutureProvider<QList<ChoreCategory>> choreCategoriesProvider;

// Schedules (newest first), the active ones, templates (by title), active rewards (by position),
// every redemption and the reserved ones (newest request first).
extern const FutureProvider<QList<ChoreSchedule>> choreSchedulesProvider;
extern const FutureProvider<QList<ChoreSchedule>> activeChoreSchedulesProvider;
extern const FutureProvider<QList<ChorePreset>> chorePresetsProvider;
extern const FutureProvider<QList<ChoreReward>> choreRewardsProvider;
extern const FutureProvider<QList<ChoreRewardRedemption>> rewardRedemptionsProvider;
extern const FutureProvider<QList<ChoreRewardRedemption>> reservedRedemptionsProvider;

// Whether a member takes part in chores: not an album user, and a virtual member only when shown.
bool isChoreMember(const User &member);

} // namespace kivelo
