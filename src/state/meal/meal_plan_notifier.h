#pragma once

#include "data/create_once.h"
#include "model/core/meal/meal_slot.h"
#include "reactive/reactive.h"

#include <QDate>
#include <QString>

#include <exception>

#include <qcoro/qcorotask.h>

namespace kivelo {

// Writes the week plan and moves the shown week. Each write sets loading, then done or the error,
// and answers whether it went through; it never throws.
class MealPlanNotifier : public Notifier<AsyncStatus> {
public:
    // The message of a plan added without a saved household; shown as it stands in every language.
    static inline const QString kNoGroupMessage = QStringLiteral("グループIDが見つかりません");

    QCoro::Task<bool> addMealPlanWithMemo(QDate day, QString memo, MealSlot slot);
    // Stores the plan, then stamps the recipe's last use. The stamp is best effort: once the plan
    // is stored the week reloads and the add counts as done, so a retry never plans it twice.
    QCoro::Task<bool> addMealPlanWithRecipe(QDate day, QString recipeId, MealSlot slot);
    QCoro::Task<bool> deleteMealPlan(QString id);
    void nextWeek();
    void previousWeek();
    void goToToday();

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    bool finish(std::exception_ptr failure);
    static QCoro::Task<bool> runAdd(MealPlanNotifier *self, QDate day, std::optional<QString> memo,
                                    std::optional<QString> recipeId, MealSlot slot);
    static QCoro::Task<bool> runDelete(MealPlanNotifier *self, QString id);

    // The plan being added and its id, kept until it is known stored: the same add again (after
    // its answer was lost) stores one plan.
    QString _pendingAdd;
    CreateOnce _newPlan;
};

inline const NotifierProvider<MealPlanNotifier> mealPlanNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("mealPlanNotifierProvider")}};

} // namespace kivelo
