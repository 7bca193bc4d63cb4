/*
 * Clears a dialog part for rebuilding and looks up step picture URLs one after another, keyed by
 * step id.
 */
#include "ui/widget/meal/recipe_dialog_parts.h"

#include "data/meal_data_source.h"
#include "foundation/core/exception.h"

#include <QLayout>
#include <QLoggingCategory>
#include <QWidget>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcRecipeStepPictures, "kivelo.ui.meal")
}  // namespace

void clearRebuiltLayout(QLayout *layout) {
    // takeAt() hands over the item but not the widget inside it, so the item is deleted here while
    // the widget is detached and freed later.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *gone = item->widget()) {
            gone->hide();
            gone->setParent(nullptr);
            gone->deleteLater();
        }
        delete item;
    }
}

QCoro::Task<QHash<QString, QString>> recipeStepPictureUrls(std::shared_ptr<MealDataSource> dataSource,
                                                           QList<RecipeStep> steps, QPointer<QObject> owner) {
    QHash<QString, QString> found;
    for (const RecipeStep &step : steps) {
        if (!step.imageUrl() || step.imageUrl()->isEmpty()) continue;
        try {
            QCoro::Task<std::optional<QString>> lookup = dataSource->getImageUrl(*step.imageUrl());
            const std::optional<QString> url = co_await lookup;
            if (url) found.insert(step.id(), *url);
        } catch (const std::exception &e) {
            qCDebug(lcRecipeStepPictures).noquote() << "Failed to get step image URL:" << Exception::textOf(e);
        }
        // Checked after success and failure alike: with the owner gone, the URLs found so far are
        // returned and the remaining steps are not asked for.
        if (!owner) co_return found;
    }
    co_return found;
}

}  // namespace kivelo
