/*
 * Holds one image and a state, and paints by that state. setUrl, setFile and clear each drop the
 * other source, so at most one of _url and _file is in use. A file is decoded on the spot; a URL
 * goes to the shared cache, which answers at once or later through the signals connected in the
 * constructor.
 */
#include "ui/widget/meal/meal_picture.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "ui/widget/meal/recipe_card.h"
#include "widgets/network_image_cache.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace kivelo {

namespace {
// Chosen files are shown no larger than this (a phone photo decodes to a few megabytes then).
constexpr int kLocalDecodeWidth = 1440;
} // namespace

MealPicture::MealPicture(QWidget *parent) : QWidget(parent) {
    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageReady, this,
            [this](const QString &key, const QImage &image) {
                // The cache is shared, so its signals also cover pictures of other widgets. Key
                // and state are tested on arrival, which drops a result for a picture replaced in
                // the meantime.
                if (_state == State::loading && key == _key) {
                    _image = image;
                    _state = State::loaded;
                    update();
                }
            });
    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageFailed, this, [this](const QString &key) {
        if (_state == State::loading && key == _key) {
            _state = State::failed;
            update();
        }
    });
}

void MealPicture::setUrl(const QString &url) {
    // The _file test matters for an empty URL: setFile leaves _url empty, so without it setUrl("")
    // would return here and keep showing the file.
    if (_file.isEmpty() && url == _url && _state != State::empty) return;
    _file.clear();
    _url = url;
    _key = url.isEmpty() ? QString() : RecipeCard::pictureKey(url);
    _image = QImage();
    if (url.isEmpty()) {
        // No URL counts as failed and shows the failure icon; clear() leaves the plain fill.
        _state = State::failed;
    } else {
        _image = NetworkImageCache::instance().request(_key, QUrl(url));
        _state = _image.isNull() ? State::loading : State::loaded;
    }
    update();
}

void MealPicture::setFile(const QString &path) {
    if (path == _file && _state != State::empty) return;
    _url.clear();
    _key.clear();
    _file = path;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // This is the size of the stored pixels, before rotation. A 4032 x 3024 photo is read at 1440
    // x 1080 (3024 * 1440 / 4032) and turned afterwards.
    const QSize size = reader.size();
    if (size.isValid() && size.width() > kLocalDecodeWidth) {
        reader.setScaledSize(QSize(kLocalDecodeWidth, size.height() * kLocalDecodeWidth / size.width()));
    }
    _image = reader.read();
    _state = _image.isNull() ? State::failed : State::loaded;
    update();
}

void MealPicture::clear() {
    _url.clear();
    _key.clear();
    _file.clear();
    _image = QImage();
    _state = State::empty;
    update();
}

void MealPicture::setCornerRadius(int radius) {
    _radius = radius;
    update();
}

void MealPicture::setFailureIcon(const QString &name, int size) {
    _failureIcon = name;
    _failureIconSize = size;
    update();
}

void MealPicture::setShowsSpinner(bool spinner) {
    _spinner = spinner;
    update();
}

void MealPicture::setFrameColor(const QColor &color) {
    _frame = color;
    update();
}

void MealPicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppColors c = AppTheme::colors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, _radius, _radius);
    p.save();
    p.setClipPath(clip);
    if (_state == State::loaded) {
        // A 400 x 300 image in a 100 x 100 box scales to 133 x 100 and starts at x = -16; the clip
        // cuts off both sides.
        const QSize scaled = _image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRect((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                          scaled.height()),
                    _image);
    } else {
        p.fillRect(rect(), c.secondaryGroupedBackground());
        QColor fill = c.fill();
        fill.setAlphaF(fill.alphaF() * 0.3);
        p.fillRect(rect(), fill);
        if (_state == State::failed) {
            QColor icon = c.secondaryLabel();
            icon.setAlphaF(0.5);
            const qreal s = std::min<qreal>(_failureIconSize, std::min(width(), height()) * 0.8);
            MaterialIcon::paint(p, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s), _failureIcon, icon);
        } else if (_state == State::loading && _spinner) {
            p.setPen(QPen(c.secondaryLabel(), 2, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree: from twelve o'clock clockwise to nine, leaving
            // a quarter open.
            p.drawArc(QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), 90 * 16, -270 * 16);
        }
    }
    paintOverlay(p);
    p.restore();
    if (_frame.isValid()) {
        p.setPen(QPen(_frame, 2));
        p.setBrush(Qt::NoBrush);
        // Drawn after the clip is lifted; the 1 px inset keeps the whole 2 px stroke inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), _radius, _radius);
    }
}

void MealPicture::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace kivelo
