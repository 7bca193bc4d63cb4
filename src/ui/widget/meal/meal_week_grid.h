#pragma once

#include "model/core/meal/meal_plan_with_recipe.h"
#include "model/core/meal/meal_slot.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>

namespace kivelo {

// One week of meal plans, Monday to Sunday across and breakfast, lunch and dinner down: a painted
// grid with a weekday header, a slot label column and one cell per day and slot. A cell shows its
// first plan (the recipe's picture under its title, or the title or memo alone) and a "+N" badge
// for further plans. Clicks on a cell are reported; colours are read when painting.
class MealWeekGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLabelColumn = 40;
    static constexpr int kHeaderHeight = 56;
    static constexpr int kCellHeight = 52;
    static constexpr int kRowGap = 6;

    explicit MealWeekGrid(QWidget *parent = nullptr);

    void setWeek(QDate monday, QList<MealPlanWithRecipe> plans, QHash<QString, QString> pictures);
    QDate monday() const { return _monday; }
    // The plans of one cell in the week list's order.
    QList<MealPlanWithRecipe> plansAt(QDate day, MealSlot slot) const;
    // Where the cell of day i (0 = Monday) and `slot` lies.
    QRect cellRect(int dayIndex, MealSlot slot) const;
    // The fixed Japanese label of a slot, shown in every language.
    static QString slotLabel(MealSlot slot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cellClicked(QDate day, kivelo::MealSlot slot);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintCell(QPainter &p, const QRect &cell, QDate day, MealSlot slot);
    QImage pictureFor(const QString &url);

    QDate _monday;
    QList<MealPlanWithRecipe> _plans;
    QHash<QString, QString> _pictures;
};

} // namespace kivelo
