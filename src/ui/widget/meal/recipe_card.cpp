/*
 * Draws one recipe either as a list row or as a square picture card, and opens it on click or key
 * press. setRecipe stores the recipe, URL and look; the rectangle helpers derive the layout from
 * these on demand, and painting, the favourite mark and the loading ring all build on them.
 * Pictures are requested from the shared cache while painting, and its signals bring the card up
 * to date when a load ends. Finished drawings are cached too, so repeated paints mostly copy
 * pixmaps.
 */
#include "ui/widget/meal/recipe_card.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "widgets/card_frame.h"
#include "widgets/network_image_cache.h"
#include "widgets/progress_ring.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>
#include <QUrl>

namespace kivelo {

namespace {

constexpr int kListPadding = 12;
constexpr int kListPicture = 80;
constexpr qreal kPictureCardRadius = 12;

// `text` broken into at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList recipeCardLines(const QString &text, const QFont &font, int width, int maxLines) {
    QStringList lines;
    // With no room or no text there are no lines, and callers then reserve no height for them.
    if (width <= 0 || text.isEmpty()) return lines;
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible, but inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        // The text is used up: a title that fits on one line gives one entry even when two are
        // allowed.
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes all the remaining text, not just the part the layout put
            // on it; otherwise it would always fit and the ellipsis would never show. simplified()
            // turns line breaks into spaces.
            lines.append(fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QFont recipeCardFont(const QFont &base, int pixels, QFont::Weight weight) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

} // namespace

RecipeCard::RecipeCard(std::function<void(const Recipe &)> onOpen, QWidget *parent)
    : QWidget(parent), _onOpen(std::move(onOpen)) {
    // Needed for keyPressEvent and the focus outline: the card takes focus by Tab as well as by
    // click.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // One handler serves success and failure, since both end the loading state. It compares with
    // the URL held at that moment, so a late result for an earlier recipe of this card is ignored.
    const auto settled = [this](const QString &key) {
        if (!_url.isEmpty() && key == pictureKey(_url)) {
            placeRing();
            update();
        }
    };
    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageReady, this, settled);
    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageFailed, this, settled);
}

QString RecipeCard::pictureKey(const QString &url) {
    const QUrl u(url);
    // The query is dropped, so a newly signed URL keeps its key. MealPicture uses this key as
    // well, and the week grid has its own helper that must build the same string.
    return QStringLiteral("meal:") + u.host() + u.path();
}

// The cooking time is left out when unset; the servings are always there. The list tile paints the
// same two facts itself, with icons.
QString RecipeCard::facts(const Recipe &recipe) {
    QStringList parts;
    if (recipe.cookingTimeMinutes()) parts.append(t().meal().form().cookingTimeMinutes(*recipe.cookingTimeMinutes()));
    parts.append(t().meal().form().servingsCount(recipe.servings()));
    return parts.join(QStringLiteral(" · "));
}

void RecipeCard::setRecipe(const Recipe &recipe, const QString &pictureUrl, Look look) {
    _recipe = recipe;
    _url = pictureUrl;
    _look = look;
    setAccessibleName(recipe.title());
    // Has to follow the assignments above, because the ring depends on both the look and the URL.
    placeRing();
    update();
}

QRect RecipeCard::cardRect() const {
    if (_look == Look::listTile) return rect().adjusted(1, 1, -1, -1);
    // Square, as large as the widget leaves after the shadow's room.
    const QRect room = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    // A widget smaller than the shadow margins gives side 0 instead of a negative size;
    // paintPictureCard then stops at the empty card.
    const int side = std::max(0, std::min(room.width(), room.height()));
    // Centred across but kept at the top: room of 200 x 160 gives a 160 px square shifted by 20,
    // while room of 160 x 200 leaves the spare 40 px below.
    return QRect(room.x() + (room.width() - side) / 2, room.y(), side, side);
}

QRect RecipeCard::pictureRect() const {
    if (_look != Look::listTile) return cardRect();
    const QRect card = cardRect();
    // An 80 px square on the leading side, centred in height; visualRect moves it to the right in
    // right-to-left layouts.
    const QRect logical(card.x() + kListPadding, card.y() + (card.height() - kListPicture) / 2, kListPicture,
                        kListPicture);
    return QStyle::visualRect(layoutDirection(), card, logical);
}

