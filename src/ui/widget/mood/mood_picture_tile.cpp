/*
 * Draws a mood's picture as a square tile and opens the whole picture in a zoomable viewer. A tile
 * for a stored picture leaves loading and painting to a NetworkImage child; one for a local file
 * decodes it in the constructor and paints it itself. The viewer looks in the shared cache by
 * image id before it has an address signed. Signing runs in coroutines that can outlive their
 * widget, hence the guarded pointers.
 */
#include "ui/widget/mood/mood_picture_tile.h"

#include "i18n/locale_settings.h"
#include "data/image_data_source.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Signs the picture's path when the tile is built (signed URLs are never kept), then loads it
// under its image id, so the image cache hits whatever the URL's token.
QCoro::Task<void> loadSigned(QPointer<NetworkImage> target, AppImage image) {
    try {
        // The parameters are taken by value because the coroutine can go on after its caller has
        // returned, when references could dangle. The tile may be gone by then too, so the pointer
        // is tested after the wait.
        const QString url = co_await ImageDataSource().getSignedUrl(image.filePath());
        if (target) target->setSource(image.id(), QUrl(url));
    } catch (const std::exception &) {
        if (target) target->setSource(image.id(), QUrl());
    }
}

class ZoomView;
QCoro::Task<void> showSigned(QPointer<ZoomView> target, AppImage image);

// Serves as the placeholder of stored pictures and as the painting of a local file that cannot be
// read. The icon appears only for a failed picture; other states get the plain fill.
void paintBroken(QPainter &p, const QRect &rect, NetworkImage::State state) {
    const AppColors colors = AppTheme::colors();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), 8, 8);
    p.fillPath(clip, colors.tertiaryFill());
    if (state == NetworkImage::State::failed) {
        MaterialIcon::paint(p, QRectF(rect.center().x() - 16, rect.center().y() - 16, 32, 32), u"broken_image"_s,
                            colors.tertiaryLabel());
    }
}

// Pans with a drag and zooms with the wheel, between half and four times the fitted size.
class ZoomView : public QGraphicsView {
public:
    explicit ZoomView(QWidget *parent) : QGraphicsView(parent) {
        setScene(new QGraphicsScene(this));
        setDragMode(QGraphicsView::ScrollHandDrag);
        setFrameShape(QFrame::NoFrame);
        setBackgroundBrush(Qt::black);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    void show(const QImage &image) {
        // Deletes the previous item, so _item must be set anew before fit() uses it.
        scene()->clear();
        _item = scene()->addPixmap(QPixmap::fromImage(image));
        _item->setTransformationMode(Qt::SmoothTransformation);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QGraphicsView::resizeEvent(event);
        fit();
    }
    void wheelEvent(QWheelEvent *event) override {
        const double factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        // The zoom is clamped first and only the remaining ratio applied, as scale() multiplies
        // the present transform: a step up from 3.8 would give 4.37, becomes 4.0, and scales the
        // view by about 1.05. At a limit the ratio is 1.
        const double next = std::clamp(_zoom * factor, 0.5, 4.0);
        scale(next / _zoom, next / _zoom);
        _zoom = next;
    }

private:
    void fit() {
        if (!_item) return;
        resetTransform();
        fitInView(_item, Qt::KeepAspectRatio);
        // 1.0 stands for the fitted size, not the picture's own pixels; a resize therefore also
        // drops the user's zoom.
        _zoom = 1.0;
    }
    QGraphicsPixmapItem *_item = nullptr;
    double _zoom = 1.0;
};

QCoro::Task<void> showSigned(QPointer<ZoomView> target, AppImage image) {
    const QImage cached = NetworkImageCache::instance().cached(image.id());
    if (!cached.isNull()) {
        if (target) target->show(cached);
        co_return;
    }
    try {
        const QString url = co_await ImageDataSource().getSignedUrl(image.filePath());
        // A null image means the picture is not ready yet; the imageReady connection made in
        // showMoodPictureViewer() shows it when it arrives.
        const QImage ready = NetworkImageCache::instance().request(image.id(), QUrl(url));
        if (!ready.isNull() && target) target->show(ready);
    } catch (const std::exception &) {
    }
}

} // namespace

