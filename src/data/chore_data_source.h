#pragma once

#include "data/preferences_service.h"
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
#include "reactive/provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class SupabaseClient;

// What a new chore is made of.
struct NewChore {
    // The form's id for the new chore, the same for every attempt (CreateOnce); empty: a new one.
    QString id;
    QString title;
    std::optional<QString> description;
    int points = 0;
    Timestamp dueDate;
    std::optional<int> scheduledHour;
    std::optional<int> scheduledMinute;
    std::optional<QString> categoryId;
    bool assignedToAll = false;
    QStringList assigneeIds;
};

// What a schedule is made of (create and update). An update stores the whole input: a null
// category, hour or minute clears the stored one.
struct ChoreScheduleInput {
    QString id; // create only: the form's id, as NewChore's
    QString title;
    int points = 0;
    std::optional<QString> categoryId;
    ChoreRecurrenceType recurrenceType = ChoreRecurrenceType::daily;
    QList<int> weeklyDays;
    QList<int> monthlyDays;
    std::optional<int> scheduledHour;
    std::optional<int> scheduledMinute;
    bool assignedToAll = false;
    bool isActive = true; // update only
    QStringList assigneeIds;
};

// What a template is made of. An update stores the whole input: a null description, category,
// hour or minute clears the stored one.
struct ChorePresetInput {
    QString id; // create only: the form's id, as NewChore's
    QString title;
    int points = 0;
    std::optional<QString> description;
    std::optional<QString> categoryId;
    std::optional<int> defaultHour;
    std::optional<int> defaultMinute;
};

// The chore feature's only access to the backend: chores, categories, completion and its credits,
// statistics, point balances, members, schedules, templates, rewards and redemptions of the current
// group (read from the preferences when a call runs; nothing is cached).
//
// The writes that move points run as single server functions in one transaction each where the
// backend has them: a chore is created with its assignees or not at all, credited at most once (and
// never after a skip), its undo removes every credit, and a redemption is refused when the buyer's
// balance does not cover it. A backend without them gets the same operations as table calls
// (chore_table_calls.h), with the statistics and balances summed here. Requests of one operation
// are sent one after another; a failure is thrown to the caller. The writes that count (a
// completion, a redemption, an undo) are keyed by what the screen keeps for every attempt, and
// read what was stored after a failure before reporting it (data/counted_write.h); creates take
// the form's id (data/create_once.h).
class ChoreDataSource {
public:
    explicit ChoreDataSource(PreferencesService preferences = {}, SupabaseClient *client = nullptr);

    // --- chores
    QCoro::Task<QList<Chore>> fetchPendingChores();
    // The day's chores that were not skipped, by scheduled hour (none last).
    QCoro::Task<QList<Chore>> fetchChoresByDate(Timestamp date);
    QCoro::Task<QList<Chore>> fetchChoresByDateRange(Timestamp start, Timestamp end);
    QCoro::Task<Chore> createChore(NewChore input);
    QCoro::Task<void> deleteChore(QString id);
    // Only a pending chore can be skipped ("Chore is no longer pending" otherwise), so a chore
    // another member completed meanwhile keeps its credits visible and undoable.
    QCoro::Task<Chore> skipChore(QString id);
    // With `completedAt` (the completion the member saw), only that completion is undone: once it
    // is gone (this undo's answer was lost, or someone undid it), the undo counts as done and a
    // completion made since stays.
    QCoro::Task<Chore> undoChoreCompletion(QString id, std::optional<Timestamp> completedAt = std::nullopt);
    // Credits the members (the first is recorded as the completing member) with
    // pointsPerPerson(chore points, count, collaborative) each. `completedAt` (ISO-8601, now when
    // empty) keys the completion: the screen sends the same one with every attempt of one
    // completion, and an attempt that finds the chore done at that time with its credits is done.
    QCoro::Task<Chore> completeChoreWithUsers(QString choreId, QStringList memberIds, bool collaborative,
                                              QString completedAt = {});

