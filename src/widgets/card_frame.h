#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace kivelo {

// A drawing kept in Qt's shared pixmap cache under `key`, which names everything the drawing
// depends on (size, colours, state, pixel ratio): `draw` paints it once on a transparent pixmap of
// `size` logical pixels at `devicePixelRatio`, later calls copy it.
QPixmap cachedDrawing(const QString &key, QSize size, qreal devicePixelRatio,
                      const std::function<void(QPainter &)> &draw);

// The rounded, outlined background of a list card, drawn once per size, colours and pixel ratio
// and then only copied. An antialiased outline as wide as a row is rasterised in many spans,
// which the raster engine hands to its thread pool and waits on: painted for every row on every
// scroll step, that wait was most of the step.
class CardFrame {
public:
    static QPixmap pixmap(QSize size, qreal radius, const QColor &border, const QColor &fill, qreal devicePixelRatio);
    // Draws the frame over `size` at the painter's origin.
    static void paint(QPainter &painter, QSize size, qreal radius, const QColor &border, const QColor &fill,
                      qreal devicePixelRatio);
};

// A soft shadow under a rounded card: a few widening, faint rounded rectangles that together look
// like a blur of `blur` pixels, moved by `offset`. Drawn once per size and look into a pixmap that
// reaches `margin()` beyond the card on every side; paint() places it around `card`.
class CardShadow {
public:
    static int margin(qreal blur, QPointF offset);
    // `opacity` scales the colour's own alpha (a shadow that comes and goes with a hover).
    static void paint(QPainter &painter, const QRectF &card, qreal radius, const QColor &color, qreal blur,
                      QPointF offset, qreal devicePixelRatio, qreal opacity = 1.0);
};

} // namespace kivelo
