#include "widgets/card_frame.h"

#include <QPainter>
#include <QPixmapCache>

namespace kivelo {

QPixmap CardFrame::pixmap(QSize size, qreal radius, const QColor &border, const QColor &fill, qreal devicePixelRatio) {
    if (size.isEmpty()) return {};
    const QString key = QStringLiteral("card-frame:%1x%2:%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(border.rgba())
                            .arg(fill.rgba())
                            .arg(devicePixelRatio);
    QPixmap frame;
    if (QPixmapCache::find(key, &frame)) return frame;
    frame = QPixmap((QSizeF(size) * devicePixelRatio).toSize());
    frame.setDevicePixelRatio(devicePixelRatio);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.end();
    QPixmapCache::insert(key, frame);
    return frame;
}

void CardFrame::paint(QPainter &painter, QSize size, qreal radius, const QColor &border, const QColor &fill,
                      qreal devicePixelRatio) {
    const QPixmap frame = pixmap(size, radius, border, fill, devicePixelRatio);
    if (!frame.isNull()) painter.drawPixmap(0, 0, frame);
}

} // namespace kivelo