    // --- log, statistics and balances
    QCoro::Task<QList<ChoreCompletionLog>> fetchCompletionLogs();
    QCoro::Task<ChoreStats> fetchChoreStats(Timestamp start, Timestamp end);
    QCoro::Task<UserPointBalance> fetchUserPointBalance(QString memberId);
    // One balance per live member in order of joining: two requests whatever the household's size.
    QCoro::Task<QList<UserPointBalance>> fetchAllUserPointBalances();
    QCoro::Task<QList<User>> fetchGroupMembers();

    // --- categories
    QCoro::Task<QList<ChoreCategory>> fetchChoreCategories();
    QCoro::Task<void> createPresetChoreCategories();
    // `id`: the form's, the same for every attempt (empty: a new one); likewise for rewards.
    QCoro::Task<ChoreCategory> createChoreCategory(QString color, int defaultPoints, QString name, QString id = {});
    QCoro::Task<ChoreCategory> updateChoreCategory(QString id, QString color, int defaultPoints, QString name);
    QCoro::Task<void> deleteChoreCategory(QString id);

    // --- schedules
    QCoro::Task<QList<ChoreSchedule>> fetchChoreSchedules();
    QCoro::Task<QList<ChoreSchedule>> fetchActiveChoreSchedules();
    // The row and its member links are stored together: a failure leaves nothing half-made.
    QCoro::Task<ChoreSchedule> createChoreSchedule(ChoreScheduleInput input);
    // The links are replaced as a whole, in the same transaction as the row.
    QCoro::Task<ChoreSchedule> updateChoreSchedule(QString id, ChoreScheduleInput input);
    QCoro::Task<void> deleteChoreSchedule(QString id);

    // --- templates
    QCoro::Task<QList<ChorePreset>> fetchChorePresets();
    QCoro::Task<ChorePreset> createChorePreset(ChorePresetInput input);
    QCoro::Task<ChorePreset> updateChorePreset(QString id, ChorePresetInput input);
    QCoro::Task<void> deleteChorePreset(QString id);

    // --- rewards and redemptions
    QCoro::Task<QList<ChoreReward>> fetchChoreRewards();
    QCoro::Task<ChoreReward> createChoreReward(QString title, int points, std::optional<QString> description,
                                               QString id = {});
    QCoro::Task<ChoreReward> updateChoreReward(QString id, QString title, int points,
                                               std::optional<QString> description);
    // Soft delete: the reward is marked inactive; redemptions keep their copied title and price.
    QCoro::Task<void> deleteChoreReward(QString id);
    // Checked on the server against the buyer's balance ("Not enough points"). `id` (new when
    // empty) keys the exchange: the screen sends the same one with every attempt of one exchange,
    // and a redemption already stored under it is the exchange done.
    QCoro::Task<ChoreRewardRedemption> createRewardRedemption(QString rewardId, QString memberId, QString id = {});
    QCoro::Task<QList<ChoreRewardRedemption>> fetchRewardRedemptions(std::optional<RedemptionStatus> status);
    // Only a reserved redemption moves on ("Redemption is no longer reserved" otherwise).
    QCoro::Task<void> cancelRewardRedemption(QString id);
    QCoro::Task<void> completeRewardRedemption(QString id);

    // The share each credited member gets: the points split evenly (rounded down) between several
    // collaborators, else the whole points for each. The completion dialog previews the same.
    static int pointsPerPerson(int points, qsizetype memberCount, bool collaborative);
    // The time of a new completion, made once per completion and sent with each of its attempts
    // (now, later than any made before in this process).
    static QString newCompletionTime();
    // The period's statistics from log rows ({points, completed_by, category_name}, optionally
    // summed with their number in `completions`), keys in the rows' order; a log without category
    // counts under "その他".
    static ChoreStats statsFromRows(const QJsonArray &rows);
    static const QString &choreSelect();

private:
    SupabaseClient *client() const;

    PreferencesService _preferences;
    SupabaseClient *_client;
};

// The data source of the running client (the process-wide backend client), kept.
inline const Provider<std::shared_ptr<ChoreDataSource>> choreDataSourceProvider{
    [](Ref &ref) { return std::make_shared<ChoreDataSource>(ref.watch(preferencesServiceProvider), nullptr); },
    {.keepAlive = true, .name = QStringLiteral("choreDataSourceProvider")}};

} // namespace kivelo
