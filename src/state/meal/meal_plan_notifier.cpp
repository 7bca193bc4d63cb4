/*
 * Adds and deletes meal plans and moves the shown week. Both writes run in static coroutines that
 * set the loading state, call the repository, invalidate the providers affected by a success and,
 * while the notifier still exists, let `finish` turn the outcome into a state and a bool. The week
 * methods only change the stored week start.
 */
#include "state/meal/meal_plan_notifier.h"

#include "data/preferences_service.h"
#include "foundation/core/exception.h"
#include "repository/meal_repository.h"
#include "state/meal/meal_state.h"
#include "foundation/core/app_clock.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcMealPlans, "kivelo.state.meal")

MealPlan newPlan(const QString &id, const QString &groupId, const std::optional<QString> &memberId, QDate day,
                 const std::optional<QString> &memo, const std::optional<QString> &recipeId, MealSlot slot) {
    MealPlan::Fields f;
    f.id = id;
    f.groupId = groupId;
    f.date = Timestamp::local(day.year(), day.month(), day.day());
    f.slot = slot;
    f.memo = memo;
    f.recipeId = recipeId;
    f.createdById = memberId;
    return MealPlan(std::move(f));
}
} // namespace

QCoro::Task<bool> MealPlanNotifier::addMealPlanWithMemo(QDate day, QString memo, MealSlot slot) {
    return runAdd(this, day, std::move(memo), std::nullopt, slot);
}

QCoro::Task<bool> MealPlanNotifier::addMealPlanWithRecipe(QDate day, QString recipeId, MealSlot slot) {
    return runAdd(this, day, std::nullopt, std::move(recipeId), slot);
}

QCoro::Task<bool> MealPlanNotifier::runAdd(MealPlanNotifier *self, QDate day, std::optional<QString> memo,
                                           std::optional<QString> recipeId, MealSlot slot) {
    // The notifier may be destroyed during a co_await, so `self` is used after one only when the
    // guard still holds. The container and repository are fetched now for the same reason.
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    ProviderContainer *container = &self->ref().container();
    const auto repository = self->ref().read(mealRepositoryProvider);
    // Identifies the request by its content: May 3, 2025 with slot number 1 and the memo "Soup"
    // gives "2025-05-03|1||Soup", the empty part being the absent recipe.
    const QString add = day.toString(Qt::ISODate) + u'|' + QString::number(int(slot)) + u'|' +
                        recipeId.value_or(QString()) + u'|' + memo.value_or(QString());
    // A repeated request keeps the id of its failed attempt, so a retry names the same plan.
    // Different content must not reuse that id, so it is given up first.
    if (add != self->_pendingAdd) {
        self->_newPlan.stored();
        self->_pendingAdd = add;
    }
    const QString planId = self->_newPlan.id();
    std::exception_ptr failure;
    try {
        const PreferencesService preferences;
        const auto groupId = co_await preferences.loadGroupId();
        const auto memberId = co_await preferences.loadUserId();
        if (!groupId || groupId->isEmpty()) {
            // Thrown inside the try, so a missing group ends like a failed write: error state,
            // false, and the id kept for a retry.
            throw Exception(kNoGroupMessage);
        }
        co_await repository->createMealPlan(newPlan(planId, *groupId, memberId, day, memo, recipeId, slot));
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (!failure && guard) {
        self->_newPlan.stored();
        self->_pendingAdd.clear();
    }
    if (!failure) {
        if (recipeId) {
            try {
                co_await repository->updateLastUsedAt(*recipeId);
            } catch (const std::exception &e) {
                // The plan is already stored here, so a failed stamp is only logged. Reporting
                // failure would invite a retry, which would add a second plan under a new id.
                qCWarning(lcMealPlans).noquote() << "Stamping the recipe's last use failed:" << Exception::textOf(e);
            }
            container->invalidate(mealPlanRecipeImagesProvider);
            container->invalidate(recentlyUsedRecipesProvider);
        }
        container->invalidate(weekMealPlansProvider);
    }
    // Without the notifier there is no state to set, but the caller still learns whether the plan
    // was stored.
    co_return guard ? self->finish(failure) : !failure;
}

QCoro::Task<bool> MealPlanNotifier::deleteMealPlan(QString id) { return runDelete(this, std::move(id)); }

QCoro::Task<bool> MealPlanNotifier::runDelete(MealPlanNotifier *self, QString id) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    ProviderContainer *container = &self->ref().container();
    const auto repository = self->ref().read(mealRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->deleteMealPlan(id);
        // Reached only when the deletion succeeded; a failure skips both invalidations.
        container->invalidate(weekMealPlansProvider);
        container->invalidate(mealPlanRecipeImagesProvider);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    co_return guard ? self->finish(failure) : !failure;
}

// Steps of seven days keep the weekday of the week start: May 5 becomes May 12.
void MealPlanNotifier::nextWeek() {
    ref().container().update(mealPlanWeekStartProvider, [](const QDate &d) { return d.addDays(7); });
}

void MealPlanNotifier::previousWeek() {
    ref().container().update(mealPlanWeekStartProvider, [](const QDate &d) { return d.addDays(-7); });
}

void MealPlanNotifier::goToToday() { ref().container().set(mealPlanWeekStartProvider, weekStartOf(AppClock::today())); }

// Failures end here as a logged error state and false, so callers check the result instead of
// catching.
bool MealPlanNotifier::finish(std::exception_ptr failure) {
    if (failure) {
        qCWarning(lcMealPlans).noquote() << "[MealPlanNotifier] write failed:" << Exception::textOf(failure);
        setState(AsyncStatus::error(failure));
        return false;
    }
    setState(AsyncStatus::done());
    return true;
}

} // namespace kivelo
