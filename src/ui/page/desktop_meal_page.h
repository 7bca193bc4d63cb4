#pragma once

#include "model/core/meal/meal_slot.h"
#include "reactive/reactive.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace kivelo {

class MealCellMenu;
class MealWeekGrid;
class RecipeLibraryPanel;
class RecipeSelectDialog;

// The meal page: the week plan (a 400 px panel with the week header and the 7 × 3 grid) beside
// the recipe library. An empty cell opens the recipe select dialog for its day and meal (the choice
// is planned); a filled one opens its menu.
class DesktopMealPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopMealPage(ProviderContainer &container, QWidget *parent = nullptr);

    MealWeekGrid *weekGrid() const { return _grid; }
    RecipeLibraryPanel *library() const { return _library; }
    // Opens the select dialog for a day and a meal and plans what it returns.
    RecipeSelectDialog *openRecipeSelect(QDate day, MealSlot slot);
    // The menu of a filled cell: its plans (open, delete) and adding another.
    MealCellMenu *openCellMenu(QDate day, MealSlot slot);
    // What the week area shows now: the grid, the loading view or the error view.
    QWidget *weekAreaShown() const;

private:
    QWidget *buildWeekPanel();
    void renderWeek();

    WidgetRef _ref;
    MealWeekGrid *_grid = nullptr;
    RecipeLibraryPanel *_library = nullptr;
    QLabel *_weekLabel = nullptr;
    QLabel *_backToThisWeek = nullptr;
    QStackedLayout *_weekArea = nullptr;
    QWidget *_weekLoading = nullptr;
    QWidget *_weekError = nullptr;
};

} // namespace kivelo