MoodPictureTile::MoodPictureTile(const AppImage &image, int size, QWidget *parent) : QWidget(parent) {
    _image = new NetworkImage(this);
    _image->setPlaceholderPainter(&paintBroken);
    _image->setGeometry(0, 0, size, size);
    _image->setDecodeBox(QSize(size, size));
    setUp(size);
    launch(loadSigned(_image, image), u"MoodPictureTile"_s);
}

MoodPictureTile::MoodPictureTile(const QString &localFile, int size, QWidget *parent) : QWidget(parent) {
    QImage picture(localFile);
    _localFailed = picture.isNull();
    if (!_localFailed) {
        // Scaled to cover the square, the longer side running over: a 400 x 200 picture at size 80
        // becomes 160 x 80, and paintEvent() draws it from x = -40, cutting 40 px off each side.
        _local = QPixmap::fromImage(
            picture.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    setUp(size);
}

void MoodPictureTile::setUp(int size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_Hover);
}

void MoodPictureTile::setOnRemove(std::function<void()> onRemove) {
    auto *remove = new QPushButton(this);
    remove->setObjectName(u"moodPictureRemove"_s);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(QIcon(MaterialIcon::pixmap(u"close"_s, 16, Qt::white, 2.0)));
    remove->setIconSize(QSize(16, 16));
    remove->setFixedSize(20, 20);
    remove->setStyleSheet(u"QPushButton { background: rgba(0,0,0,138); border: none; border-radius: 10px; }"_s);
    // The constructor has already fixed the tile's size, so width() can be relied on: at size 80
    // the 20 px button sits at x = 56, 4 px from the edge.
    remove->move(width() - 24, 4);
    remove->raise();
    connect(remove, &QPushButton::clicked, this, [onRemove] { onRemove(); });
}

void MoodPictureTile::setOnOpen(std::function<void()> onOpen) {
    _onOpen = std::move(onOpen);
    setCursor(Qt::PointingHandCursor);
}

void MoodPictureTile::paintEvent(QPaintEvent *) {
    if (_image) return; // the network picture paints itself
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    if (_localFailed) {
        paintBroken(p, rect(), NetworkImage::State::failed);
        return;
    }
    p.setClipPath(clip);
    p.drawPixmap(QPoint((width() - _local.width()) / 2, (height() - _local.height()) / 2), _local);
}

void MoodPictureTile::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && _onOpen) {
        _onOpen();
        // Returning without the base class keeps the press accepted, so it does not go on to the
        // parent.
        return;
    }
    QWidget::mousePressEvent(event);
}

void showMoodPictureViewer(const AppImage &image, QWidget *parent) {
    QWidget *window = parent ? parent->window() : nullptr;
    const int width = window ? std::max(320, window->width() - 2 * DialogFrame::kWindowMargin) : 800;
    auto *viewer = new DialogFrame(width, parent, 0);
    viewer->setObjectName(u"moodPictureViewer"_s);
    viewer->setCardMaximumHeight(window ? window->height() - 2 * DialogFrame::kWindowMargin : 600);
    auto *zoom = new ZoomView(viewer->card());
    zoom->setMinimumHeight(window ? window->height() - 2 * DialogFrame::kWindowMargin : 600);
    viewer->cardLayout()->setContentsMargins(0, 0, 0, 0);
    viewer->cardLayout()->addWidget(zoom);
    auto *close = DialogFrame::closeButton(viewer->card(), [viewer] { viewer->reject(); });
    close->raise();
    // The button floats over the picture outside the layout, so its place is worked out from the
    // dialog's width.
    close->move(width - close->sizeHint().width() - 8, 8);
    // The picture itself comes through the image cache by its id, like the thumbnails.
    QPointer<ZoomView> target = zoom;
    const QString key = image.id();
    // Connected before the request starts, so a picture that is ready early is not missed. The
    // signal reports other pictures too; the key picks out this one.
    QObject::connect(&NetworkImageCache::instance(), &NetworkImageCache::imageReady, viewer,
                     [target, key](const QString &ready, const QImage &picture) {
                         if (ready == key && target) target->show(picture);
                     });
    launch(showSigned(target, image), u"MoodPictureViewer"_s);
    viewer->open();
}

} // namespace kivelo
