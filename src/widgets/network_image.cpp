#include "widgets/network_image.h"

#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "widgets/network_image_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kivelo {

NetworkImage::NetworkImage(QWidget* parent, NetworkImageCache* cache)
    : QWidget(parent), _cache(cache != nullptr ? cache : &NetworkImageCache::instance()) {
    connect(_cache, &NetworkImageCache::imageReady, this, &NetworkImage::onReady);
    connect(_cache, &NetworkImageCache::scaledImageReady, this, &NetworkImage::onScaledReady);
    connect(_cache, &NetworkImageCache::imageFailed, this, &NetworkImage::onFailed);
}

NetworkImage::~NetworkImage() { stopWaiting(); }

void NetworkImage::stopWaiting() {
    if (_state == State::loading && _cache) _cache->forget(_key, QSize(_side, _side));
}

void NetworkImage::setSource(const QString& key, const QUrl& url) {
    if (key == _key && _state != State::empty && _state != State::failed) {
        return;
    }
    stopWaiting();
    _key = key;
    _url = url;
    _image = QImage();
    _scaled = QPixmap();
    if (key.isEmpty()) {
        setState(State::failed);
        return;
    }
    _side = NetworkImageCache::decodeSide(decodeCovers());
    const QImage image = _cache->request(key, url, decodeCovers());
    if (!image.isNull()) {
        _image = image;
        setState(State::loaded);
    } else {
        setState(State::loading);
    }
}

void NetworkImage::clear() {
    stopWaiting();
    _key.clear();
    _url = QUrl();
    _image = QImage();
    _scaled = QPixmap();
    setState(State::empty);
}

void NetworkImage::setCircular(bool circular) {
    _circular = circular;
    update();
}

void NetworkImage::setTopCornerRadius(qreal radius) {
    if (qFuzzyCompare(radius + 1, _topRadius + 1)) return;
    _topRadius = radius;
    update();
}

void NetworkImage::setDecodeBox(QSize box) { _decodeBox = box; }

bool NetworkImage::isInMemory(const QString& key) const { return !_cache->cached(key, decodeCovers()).isNull(); }

QSize NetworkImage::decodeCovers() const {
    return _decodeBox.isEmpty() ? QSize() : (QSizeF(_decodeBox) * devicePixelRatioF()).toSize();
}

void NetworkImage::setPlaceholderPainter(PlaceholderPainter painter) {
    _placeholder = std::move(painter);
    update();
}

void NetworkImage::setState(State state) {
    const bool changed = state != _state;
    _state = state;
    update();
    if (changed) {
        emit stateChanged(state);
    }
}

void NetworkImage::onReady(const QString& key, const QImage& image) {
    if (key != _key || _side != 0 || _state != State::loading) {
        return;
    }
    _image = image;
    _scaled = QPixmap();
    setState(State::loaded);
}

void NetworkImage::onScaledReady(const QString& key, int side, const QImage& image) {
    // Also while an older copy is shown: the copy for a new pixel ratio replaces it.
    if (key != _key || side != _side || (_state != State::loading && _state != State::loaded)) {
        return;
    }
    _image = image;
    _scaled = QPixmap();
    setState(State::loaded);
}

void NetworkImage::onFailed(const QString& key) {
    if (key == _key && _state == State::loading) {
        setState(State::failed);
    }
}

QPixmap NetworkImage::coverPixmap(const QImage& image, QSize target) {
    // Cover: scale until both sides fill the target, then crop the middle.
    const qreal scale = std::max(qreal(target.width()) / image.width(), qreal(target.height()) / image.height());
    if (scale < 0.5) {
        // Much larger than shown: averaged down, as a filtered draw would skip most of its pixels.
        const QImage covered = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop((covered.width() - target.width()) / 2, (covered.height() - target.height()) / 2,
                         target.width(), target.height());
        return QPixmap::fromImage(covered.copy(crop));
    }
    // A picture decoded near the size it is shown at (a thumbnail's step is at most about 1.5 times
    // its box) is drawn once, filtered, straight into the target: a few times cheaper than averaging
    // it down first, and this runs on the window's thread for every picture that comes into view.
    QImage covered(target, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.hasAlphaChannel()) covered.fill(Qt::transparent);
    QPainter painter(&covered);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF source(target.width() / scale, target.height() / scale);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(target)), image,
                      QRectF(QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2), source));
    painter.end();
    return QPixmap::fromImage(std::move(covered));
}

void NetworkImage::fillHere(QPainter& painter, const QRect& rect, const QColor& color) {
    // Bands short enough that the engine never splits them.
    constexpr int kBand = 64;
    for (int top = rect.top(); top <= rect.bottom(); top += kBand) {
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(kBand, rect.bottom() + 1 - top)), color);
    }
}

void NetworkImage::paintPlaceholder(QPainter& painter, const QRect& rect) const {
    if (_placeholder) {
        _placeholder(painter, rect, _state);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::colors().color(AppColorSlot::secondaryBackground));
    if (_circular) {
        painter.drawEllipse(rect);
    } else {
        painter.drawRect(rect);
    }
}

void NetworkImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    if (_topRadius > 0) {
        // A rounded box taller by the radius, cut at the bottom: only the top corners round.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(area).adjusted(0, 0, 0, _topRadius), _topRadius, _topRadius);
        painter.setClipPath(rounded);
    }
    if (_state != State::loaded || _image.isNull() || area.isEmpty()) {
        paintPlaceholder(painter, area);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (_side != 0 && NetworkImageCache::decodeSide(decodeCovers()) != _side) {
        // Moved to a screen of another pixel ratio: the copy for it is asked for, this one shown
        // meanwhile.
        _side = NetworkImageCache::decodeSide(decodeCovers());
        const QImage image = _cache->request(_key, _url, decodeCovers());
        if (!image.isNull()) {
            _image = image;
            _scaled = QPixmap();
        }
    }
    const QSize target = area.size() * ratio;
    if (_scaled.isNull() || _scaled.size() != target) {
        _scaled = coverPixmap(_image, target);
        _scaled.setDevicePixelRatio(ratio);
    }
    if (_circular) {
        QPainterPath circle;
        circle.addEllipse(QRectF(area));
        painter.setClipPath(circle);
    }
    painter.drawPixmap(area.topLeft(), _scaled);
}

} // namespace kivelo
