/*
 * Shows one picture in a square tile, either a stored one through a signed URL or a local file
 * decoded on the spot. setImage() starts sign(), which hands the URL to the NetworkImage child,
 * while setLocalFile() fills _local for paintEvent() to draw. Both raise _generation first, so an
 * answer meant for an earlier picture is dropped. _shown decides which background or icon is
 * painted, and failures of signing and of loading both end in showFailed().
 */
#include "ui/widget/shopping/shopping_thumbnail.h"

#include "i18n/locale_settings.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "reactive/reactive.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"
#include "widgets/progress_ring.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace kivelo {

using namespace Qt::StringLiterals;

ShoppingThumbnail::ShoppingThumbnail(int size, Signer signer, QWidget *parent)
    : QWidget(parent), _size(size), _signer(std::move(signer)), _image(new NetworkImage(this)),
      _ring(new ProgressRing(16, 2, AppColorSlot::secondaryLabel, this)) {
    setFixedSize(size, size);
    // Clicks and wheel turns pass through to the widget beneath, so the tile does not swallow
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    _image->setGeometry(rect());
    _image->setDecodeBox(QSize(size, size));
    _image->hide();
    _ring->move((size - 16) / 2, (size - 16) / 2);
    _ring->hide();
    connect(_image, &NetworkImage::stateChanged, this, [this](NetworkImage::State state) {
        if (state == NetworkImage::State::failed) showFailed();
    });
}

// The key is built from the picture's id because the signed URL is fetched anew on each showing
// and cannot serve as a lasting key.
QString ShoppingThumbnail::cacheKey(const QString &imageId) { return u"shopping-image:"_s + imageId; }

ShoppingThumbnail::Shown ShoppingThumbnail::shown() const { return _shown; }

void ShoppingThumbnail::setImage(const ShoppingListItemImage &image) {
    // Raised even when there is no file to show, or a late URL for the previous picture would
    // replace the icon.
    ++_generation;
    _local = QPixmap();
    const auto &picture = image.appImage();
    if (!picture || picture->filePath().isEmpty()) {
        _image->clear();
        _image->hide();
        _ring->hide();
        _shown = Shown::noPicture;
        update();
        return;
    }
    // Each showing asks for a fresh signed URL, the ring standing in until it comes; the bytes of a
    // picture already fetched are then taken from the cache under its id.
    _pendingKey = cacheKey(image.imageId());
    _image->clear();
    _image->hide();
    _ring->show();
    _shown = Shown::signing;
    update();
    launch(sign(this, picture->filePath(), _generation), u"ShoppingThumbnail"_s);
}

void ShoppingThumbnail::setLocalFile(const QString &path) {
    ++_generation;
    _image->clear();
    _image->hide();
    _ring->hide();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid()) {
        // The file is scaled while decoding, to cover twice the tile: 4000 x 3000 for a tile of 48
        // becomes 128 x 96. The target is square, so it is still covered if the auto transform
        // turns the picture. Without a known size the file is read at full size.
        reader.setScaledSize(full.scaled(_size * 2, _size * 2, Qt::KeepAspectRatioByExpanding));
    }
    const QImage decoded = reader.read();
    _local = decoded.isNull() ? QPixmap() : QPixmap::fromImage(decoded);
    _shown = _local.isNull() ? Shown::failed : Shown::picture;
    update();
}

// Static with `self` passed in, since the tile may be destroyed while the URL is awaited.
// `filePath` is taken by value so that it lives as long as the coroutine.
QCoro::Task<void> ShoppingThumbnail::sign(ShoppingThumbnail *self, QString filePath, quint64 generation) {
    ObjectGuard guard(self);
    QString url;
    bool failed = false;
    try {
        QCoro::Task<QString> signing = self->_signer(filePath);
        url = co_await signing;
    } catch (const std::exception &) {
        failed = true;
    }
    // The guard comes first because a destroyed tile has no _generation to read. If setImage() ran
    // twice, the first answer carries the older number and stops here, leaving the ring to the
    // second.
    if (!guard || self->_generation != generation) co_return;
    self->_ring->hide();
    if (failed || url.isEmpty()) {
        self->showFailed();
        co_return;
    }
    // Set before setSource(), so a failure reported from within that call is not overwritten. The
    // state means a URL was obtained; the bytes may still fail to load.
    self->_shown = Shown::picture;
    self->_image->show();
    self->_image->setSource(self->_pendingKey, QUrl(url));
    self->update();
}

void ShoppingThumbnail::showFailed() {
    _image->hide();
    _ring->hide();
    _shown = Shown::failed;
    update();
}

void ShoppingThumbnail::resizeEvent(QResizeEvent *) { _image->setGeometry(rect()); }

void ShoppingThumbnail::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    p.setClipPath(clip);
    if (!_local.isNull()) {
        // Scaled to cover and centred, the overhang is cut by the clip: 128 x 96 becomes 64 x 48
        // in a tile of 48 and is drawn from x = -8.
        const QPixmap scaled = _local.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        return;
    }
    if (_shown == Shown::picture) return; // the network image paints over us
    p.fillRect(rect(), c.fill());
    const int icon = _size >= 64 ? 32 : 20;
    const QRectF iconRect((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon);
    if (_shown == Shown::noPicture) {
        MaterialIcon::paint(p, iconRect, u"image"_s, c.tertiaryLabel());
    } else if (_shown == Shown::failed) {
        MaterialIcon::paint(p, iconRect, u"broken_image"_s, c.tertiaryLabel());
    }
}

} // namespace kivelo
