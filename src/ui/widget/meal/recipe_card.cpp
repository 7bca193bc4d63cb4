#include "ui/widget/meal/recipe_card.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "widgets/card_frame.h"
#include "widgets/network_image_cache.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QUrl>

namespace kivelo {

RecipeCard::RecipeCard(std::function<void(const Recipe &)> onOpen, QWidget *parent)
    : QWidget(parent), _onOpen(std::move(onOpen)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageReady, this, [this](const QString &key) {
        if (!_url.isEmpty() && key == pictureKey(_url)) update();
    });
}

QString RecipeCard::pictureKey(const QString &url) {
    const QUrl u(url);
    return QStringLiteral("meal:") + u.host() + u.path();
}

QString RecipeCard::facts(const Recipe &recipe) {
    QStringList parts;
    if (recipe.cookingTimeMinutes()) parts.append(t().meal().form().cookingTimeMinutes(*recipe.cookingTimeMinutes()));
    parts.append(t().meal().form().servingsCount(recipe.servings()));
    return parts.join(QStringLiteral(" · "));
}

void RecipeCard::setRecipe(const Recipe &recipe, const QString &pictureUrl, bool grid) {
    _recipe = recipe;
    _url = pictureUrl;
    _grid = grid;
    setAccessibleName(recipe.title());
    update();
}

QPixmap RecipeCard::framedPicture(const QString &key, const QImage &image, QSize box, qreal radius) const {
    const qreal ratio = devicePixelRatioF();
    const QString cacheKey = QStringLiteral("recipe-card:%1:%2:%3x%4:%5:%6")
                                 .arg(key)
                                 .arg(image.cacheKey())
                                 .arg(box.width())
                                 .arg(box.height())
                                 .arg(radius)
                                 .arg(ratio);
    return cachedDrawing(cacheKey, box, ratio, [&](QPainter &p) {
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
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

void RecipeCard::paintEvent(QPaintEvent *) {
    if (!_recipe) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    const QRect r = rect().adjusted(1, 1, -1, -1);
    // Drawn once per size and colours and then copied: the cards of a list share one size, and
    // stroking the rounded outline anew on every paint cost several times the rest of the card.
    p.drawPixmap(1, 1, CardFrame::pixmap(size() - QSize(2, 2), 10, hasFocus() ? c.primary() : c.separator(),
                                         c.secondaryGroupedBackground(), devicePixelRatioF()));

    const QRect logicalPicture = _grid ? QRect(r.x(), r.y(), r.width(), r.width() * 3 / 4)
                                       : QRect(r.x() + 8, r.y() + 8, r.height() - 16, r.height() - 16);
    const QRect picture = QStyle::visualRect(layoutDirection(), r, logicalPicture);
    const qreal radius = _grid ? 10 : 8;
    const QString key = _url.isEmpty() ? QString() : pictureKey(_url);
    const QImage image = key.isEmpty() ? QImage() : NetworkImageCache::instance().request(key, QUrl(_url));
    if (!image.isNull()) {
        p.drawPixmap(picture.topLeft(), framedPicture(key, image, picture.size(), radius));
    } else {
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(picture), radius, radius);
        p.setClipPath(clip);
        p.fillRect(picture, c.fill());
        const int icon = std::min(picture.width(), picture.height()) / 2;
        MaterialIcon::paint(p, QRectF(picture.center().x() - icon / 2.0, picture.center().y() - icon / 2.0, icon, icon),
                            QStringLiteral("restaurant"), c.secondaryLabel());
        p.restore();
    }

    QFont title = font();
    title.setPixelSize(14);
    title.setWeight(QFont::DemiBold);
    QFont small = font();
    small.setPixelSize(12);
    QRect text = _grid ? QRect(r.x() + 8, logicalPicture.bottom() + 6, r.width() - 16, r.bottom() - logicalPicture.bottom() - 8)
                       : QRect(logicalPicture.right() + 12, r.y() + 10, r.right() - logicalPicture.right() - 36, r.height() - 20);
    text = QStyle::visualRect(layoutDirection(), r, text);
    p.setFont(title);
    p.setPen(c.label());
    const QFontMetrics fm(title);
    p.drawText(QRect(text.x(), text.y(), text.width(), fm.height()), Qt::AlignLeading | Qt::AlignVCenter,
               fm.elidedText(_recipe->title().left(300), Qt::ElideRight, text.width()));
    p.setFont(small);
    p.setPen(c.secondaryLabel());
    p.drawText(QRect(text.x(), text.y() + fm.height() + 4, text.width(), QFontMetrics(small).height()),
               Qt::AlignLeading | Qt::AlignVCenter,
               QFontMetrics(small).elidedText(facts(*_recipe), Qt::ElideRight, text.width()));
    if (_recipe->isFavorite()) {
        const QRect star = QStyle::visualRect(layoutDirection(), r,
                                              _grid ? QRect(r.right() - 26, r.y() + 6, 20, 20)
                                                    : QRect(r.right() - 28, r.center().y() - 10, 20, 20));
        MaterialIcon::paint(p, QRectF(star), QStringLiteral("favorite"), c.red());
    }
}

void RecipeCard::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _recipe && _onOpen) {
        _onOpen(*_recipe);
    }
}

void RecipeCard::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && _recipe && _onOpen) {
        _onOpen(*_recipe);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kivelo
