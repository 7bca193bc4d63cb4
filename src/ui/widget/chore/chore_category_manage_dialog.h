#pragma once

#include "model/core/chore/chore_category.h"
#include "ui/components/category_manager.h"

#include <optional>

namespace kivelo {

// Adds a chore category or edits a non-preset one: name, default points and one of twelve colours.
// Points that are not a whole number are stored as 10, and the field says so while it holds such
// text. A blank name saves nothing.
class ChoreCategoryEditDialog : public CategoryEditor {
    Q_OBJECT

public:
    static const QStringList &palette();
    static constexpr int kFallbackPoints = 10;

    ChoreCategoryEditDialog(ProviderContainer &container, std::optional<ChoreCategory> category, QWidget *parent);

    // The points that a save stores for the field's text.
    static int pointsFor(const QString &text);
};

// The group's chore categories: preset ones marked and fixed; others edited and deleted here.
class ChoreCategoryManageDialog : public CategoryManager {
    Q_OBJECT

public:
    ChoreCategoryManageDialog(ProviderContainer &container, QWidget *parent);
};

// A chore category as the category screens show it: its colour dot, its name in the current
// language and its default points.
CategoryEntry choreCategoryEntry(const ChoreCategory &category);

// Opens the category manager over `parent` and returns at once.
void showChoreCategoryManageDialog(QWidget *parent, ProviderContainer &container);

} // namespace kivelo
