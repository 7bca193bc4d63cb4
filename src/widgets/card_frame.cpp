#include "widgets/card_frame.h"

#include <QPainter>
#include <QPixmapCache>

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
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    });
}

void CardFrame::paint(QPainter &painter, QSize size, qreal radius, const QColor &border, const QColor &fill,
                      qreal devicePixelRatio) {
    const QPixmap frame = pixmap(size, radius, border, fill, devicePixelRatio);
    if (!frame.isNull()) painter.drawPixmap(0, 0, frame);
}

} // namespace kivelo