QRect RecipeCard::favoriteRect() const {
    // An empty rectangle stands for "no mark", which paintPictureCard tests for before drawing the
    // badge.
    if (!_recipe || !_recipe->isFavorite()) return {};
    const QRect card = cardRect();
    if (_look == Look::listTile) {
        return QStyle::visualRect(layoutDirection(), card,
                                  QRect(card.right() - kListPadding - 20, card.center().y() - 10, 20, 20));
    }
    // A small round badge 6 px from the top and right edges (the right one in every language).
    const int badge = 22;
    // The + 1 is there because QRect::right() is the last pixel inside. For a card at x = 0 and
    // 160 wide, right() is 159 and the badge covers 132 to 153, leaving exactly 6 px.
    return QRect(card.right() - 6 - badge + 1, card.y() + 6, badge, badge);
}

bool RecipeCard::pictureLoading() const {
    // Without a URL nothing is on its way, so paintPicture shows the icon instead of waiting.
    if (_url.isEmpty()) return false;
    const QString key = pictureKey(_url);
    return NetworkImageCache::instance().cached(key).isNull() && NetworkImageCache::instance().isLoading(key);
}

void RecipeCard::placeRing() {
    // List tiles never show a ring; their fill stands alone during a load.
    const bool show = _look != Look::listTile && pictureLoading();
    // Made the first time it is needed, then kept and only shown or hidden.
    if (show && !_ring) _ring = new ProgressRing(20, 2, AppColorSlot::secondaryLabel, this);
    if (!_ring) return;
    _ring->setVisible(show);
    if (show) {
        const QRect picture = pictureRect();
        _ring->move(picture.center().x() - _ring->width() / 2, picture.center().y() - _ring->height() / 2);
    }
}

void RecipeCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The picture's centre moves with the size, so the ring has to follow.
    placeRing();
}

QPixmap RecipeCard::framedPicture(const QString &key, const QImage &image, QSize box, qreal radius) const {
    const qreal ratio = devicePixelRatioF();
    // The name has to hold everything the drawing depends on: picture, size, corner radius and
    // pixel ratio. Any new input to the drawing, a colour for instance, must be added, or an older
    // drawing would be returned for it. image.cacheKey() tells apart different image contents
    // under the same key.
    const QString cacheKey = QStringLiteral("recipe-card:%1:%2:%3x%4:%5:%6")
                                 .arg(key)
                                 .arg(image.cacheKey())
                                 .arg(box.width())
                                 .arg(box.height())
                                 .arg(radius)
                                 .arg(ratio);
    return cachedDrawing(cacheKey, box, ratio, [&](QPainter &p) {
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The drawing has its own origin at 0, 0; paintPicture puts it in place when copying.
        const QRectF frame(QPointF(0, 0), QSizeF(box));
        QPainterPath clip;
        clip.addRoundedRect(frame, radius, radius);
        p.setClipPath(clip);
        // Scaled to cover the box and cropped to it, centred.
        const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(box), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(frame.center().x() - scaled.width() / 2, frame.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height()),
                    image);
    });
}

void RecipeCard::paintPicture(QPainter &p, const QRect &box, qreal radius, bool faded) {
    const AppColors c = AppTheme::colors();
    const QString key = _url.isEmpty() ? QString() : pictureKey(_url);
    // Requested on each paint; a null image leads to the placeholder below. `faded` affects only
    // the placeholder's fill, not a loaded picture.
    const QImage image = key.isEmpty() ? QImage() : NetworkImageCache::instance().request(key, QUrl(_url));
    if (!image.isNull()) {
        p.drawPixmap(box.topLeft(), framedPicture(key, image, box.size(), radius));
        return;
    }
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), radius, radius);
    p.setClipPath(clip);
    QColor fill = c.fill();
    if (faded) fill.setAlphaF(fill.alphaF() * 0.5);
    p.fillRect(box, fill);
    // While the picture is on its way the fill stands alone (a picture card adds its ring).
    if (!pictureLoading()) {
        QColor icon = c.secondaryLabel();
        icon.setAlphaF(icon.alphaF() * 0.5);
        const qreal side = 32;
        MaterialIcon::paint(p, QRectF(box.center().x() + 0.5 - side / 2, box.center().y() + 0.5 - side / 2, side, side),
                            _look == Look::choiceCard ? QStringLiteral("restaurant_menu") : QStringLiteral("restaurant"),
                            icon);
    }
    p.restore();
}

void RecipeCard::paintEvent(QPaintEvent *) {
    // Before the first setRecipe there is nothing to draw, and the painters below dereference
    // _recipe freely.
    if (!_recipe) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_look == Look::listTile) {
        paintListTile(p);
    } else {
        paintPictureCard(p);
    }
}

