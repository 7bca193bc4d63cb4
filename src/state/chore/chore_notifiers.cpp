/*
 * Turns each chore action into one repository call run by write(), which sets the notifier to
 * loading, awaits the call and then sets done or the error. The methods are not coroutines
 * themselves: they pack their arguments into a lambda and return the task write() gives them. A
 * call whose answer is not needed goes through discard(), because write() takes work whose task
 * carries no result. A caller therefore learns only whether the write went through, and has to
 * load the changed data again itself.
 */
#include "state/chore/chore_notifiers.h"

#include "repository/chore_repository.h"

namespace kivelo {

// Each write hands a plain (non-coroutine) function to write(): it starts the repository call
// with its own copies of the arguments and returns the task.

QCoro::Task<bool> ChoreNotifier::createChore(NewChore input) {
    return write([input](ChoreRepository &r) { return discard(r.createChore(input)); });
}
// The repository's task carries no result here, which is the type write() expects, so it is
// returned without discard(). The other deletes and the two calls that end a redemption work the
// same way.
QCoro::Task<bool> ChoreNotifier::deleteChore(QString id) {
    return write([id](ChoreRepository &r) { return r.deleteChore(id); });
}
QCoro::Task<bool> ChoreNotifier::skipChore(QString id) {
    return write([id](ChoreRepository &r) { return discard(r.skipChore(id)); });
}
// An absent `completedAt` is handed on as absent; no time is filled in at this level.
QCoro::Task<bool> ChoreNotifier::undoChoreCompletion(QString id, std::optional<Timestamp> completedAt) {
    return write([id, completedAt](ChoreRepository &r) { return discard(r.undoChoreCompletion(id, completedAt)); });
}
// The `true` after the lambda asks write() to rethrow. On failure the state becomes the error
// first and the exception then leaves the task, so this task ends with true or by throwing, and a
// caller has to await it inside a try.
QCoro::Task<bool> ChoreNotifier::completeChoreWithUsers(QString choreId, QStringList memberIds, bool collaborative,
                                                        QString completedAt) {
    return write(
        [choreId, memberIds, collaborative, completedAt](ChoreRepository &r) {
            return discard(r.completeChoreWithUsers(choreId, memberIds, collaborative, completedAt));
        },
        true);
}

// Each notifier class has its own state, so a category write does not show as loading on the chore
// notifier.
QCoro::Task<bool> ChoreCategoryNotifier::createCategory(QString color, int defaultPoints, QString name, QString id) {
    return write([color, defaultPoints, name, id](ChoreRepository &r) {
        return discard(r.createCategory(color, defaultPoints, name, id));
    });
}
// The id comes first here but last in createCategory(). Color, name and id are all QString, so
// swapped arguments would still compile.
QCoro::Task<bool> ChoreCategoryNotifier::updateCategory(QString id, QString color, int defaultPoints, QString name) {
    return write([id, color, defaultPoints, name](ChoreRepository &r) {
        return discard(r.updateCategory(id, color, defaultPoints, name));
    });
}
QCoro::Task<bool> ChoreCategoryNotifier::deleteCategory(QString id) {
    return write([id](ChoreRepository &r) { return r.deleteCategory(id); });
}

QCoro::Task<bool> ChoreScheduleNotifier::createSchedule(ChoreScheduleInput input) {
    return write([input](ChoreRepository &r) { return discard(r.createSchedule(input)); });
}
QCoro::Task<bool> ChoreScheduleNotifier::updateSchedule(QString id, ChoreScheduleInput input) {
    return write([id, input](ChoreRepository &r) { return discard(r.updateSchedule(id, input)); });
}
QCoro::Task<bool> ChoreScheduleNotifier::deleteSchedule(QString id) {
    return write([id](ChoreRepository &r) { return r.deleteSchedule(id); });
}

QCoro::Task<bool> ChorePresetNotifier::createPreset(ChorePresetInput input) {
    return write([input](ChoreRepository &r) { return discard(r.createPreset(input)); });
}
QCoro::Task<bool> ChorePresetNotifier::updatePreset(QString id, ChorePresetInput input) {
    return write([id, input](ChoreRepository &r) { return discard(r.updatePreset(id, input)); });
}
QCoro::Task<bool> ChorePresetNotifier::deletePreset(QString id) {
    return write([id](ChoreRepository &r) { return r.deletePreset(id); });
}

// An absent description and an empty one stay different values on their way to the repository.
QCoro::Task<bool> ChoreRewardNotifier::createReward(QString title, int points, std::optional<QString> description,
                                                    QString id) {
    return write([title, points, description, id](ChoreRepository &r) {
        return discard(r.createReward(title, points, description, id));
    });
}
QCoro::Task<bool> ChoreRewardNotifier::updateReward(QString id, QString title, int points,
                                                    std::optional<QString> description) {
    return write([id, title, points, description](ChoreRepository &r) {
        return discard(r.updateReward(id, title, points, description));
    });
}
QCoro::Task<bool> ChoreRewardNotifier::deleteReward(QString id) {
    return write([id](ChoreRepository &r) { return r.deleteReward(id); });
}
// All three arguments are QString; the order is reward, member, then the key of the exchange.
QCoro::Task<bool> ChoreRewardNotifier::redeemReward(QString rewardId, QString memberId, QString id) {
    return write(
        [rewardId, memberId, id](ChoreRepository &r) { return discard(r.redeemReward(rewardId, memberId, id)); });
}
QCoro::Task<bool> ChoreRewardNotifier::cancelRedemption(QString id) {
    return write([id](ChoreRepository &r) { return r.cancelRedemption(id); });
}
QCoro::Task<bool> ChoreRewardNotifier::completeRedemption(QString id) {
    return write([id](ChoreRepository &r) { return r.completeRedemption(id); });
}

} // namespace kivelo
