#pragma once

#include "model/core/meal/recipe.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivelo {

class ProgressRing;

// One recipe of the library or of the recipe choice, painted in one of three looks:
// - listTile: a card holding the 80 px picture, the title (two lines at most), the description
//   (one line) and the cooking time and servings with their icons, and a red heart at the end for
//   a favourite;
// - gridCard and choiceCard: a square picture card with a soft shadow, the title in white on a
//   band that darkens towards the bottom edge and, for a favourite, a white heart on a small dark
//   round badge in the top right corner. The library's grid card adds the cooking time under the
//   title; the choice card is the smaller one of the recipe choice dialog.
// While its picture loads the box shows the light fill (a picture card with a small ring); without
// a picture, or when it cannot be loaded, a cutlery placeholder. Clicking it calls `onOpen`.
class RecipeCard : public QWidget {
    Q_OBJECT

public:
    enum class Look { listTile, gridCard, choiceCard };

    static constexpr int kListHeight = 104;
    // The room a picture card keeps around itself inside its widget for its shadow.
    static constexpr int kShadowMargin = 5;

    RecipeCard(std::function<void(const Recipe &)> onOpen, QWidget *parent = nullptr);

    void setRecipe(const Recipe &recipe, const QString &pictureUrl, Look look);
    const std::optional<Recipe> &recipe() const { return _recipe; }
    Look look() const { return _look; }
    // The card inside the widget (picture cards leave room for their shadow), its picture, and the
    // favourite mark (empty for a recipe that is not a favourite).
    QRect cardRect() const;
    QRect pictureRect() const;
    QRect favoriteRect() const;
    // Whether the picture is still on its way (the ring shows on a picture card).
    bool pictureLoading() const;
    // The picture cache key of a signed URL: stable across signings.
    static QString pictureKey(const QString &url);
    // The cooking time and servings line ("25 min · 2 servings").
    static QString facts(const Recipe &recipe);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintListTile(QPainter &p);
    void paintPictureCard(QPainter &p);
    // The picture (or its placeholder) in `box` with rounded corners; `faded` halves the fill.
    void paintPicture(QPainter &p, const QRect &box, qreal radius, bool faded);
    void placeRing();
    // The picture scaled to cover `box` and cut to its rounded corners, kept in the same cache:
    // scaling it through a rounded clip cost as much again as the title and facts, on every paint
    // of every visible card (a keystroke in the library's search repaints them all).
    QPixmap framedPicture(const QString &key, const QImage &image, QSize box, qreal radius) const;

    std::function<void(const Recipe &)> _onOpen;
    std::optional<Recipe> _recipe;
    QString _url;
    Look _look = Look::listTile;
    ProgressRing *_ring = nullptr;
};

} // namespace kivelo