void RecipeCard::paintListTile(QPainter &p) {
    const AppColors c = AppTheme::colors();
    const QRect card = cardRect();
    // Drawn once per size and colours and then copied: the cards of a list share one size, and
    // stroking the rounded outline anew on every paint cost several times the rest of the card.
    p.drawPixmap(card.topLeft(), CardFrame::pixmap(card.size(), 10, hasFocus() ? c.primary() : c.separator(),
                                                   c.secondaryGroupedBackground(), devicePixelRatioF()));
    paintPicture(p, pictureRect(), 8, false);

    // The column beside the picture, centred in height.
    const int left = card.x() + kListPadding + kListPicture + 12;
    // A favourite gives up 28 px: its 20 px icon and a gap of 8. For a card at x = 1 and 360 wide,
    // the text runs from 105 to 320 with the mark and to 348 without it.
    const int right = card.right() - kListPadding - (_recipe->isFavorite() ? 28 : 0);
    const int width = right - left;
    const QFont titleFont = recipeCardFont(font(), 14, QFont::DemiBold);
    const QFont descriptionFont = recipeCardFont(font(), 13, QFont::Normal);
    const QFont factFont = recipeCardFont(font(), 12, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics descriptionMetrics(descriptionFont);
    const QFontMetrics factMetrics(factFont);
    // Two lines are shown at most, so cutting to 300 characters first keeps a very long title from
    // costing layout time.
    const QStringList title = recipeCardLines(_recipe->title().left(300), titleFont, width, 2);
    const QString description = _recipe->description().value_or(QString()).left(500).simplified();
    const int factHeight = std::max(factMetrics.height(), 14);
    // This sum must match the steps that advance y below: title lines, 2 px and the description if
    // there is one, 6 px, then the facts. If they differ, the column is no longer centred.
    int height = int(title.size()) * titleMetrics.height() + 6 + factHeight;
    if (!description.isEmpty()) height += 2 + descriptionMetrics.height();
    int y = card.y() + (card.height() - height) / 2;
    // Each call uses up a row: it returns the row at the current y, mirrored if needed, and moves
    // y past it. Call it exactly once per drawn line.
    const auto line = [&](int lineHeight) {
        const QRect logical(left, y, width, lineHeight);
        y += lineHeight;
        return QStyle::visualRect(layoutDirection(), card, logical);
    };
    p.setFont(titleFont);
    p.setPen(c.label());
    for (const QString &text : title) p.drawText(line(titleMetrics.height()), Qt::AlignLeading | Qt::AlignVCenter, text);
    if (!description.isEmpty()) {
        y += 2;
        p.setFont(descriptionFont);
        p.setPen(c.secondaryLabel());
        p.drawText(line(descriptionMetrics.height()), Qt::AlignLeading | Qt::AlignVCenter,
                   descriptionMetrics.elidedText(description, Qt::ElideRight, width));
    }
    y += 6;
    // The facts: a clock and the minutes when a cooking time is set, always people and servings.
    p.setFont(factFont);
    p.setPen(c.secondaryLabel());
    int x = left;
    const auto fact = [&](const QString &icon, const QString &text) {
        // 18 is the 14 px icon plus a 4 px gap. The text gets what is left up to `right`, never
        // below 0, and is elided to that; since the minutes come first, the servings are shortened
        // first.
        const int textWidth = std::min(factMetrics.horizontalAdvance(text) + 1, std::max(0, right - x - 18));
        // Trims the row to the icon's height: with factHeight 18 it takes 2 px off the top and
        // bottom, leaving 14. factHeight is at least 14, so the inset is never negative.
        MaterialIcon::paint(p, QRectF(QStyle::visualRect(layoutDirection(), card, QRect(x, y, 14, factHeight))
                                          .adjusted(0, (factHeight - 14) / 2, 0, -(factHeight - 14) / 2)),
                            icon, c.secondaryLabel());
        p.drawText(QStyle::visualRect(layoutDirection(), card, QRect(x + 18, y, textWidth, factHeight)),
                   Qt::AlignLeading | Qt::AlignVCenter, factMetrics.elidedText(text, Qt::ElideRight, textWidth));
        // A text 40 px wide takes 41, so the next fact starts 18 + 41 + 12 = 71 px further on.
        x += 18 + textWidth + 12;
    };
    if (const auto minutes = _recipe->cookingTimeMinutes()) {
        fact(QStringLiteral("schedule"), t().meal().form().cookingTimeMinutes(*minutes));
    }
    fact(QStringLiteral("people"), t().meal().form().servingsCount(_recipe->servings()));
    if (_recipe->isFavorite()) MaterialIcon::paint(p, QRectF(favoriteRect()), QStringLiteral("favorite"), c.red());
}

void RecipeCard::paintPictureCard(QPainter &p) {
    const AppColors c = AppTheme::colors();
    const bool choice = _look == Look::choiceCard;
    const QRect card = cardRect();
    if (card.isEmpty()) return;
    // A soft shadow a little below the card.
    CardShadow::paint(p, QRectF(card), kPictureCardRadius, QColor(0, 0, 0, choice ? 26 : 31), 4, QPointF(0, 2),
                      devicePixelRatioF());
    paintPicture(p, card, kPictureCardRadius, choice);

    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(card), kPictureCardRadius, kPictureCardRadius);
    p.setClipPath(clip);
    // The title (and in the library the cooking time) in white on a band that darkens downwards.
    const int pad = 8;
    const QFont titleFont = recipeCardFont(font(), choice ? 12 : 13, QFont::DemiBold);
    const QFont timeFont = recipeCardFont(font(), 11, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics timeMetrics(timeFont);
    const int width = card.width() - 2 * pad;
    const QStringList title = recipeCardLines(_recipe->title().left(300), titleFont, width, 2);
    // The choice card leaves out the cooking time even when the recipe has one.
    const std::optional<int> minutes = choice ? std::nullopt : _recipe->cookingTimeMinutes();
    int textHeight = int(title.size()) * titleMetrics.height();
    if (minutes) textHeight += 2 + std::max(timeMetrics.height(), 12);
    // The band is the text, 8 px of padding above and below, and 12 px more for the fade. Two 18
    // px title lines and a 14 px time line make 36 + 2 + 14 = 52, so the band is 80 px high and
    // the text starts 20 px below its top.
    const QRect band(card.x(), card.bottom() + 1 - textHeight - 2 * pad - 12, card.width(), textHeight + 2 * pad + 12);
    QLinearGradient shade(band.topLeft(), band.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 138)); // black at 54 %
    p.fillRect(band, shade);
    // Measured up from the card's bottom edge, so a shorter title sits lower rather than leaving a
    // gap beneath it.
    int y = card.bottom() + 1 - pad - textHeight;
    p.setFont(titleFont);
    for (const QString &text : title) {
        const QRect line = QStyle::visualRect(layoutDirection(), card, QRect(card.x() + pad, y, width, titleMetrics.height()));
        // A soft dark shadow keeps white text legible on a light picture.
        p.setPen(QColor(0, 0, 0, 110));
        p.drawText(line.translated(0, 1), Qt::AlignLeading | Qt::AlignVCenter, text);
        p.setPen(Qt::white);
        p.drawText(line, Qt::AlignLeading | Qt::AlignVCenter, text);
        y += titleMetrics.height();
    }
    if (minutes) {
        y += 2;
        // Same minimum of 12 as in textHeight above, the icon's height; the two must agree or the
        // line would leave its padding.
        const int lineHeight = std::max(timeMetrics.height(), 12);
        const QColor dimmed(255, 255, 255, 204);
        MaterialIcon::paint(p,
                            QRectF(QStyle::visualRect(layoutDirection(), card,
                                                      QRect(card.x() + pad, y + (lineHeight - 12) / 2, 12, 12))),
                            QStringLiteral("schedule"), dimmed);
        p.setFont(timeFont);
        p.setPen(dimmed);
        p.drawText(QStyle::visualRect(layoutDirection(), card, QRect(card.x() + pad + 16, y, width - 16, lineHeight)),
                   Qt::AlignLeading | Qt::AlignVCenter,
                   timeMetrics.elidedText(t().meal().form().cookingTimeMinutes(*minutes), Qt::ElideRight, width - 16));
    }
    if (const QRect badge = favoriteRect(); !badge.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 77)); // black at 30 %
        p.drawEllipse(QRectF(badge));
        const qreal heart = 12;
        MaterialIcon::paint(p, QRectF(badge.center().x() + 0.5 - heart / 2, badge.center().y() + 0.5 - heart / 2, heart, heart),
                            QStringLiteral("favorite"), Qt::white);
    }
    // Lifts the rounded clip so that it does not shave the edge of the focus outline.
    p.restore();
    if (hasFocus()) {
        p.setPen(QPen(c.primary(), 2));
        p.setBrush(Qt::NoBrush);
        // A 2 px stroke centred 1 px inside the card ends flush with its edge, and a radius of 11
        // keeps it parallel to the 12 px corner.
        p.drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), kPictureCardRadius - 1, kPictureCardRadius - 1);
    }
}

void RecipeCard::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing outside the card cancels the click. Without a recipe or a callback nothing
    // happens.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _recipe && _onOpen) {
        _onOpen(*_recipe);
    }
}

void RecipeCard::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && _recipe && _onOpen) {
        _onOpen(*_recipe);
        return;
    }
    // Keys that open the recipe return before this; the others go to the base class, which ignores
    // them so that the parent can handle them.
    QWidget::keyPressEvent(event);
}

} // namespace kivelo
