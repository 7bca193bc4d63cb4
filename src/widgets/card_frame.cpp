/*
 * Draws card backgrounds and shadows through Qt's application-wide pixmap cache, so a repaint is
 * normally one pixmap copy. CardFrame and CardShadow build a key from their inputs, and
 * cachedDrawing() runs the drawing callback only when that key is not found. Whatever a callback
 * reads has to be in its key, or a stale picture comes back. A shadow's opacity stays out of the
 * key and is applied while copying.
 */
#include "widgets/card_frame.h"

#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace kivelo {

QPixmap cachedDrawing(const QString &key, QSize size, qreal devicePixelRatio,
                      const std::function<void(QPainter &)> &draw) {
    QPixmap drawing;
    if (QPixmapCache::find(key, &drawing)) return drawing;
    drawing = QPixmap((QSizeF(size) * devicePixelRatio).toSize());
    drawing.setDevicePixelRatio(devicePixelRatio);
    drawing.fill(Qt::transparent);
    QPainter p(&drawing);
    draw(p);
    // The painter must finish before the pixmap is shared: QPixmap makes a deep copy of a pixmap
    // that is still being painted on.
    p.end();
    QPixmapCache::insert(key, drawing);
    return drawing;
}

QPixmap CardFrame::pixmap(QSize size, qreal radius, const QColor &border, const QColor &fill, qreal devicePixelRatio) {
    if (size.isEmpty()) return {};
    const QString key = QStringLiteral("card-frame:%1x%2:%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(border.rgba())
                            .arg(fill.rgba())
                            .arg(devicePixelRatio);
    return cachedDrawing(key, size, devicePixelRatio, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The 1 px pen is centred on the path, so half a pixel of inset keeps the outline inside
        // the pixmap: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    });
}

void CardFrame::paint(QPainter &painter, QSize size, qreal radius, const QColor &border, const QColor &fill,
                      qreal devicePixelRatio) {
    const QPixmap frame = pixmap(size, radius, border, fill, devicePixelRatio);
    if (!frame.isNull()) painter.drawPixmap(0, 0, frame);
}

// One margin serves all four sides, so the larger offset component counts: blur 12 with offset (0,
// 4) gives 6 + 4 + 1 = 11.
int CardShadow::margin(qreal blur, QPointF offset) {
    // The outermost ring reaches half the blur beyond the card, moved by the offset.
    return int(std::ceil(blur / 2 + std::max(std::abs(offset.x()), std::abs(offset.y())))) + 1;
}

void CardShadow::paint(QPainter &painter, const QRectF &card, qreal radius, const QColor &color, qreal blur,
                       QPointF offset, qreal devicePixelRatio, qreal opacity) {
    if (card.isEmpty() || opacity <= 0 || color.alpha() == 0) return;
    const int m = margin(blur, offset);
    const QSize size = (card.size() + QSizeF(2 * m, 2 * m)).toSize();
    const QString key = QStringLiteral("card-shadow:%1x%2:%3:%4:%5:%6,%7:%8")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(color.rgba())
                            .arg(blur)
                            .arg(offset.x())
                            .arg(offset.y())
                            .arg(devicePixelRatio);
    const QPixmap shadow = cachedDrawing(key, size, devicePixelRatio, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Rings from the card's own outline out to the blur's reach: their alphas add up to the
        // colour's under the card and thin out towards the edge.
        const int steps = std::max(2, int(std::ceil(blur)));
        QColor ring = color;
        // Stacked layers multiply what they let through, hence the root: for alpha 0.75 and 2
        // steps each ring gets 0.5, and two of them let 0.25 through.
        ring.setAlphaF(1.0 - std::pow(1.0 - color.alphaF(), 1.0 / steps));
        p.setBrush(ring);
        const QRectF base(QPointF(m, m) + offset, card.size());
        for (int i = 0; i < steps; ++i) {
            // For blur 12 this runs from -5 to 6 in 12 steps; the last ring ends at half the blur,
            // the reach margin() allows for.
            const qreal grow = blur * (i + 1) / steps - blur / 2;
            const QRectF r = base.adjusted(-grow, -grow, grow, grow);
            const qreal rr = std::max<qreal>(0, radius + grow);
            p.drawRoundedRect(r, rr, rr);
        }
    });
    const qreal before = painter.opacity();
    // Fading here lets every opacity reuse the same cached pixmap.
    painter.setOpacity(before * std::min<qreal>(1.0, opacity));
    painter.drawPixmap(QPointF(card.x() - m, card.y() - m), shadow);
    painter.setOpacity(before);
}

} // namespace kivelo
