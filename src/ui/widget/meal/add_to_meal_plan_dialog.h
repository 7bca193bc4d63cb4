#pragma once

#include "model/core/meal/meal_slot.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace kivelo {

class ProgressRing;

// Puts a recipe into the week plan: one of the next seven days (today first) and a meal (dinner
// by default), then Add. A stored plan closes the dialog with a message; a failed one keeps it
// open with the reason in red.
class AddToMealPlanDialog : public DialogFrame {
    Q_OBJECT

public:
    AddToMealPlanDialog(ProviderContainer &container, QString recipeId, QString recipeTitle, QWidget *parent);

    QDate selectedDay() const { return _day; }
    MealSlot selectedSlot() const { return _slot; }
    void selectDay(QDate day);
    void selectSlot(MealSlot slot);
    bool isSaving() const { return _saving; }

private:
    void render();
    static QCoro::Task<void> add(AddToMealPlanDialog *self);

    WidgetRef _ref;
    QString _recipeId;
    QDate _day;
    MealSlot _slot = MealSlot::dinner;
    bool _saving = false;
    QPushButton *_days[7] = {};
    QPushButton *_slots[3] = {};
    QPushButton *_add = nullptr;
    ProgressRing *_ring = nullptr;
};

} // namespace kivelo
