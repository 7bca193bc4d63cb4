/*
 * Draws mood pictures at any size, alone or in a round badge, and counts or cuts text by the
 * characters a user sees. paintBadge draws the circle and leaves the picture to paint, which takes
 * a ready pixmap from Qt's cache or renders one from a shared SVG renderer. Both text functions
 * walk the same grapheme boundaries, so a count and a cut agree.
 */
#include "ui/widget/mood/mood_icon.h"

#include "i18n/locale_settings.h"
#include "design_system/app_theme.h"
#include "model/core/mood/mood_scale.h"

#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>

#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside kivelo.
static void initMoodIcons() { Q_INIT_RESOURCE(mood_icons); }

namespace kivelo {

namespace {

// Each SVG is parsed on first use and its renderer is kept for later calls; the returned pointer
// stays owned by the map.
QSvgRenderer *renderer(int moodType) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    const QString path = moodSvgPath(moodType);
    auto it = renderers.find(path);
    if (it == renderers.end()) {
        initMoodIcons();
        it = renderers.insert(path, std::make_shared<QSvgRenderer>(QStringLiteral(":/") + path));
    }
    return it->get();
}

} // namespace

void MoodIcon::paint(QPainter &painter, const QRectF &rect, int moodType) {
    // A month of moods draws the same five pictures hundreds of times: each size is rendered from
    // the SVG once and kept.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The size is in device pixels: a 32 by 32 rect at ratio 2 gives a 64 by 64 image, which keeps
    // it sharp.
    const QSize pixels = (rect.size() * ratio).toSize();
    if (pixels.isEmpty()) return;
    const QString key = QStringLiteral("mood-icon:%1:%2x%3").arg(moodType).arg(pixels.width()).arg(pixels.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer(moodType)->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        p.end();
        pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(rect, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

void MoodIcon::paintBadge(QPainter &painter, const QRectF &box, int moodType, bool isLatest, int iconSize,
                          int latestIconSize) {
    const AppColors colors = AppTheme::colors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF circle = box;
    if (isLatest) {
        // For a box of 40 the ring's outer edge is 36 wide and its inner edge 33, which is the
        // circle filled below.
        circle = box.adjusted(2, 2, -2, -2);
        painter.setPen(QPen(colors.accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        circle = circle.adjusted(1.5, 1.5, -1.5, -1.5);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background());
    painter.drawEllipse(circle);
    const qreal size = isLatest ? latestIconSize : iconSize;
    paint(painter, QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size), moodType);
    painter.restore();
}

int visibleCharacterCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // At the end, and at once for an empty text, the finder returns -1.
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

QString truncatedToVisibleCharacters(const QString &text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text ends before the limit, so it is returned whole. A limit of 0 skips the loop and
        // gives an empty text.
        if (next <= 0) {
            return text;
        }
        position = next;
        ++count;
    }
    return text.left(position);
}

} // namespace kivelo
