#pragma once

#include "model/core/meal/recipe_step.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLayout;

#include <qcoro/qcorotask.h>

#include <memory>

namespace kivelo {

class MealDataSource;

// Empties a part of a recipe dialog before it is built again: its widgets leave the tree at once
// and are deleted later (the click that rebuilt it may still be running in one of them).
void clearRebuiltLayout(QLayout *layout);

// The displayable (signed) URL of each step picture, by step id, fetched when the recipe is shown.
// A picture whose URL cannot be had is left out (and logged): the step shows without it. The
// look-ups stop once `owner` is gone.
QCoro::Task<QHash<QString, QString>> recipeStepPictureUrls(std::shared_ptr<MealDataSource> dataSource,
                                                           QList<RecipeStep> steps, QPointer<QObject> owner);

}  // namespace kivelo
