#pragma once

#include "model/core/meal/recipe.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivelo {

// One recipe of a list or a grid, painted: its main picture (a placeholder while it loads or when
// there is none), the title and the cooking time and servings. Clicking it calls `onOpen`.
class RecipeCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kListHeight = 72;

    RecipeCard(std::function<void(const Recipe &)> onOpen, QWidget *parent = nullptr);

    void setRecipe(const Recipe &recipe, const QString &pictureUrl, bool grid);
    const std::optional<Recipe> &recipe() const { return _recipe; }
    // The picture cache key of a signed URL: stable across signings.
    static QString pictureKey(const QString &url);
    // The cooking time and servings line ("25 min · 2 servings").
    static QString facts(const Recipe &recipe);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The picture scaled to cover `box` and cut to its rounded corners, kept in the same cache:
    // scaling it through a rounded clip cost as much again as the title and facts, on every paint
    // of every visible card (a keystroke in the library's search repaints them all).
    QPixmap framedPicture(const QString &key, const QImage &image, QSize box, qreal radius) const;

    std::function<void(const Recipe &)> _onOpen;
    std::optional<Recipe> _recipe;
    QString _url;
    bool _grid = false;
};

} // namespace kivelo
