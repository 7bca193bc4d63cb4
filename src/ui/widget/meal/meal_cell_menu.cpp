/*
 * Builds a menu for one day and meal, with a row for each plan, a button to add another and one to
 * close. Opening, deleting and adding are not done here: each choice goes through closeThen(),
 * which queues the caller's action and closes the menu. The click handlers hold ids and copies of
 * the actions, so they depend neither on the list of plans nor, once queued, on the menu.
 */
#include "ui/widget/meal/meal_cell_menu.h"

#include "i18n/locale_settings.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/meal/meal_texts.h"
#include "ui/widget/meal/meal_week_grid.h"
#include "widgets/clickable.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kivelo {

MealCellMenu::MealCellMenu(QDate day, MealSlot slot, const QList<MealPlanWithRecipe> &plans, Actions actions,
                           QWidget *parent)
    : DialogFrame(300, parent), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("mealCellMenu"));
    auto *layout = cardLayout();
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(4);
    auto *title = UiKit::label(MealTexts::dayTitle(day) + u' ' + MealWeekGrid::slotLabel(slot), 17, QFont::Bold,
                               AppColorSlot::label, card());
    title->setObjectName(QStringLiteral("mealCellMenuTitle"));
    layout->addWidget(title);
    layout->addSpacing(8);

    int index = 0;
    for (const MealPlanWithRecipe &entry : plans) {
        const MealPlan &plan = entry.mealPlan();
        const std::optional<Recipe> &recipe = entry.recipe();
        // The ids are copied because `plans` is a reference to the caller's list, which need not
        // exist any more when a row is clicked.
        const QString planId = plan.id();
        // An empty id marks a plan without a recipe; clicking such a row does nothing and leaves
        // the menu open.
        const QString recipeId = recipe ? recipe->id() : QString();
        auto *row = new Clickable(
            [this, recipeId] {
                if (!recipeId.isEmpty()) {
                    // Copies the action out of _actions, since the menu may have deleted itself by
                    // the time it runs.
                    closeThen([open = _actions.openRecipe, recipeId] { open(recipeId); });
                }
            },
            card());
        row->setObjectName(QStringLiteral("mealCellPlan%1").arg(index++));
        if (recipe) row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 0, 4);
        line->setSpacing(10);
        line->addWidget(UiKit::icon(recipe ? QStringLiteral("restaurant") : QStringLiteral("note"), 20,
                                    AppColorSlot::secondaryLabel, row));
        // Without a recipe the row shows the plan's memo, or no text if there is none.
        auto *text = UiKit::label(recipe ? recipe->title() : plan.memo().value_or(QString()), 14, QFont::Normal,
                                  AppColorSlot::label, row);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        auto *remove = UiKit::iconButton(QStringLiteral("close"), 18, AppColorSlot::secondaryLabel, row);
        remove->setObjectName(QStringLiteral("deletePlan"));
        remove->setToolTip(t().common().delete_());
        // Inside the inner lambda `remove` is the delete action, not the button of the same name.
        // It receives the plan's id, so other plans in the same cell stay.
        connect(remove, &QPushButton::clicked, this,
                [this, planId] { closeThen([remove = _actions.deletePlan, planId] { remove(planId); }); });
        line->addWidget(remove);
        layout->addWidget(row);
    }
    layout->addWidget(UiKit::separator(card()));
    auto *add = UiKit::textButton(QStringLiteral("add"), t().meal().plan().addRecipe(), AppColorSlot::primary, card());
    add->setObjectName(QStringLiteral("addPlan"));
    // The parameter is taken by value, so this too passes on a copy that outlives the menu.
    connect(add, &QPushButton::clicked, this, [this] { closeThen(_actions.add); });
    layout->addWidget(add, 0, Qt::AlignLeading);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *close = UiKit::textButton(QString(), t().common().close(), AppColorSlot::label, card());
    close->setObjectName(QStringLiteral("closeMenu"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

// Expects an action that does not use the menu. The application object is the timer's context,
// because a timer tied to the menu would be cancelled together with it.
void MealCellMenu::closeThen(std::function<void()> action) {
    // The action opens further dialogs or writes; it runs once this menu has gone, from the
    // event loop, with its own copy of what it needs (the menu deletes itself when closed).
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
    // Runs before the action although it stands after it: a timer of 0 fires once control is back
    // in the event loop.
    accept();
}

} // namespace kivelo
