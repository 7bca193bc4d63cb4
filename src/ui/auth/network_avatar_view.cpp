/*
 * Shows a picture from a URL, scaled to cover a rounded square, over a fill with a letter or icon
 * as fallback. setUrl() drops the old picture and calls load(), which answers at once from the
 * shared cache or starts a download whose end fills the cache and repaints the view. The cache,
 * the network manager and the byte cap are function-level statics shared by the views and used
 * without locks, so this code belongs to the GUI thread.
 */
#include "ui/auth/network_avatar_view.h"

#include "design_system/material_icon.h"
#include "widgets/network_image_cache.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace kivelo {

namespace {

QHash<QString, QImage>& pictureCache() {
    static QHash<QString, QImage> cache;
    return cache;
}

// Drops query and fragment, so a.png?token=1 and a.png?token=2 share the entry a.png.
QString cacheKey(const QString& url) {
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

qint64& pictureByteCap() {
    static qint64 cap = NetworkImageCache::kDefaultMaxPictureBytes;
    return cap;
}

QNetworkAccessManager& network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager();
    return *manager;
}

}  // namespace

NetworkAvatarView::NetworkAvatarView(int size, qreal cornerRadius, QWidget* parent)
    : QWidget(parent), _radius(cornerRadius) {
    setFixedSize(size, size);
}

qint64 NetworkAvatarView::maxPictureBytes() { return pictureByteCap(); }

void NetworkAvatarView::setMaxPictureBytes(qint64 bytes) { pictureByteCap() = bytes; }

QString NetworkAvatarView::initialOf(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // A character outside the basic plane takes two QChars; cutting after the first would leave
    // half a surrogate pair.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

void NetworkAvatarView::setFill(const QColor& fill) {
    _fill = fill;
    update();
}

void NetworkAvatarView::setFallbackLetter(const QString& letter, const QColor& color, qreal pixelSize) {
    _letter = letter;
    _letterColor = color;
    _letterSize = pixelSize;
    update();
}

void NetworkAvatarView::setFallbackIcon(const QString& icon, int pixelSize, const QColor& color, bool hideOnFailure) {
    _icon = icon;
    _iconSize = pixelSize;
    _iconColor = color;
    _hideIconOnFailure = hideOnFailure;
    update();
}

void NetworkAvatarView::setUrl(const std::optional<QString>& url) {
    const QString next = url.value_or(QString());
    // An unchanged URL keeps its picture or its failure; it isn't fetched again.
    if (next == _url) {
        return;
    }
    _url = next;
    _image = QImage();
    _failed = false;
    if (!_url.isEmpty()) {
        load(_url);
    }
    update();
}

void NetworkAvatarView::load(const QString& url) {
    const QString key = cacheKey(url);
    if (const auto it = pictureCache().constFind(key); it != pictureCache().constEnd()) {
        _image = *it;
        return;
    }
    QNetworkReply* reply = network().get(QNetworkRequest(QUrl(url)));
    QPointer<NetworkAvatarView> self(this);
    // Cut off as soon as the announced length or the bytes so far pass the cap, never read whole.
    const qint64 cap = pictureByteCap();
    // total is -1 while the length is unknown, so then just the received bytes count. abort() ends
    // in finished with an error, which leads to the fallback.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap) reply->abort();
    });
    // The reply, not the view, is the context object, so a download that outlives its view still
    // reaches the cache and is freed.
    connect(reply, &QNetworkReply::finished, reply, [self, reply, url, key, cap] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= cap) {
            image.loadFromData(reply->readAll());
        }
        if (!image.isNull()) {
            pictureCache().insert(key, image);
        }
        // The view is gone or has been given another URL meanwhile, and a late picture must not
        // replace the newer one.
        if (self.isNull() || self->_url != url) {
            return;
        }
        self->_image = image;
        self->_failed = image.isNull();
        self->update();
    });
}

void NetworkAvatarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), _fill);
    if (!_image.isNull()) {
        const QSize scaled = _image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // The overhang is cut evenly on both sides: a 200 x 100 picture in a 40 px view scales to
        // 80 x 40 and starts at x = -20.
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                           scaled.height());
        painter.drawImage(target, _image);
        return;
    }
    if (!_letter.isEmpty()) {
        QFont font = this->font();
        font.setPixelSize(qMax(1, qRound(_letterSize)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(_letterColor);
        painter.drawText(rect(), Qt::AlignCenter, _letter);
    } else if (!_icon.isEmpty() && !(_failed && _hideIconOnFailure)) {
        const QRectF box((width() - _iconSize) / 2.0, (height() - _iconSize) / 2.0, _iconSize, _iconSize);
        MaterialIcon::paint(painter, box, _icon, _iconColor);
    }
}

}  // namespace kivelo
