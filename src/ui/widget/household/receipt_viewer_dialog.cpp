/*
 * Shows receipt pictures as a clickable tile and in a paged, zoomable dialog. Both ask the data
 * source for a signed address in a coroutine and then load the picture under its own id. In the
 * dialog the page widget turns gestures into a step of +1 or -1, and the dialog, which owns the
 * current index, loads the next picture into that same page widget. Answers can arrive after the
 * user has moved on, so the page compares the key of each one with the key it is showing now.
 */
#include "ui/widget/household/receipt_viewer_dialog.h"

#include "data/image_data_source.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "reactive/reactive.h"
#include "ui/auth/scheme_colors.h"
#include "ui/components/ui_kit.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Signs the picture's path and hands the address on; a failure or an empty address gives none.
QCoro::Task<void> signAndShow(std::shared_ptr<ImageDataSource> source, QString path, QPointer<QObject> owner,
                              std::function<void(std::optional<QUrl>)> done) {
    std::optional<QUrl> url;
    // The exception ends here, so done() also runs after a failure and the caller can leave its
    // loading state.
    try {
        const QString signedUrl = co_await source->getSignedUrl(path);
        if (!signedUrl.isEmpty()) url = QUrl(signedUrl);
    } catch (const std::exception &) {
    }
    // The owner can be destroyed while the address is awaited. The viewer page's callback holds a
    // plain `this`, so it must not run after that. The source and the path are value parameters
    // and live in the coroutine itself across the wait.
    if (!owner) co_return;
    done(url);
}

} // namespace

ReceiptThumbnail::ReceiptThumbnail(AppImage image, std::shared_ptr<ImageDataSource> images, QWidget *parent)
    : QWidget(parent), _picture(new NetworkImage(this)) {
    setFixedSize(100, 100);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    _picture->setGeometry(rect());
    // Mouse events pass through the picture to the tile, whose release handler emits clicked().
    _picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    _picture->setPlaceholderPainter([](QPainter &p, const QRect &r, NetworkImage::State state) {
        QPainterPath clip;
        clip.addRoundedRect(r, 8, 8);
        p.fillPath(clip, QColor(0xE0, 0xE0, 0xE0));
        if (state == NetworkImage::State::failed) {
            MaterialIcon::paint(p, QRectF(r.center().x() - 12, r.center().y() - 12, 24, 24), u"error_outline"_s,
                                QColor(0x75, 0x75, 0x75));
        }
    });
    // A small progress indicator on the grey box until the picture or its failure is there.
    auto *pending = new ProgressRing(20, 2, AppColorSlot::primary, this);
    pending->setObjectName(u"receiptThumbnailPending"_s);
    // The tile has a fixed size, so centring the ring once is enough.
    pending->move((width() - pending->width()) / 2, (height() - pending->height()) / 2);
    // The empty state counts as pending too: no source is set on the picture until its address has
    // been signed. The ring is the context object, so the connection ends with it.
    connect(_picture, &NetworkImage::stateChanged, pending, [pending](NetworkImage::State state) {
        pending->setVisible(state == NetworkImage::State::empty || state == NetworkImage::State::loading);
    });
    // The id serves as the key because a newly signed address can differ from the last one for the
    // same picture.
    const QString key = image.id();
    QPointer<NetworkImage> picture = _picture;
    launch(signAndShow(std::move(images), image.filePath(), QPointer<QObject>(this),
                       [picture, key](std::optional<QUrl> url) {
                           if (!picture) return;
                           if (url) {
                               picture->setSource(key, *url);
                           } else {
                               picture->setSource(key, QUrl()); // shows the failed placeholder
                           }
                       }),
           u"ReceiptThumbnail"_s);
}

void ReceiptThumbnail::mouseReleaseEvent(QMouseEvent *) { emit clicked(); }

// Return, Enter and Space act like a click, which makes the tile usable with the keyboard focus
// the constructor allows. Other keys go to the base class, so that a parent can still handle them.
void ReceiptThumbnail::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

// One picture fitted whole and centred, zoomed with the wheel and panned by dragging. Unzoomed, a
// sideways drag or a sideways swipe of the wheel turns one page (`turn` with +1 for the next one).
class ReceiptViewerDialog::Page : public QWidget {
public:
    Page(std::function<void(int)> turn, QWidget *parent)
        : QWidget(parent), _pending(new ProgressRing(36, 3, Qt::white, this)), _turn(std::move(turn)) {
        setMinimumSize(200, 200);
        setObjectName(u"receiptViewerPage"_s);
        _pending->setObjectName(u"receiptViewerPending"_s);
        // The cache is one shared instance, so signals for other pictures arrive here too and are
        // sorted out by key. With `this` as context the connections end with the page.
        connect(&NetworkImageCache::instance(), &NetworkImageCache::imageReady, this,
                [this](const QString &key, const QImage &image) {
                    if (key == _key) show(image);
                });
        connect(&NetworkImageCache::instance(), &NetworkImageCache::imageFailed, this, [this](const QString &key) {
            if (key == _key) fail();
        });
    }

    // Puts the page back into its loading state and asks for the address. The picture then comes
    // in one of two ways: straight from request() when the cache has it, or later through
    // imageReady. Calling this again before the first answer is fine, because changing _key makes
    // the older answer stale.
    void load(const AppImage &image, const std::shared_ptr<ImageDataSource> &source) {
        _key = image.id();
        _image = QImage();
        _failed = false;
        _zoom = 1.0;
        _pan = QPointF();
        _pending->show();
        update();
        const QString key = _key;
        launch(signAndShow(source, image.filePath(), QPointer<QObject>(this),
                           [this, key](std::optional<QUrl> url) {
                               // If the page went from picture A to B while A was being signed,
                               // A's answer arrives with key A against _key B and is dropped.
                               if (key != _key) return;
                               if (!url || !NetworkImageCache::isFetchable(*url)) return fail();
                               // A null image means the picture is not there yet. The ring stays,
                               // and the handlers connected in the constructor finish the loading.
                               const QImage ready = NetworkImageCache::instance().request(key, *url);
                               if (!ready.isNull()) show(ready);
                           }),
               u"ReceiptViewer"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (_image.isNull()) {
            if (_failed) {
                MaterialIcon::paint(p, QRectF(width() / 2.0 - 24, height() / 2.0 - 24, 48, 48), u"error_outline"_s,
                                    Qt::white);
            }
            return;
        }
        // The picture is fitted first and zoomed after. A 1000 x 2000 picture on a 600 x 400 page
        // becomes 200 x 400, and 240 x 480 at zoom 1.2. Centred without a pan, it then starts at x
        // = 180 and y = -40, cut off by the page's edges.
        QSizeF size = _image.size().scaled(this->size(), Qt::KeepAspectRatio);
        size *= _zoom;
        const QRectF target(QPointF(width() / 2.0 - size.width() / 2 + _pan.x(),
                                    height() / 2.0 - size.height() / 2 + _pan.y()),
                            size);
        p.drawImage(target, _image);
    }
    // The larger of the two deltas decides whether the wheel turns pages or zooms, so a slightly
    // slanted movement does not do both.
    void wheelEvent(QWheelEvent *event) override {
        const QPoint delta = event->angleDelta();
        if (std::abs(delta.x()) > std::abs(delta.y())) {
            // A sideways swipe: one page per notch's worth, towards where the content is pushed.
            _sideways += delta.x();
            // Small deltas add up until they reach 120, then the sum starts over: three of -50
            // make -150, turn one page forward, and the remaining -30 is dropped. A single large
            // delta also turns just one page.
            if (std::abs(_sideways) >= 120) {
                turnBy(_sideways < 0 ? 1 : -1);
                _sideways = 0;
            }
            return;
        }
        if (delta.y() == 0) return;
        // Each event is one zoom step, whatever the size of its delta. From 1.0 the ninth step up
        // would give 5.16 and is held at 5.0.
        _zoom = std::clamp(_zoom * (delta.y() > 0 ? 1.2 : 1 / 1.2), 1.0, 5.0);
        // At its lower bound clamp returns exactly 1.0, so the comparison holds there. The pan
        // must go, because a fitted picture cannot be dragged back to the centre.
        if (_zoom == 1.0) _pan = QPointF();
        update();
    }
    // The ring is in no layout, so it has to be centred again whenever the page changes size.
    void resizeEvent(QResizeEvent *) override {
        _pending->move((width() - _pending->width()) / 2, (height() - _pending->height()) / 2);
    }
    // Two points are kept: _drag follows the pointer while panning, _pressedAt stays put so that
    // the release can measure the whole movement.
    void mousePressEvent(QMouseEvent *event) override {
        _drag = event->position();
        _pressedAt = event->position();
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (_zoom > 1.0) {
            // Adds the distance since the last move event, so _drag must be advanced right after
            // or the same stretch would count again.
            _pan += event->position() - _drag;
            _drag = event->position();
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Dragging a zoomed picture pans it, so letting go must not turn the page as well.
        if (_zoom > 1.0) return;
        const QPointF moved = event->position() - _pressedAt;
        // The movement must be at least 48 long and more sideways than vertical: (-60, 20) goes
        // one page on, (-60, 80) does nothing.
        if (std::abs(moved.x()) >= 48 && std::abs(moved.x()) > std::abs(moved.y())) turnBy(moved.x() < 0 ? 1 : -1);
    }

private:
    // `step` in the reading direction: pushed to the left is the next page, or the previous one
    // right to left.
    void turnBy(int step) {
        if (_turn) _turn(layoutDirection() == Qt::RightToLeft ? -step : step);
    }

    // This name hides QWidget::show() inside the class, so a call to show() here needs an image.
    void show(const QImage &image) {
        _image = image;
        _pending->hide();
        update();
    }
    // The mark is painted while _image is null, which load() has seen to. A picture that still
    // arrives later takes precedence over _failed.
    void fail() {
        _failed = true;
        _pending->hide();
        update();
    }

    ProgressRing *_pending;
    std::function<void(int)> _turn;
    // Sideways wheel movement not yet spent on a page turn, kept between events.
    int _sideways = 0;
    QPointF _pressedAt;
    // Id of the picture the page stands at; answers carrying another key are ignored.
    QString _key;
    QImage _image;
    bool _failed = false;
    double _zoom = 1.0;
    // Offset of the picture from its centred position, in widget pixels; zero while unzoomed.
    QPointF _pan;
    QPointF _drag;
};

ReceiptViewerDialog::ReceiptViewerDialog(QList<AppImage> images, int index, std::shared_ptr<ImageDataSource> source,
                                         QWidget *parent)
    : DialogFrame(parent ? std::max(320, parent->width() - 2 * kWindowMargin) : 640, parent, 12),
      _images(std::move(images)), _source(std::move(source)) {
    if (parent) setCardMaximumHeight(parent->height() - 2 * kWindowMargin);
    // The pictures lie on black at 87 % whatever the theme.
    cardLayout()->setContentsMargins(0, 0, 0, 0);
    auto *stage = new QWidget(card());
    stage->setObjectName(u"receiptViewerStage"_s);
    stage->setAttribute(Qt::WA_StyledBackground);
    stage->setStyleSheet(u"#receiptViewerStage { background: rgba(0, 0, 0, 222); border-radius: 12px; }"_s);
    auto *stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout()->addWidget(stage, 1);

    auto *top = new QHBoxLayout();
    top->addStretch();
    auto *close = new QPushButton(stage);
    close->setObjectName(u"receiptViewerClose"_s);
    // Push buttons in a dialog are auto-default, so without this the Enter key could close the
    // viewer.
    close->setAutoDefault(false);
    close->setFixedSize(36, 36);
    close->setCursor(Qt::PointingHandCursor);
    const SchemeColors scheme = SchemeColors::current();
    close->setIcon(MaterialIcon::pixmap(u"close"_s, 20, scheme.onSurface));
    close->setStyleSheet(u"QPushButton { border: none; border-radius: 18px; background: %1; }"_s.arg(
        UiKit::hex(scheme.surface)));
    connect(close, &QPushButton::clicked, this, [this] { requestDismiss(); });
    top->addWidget(close);
    stageLayout->addLayout(top);

    // The page knows nothing of the list; it reports a step and showPage() decides whether there
    // is a picture to go to.
    _page = new Page([this](int step) { showPage(_index + step); }, stage);
    _page->setMinimumHeight(parent ? std::max(200, parent->height() - 2 * kWindowMargin - 140) : 400);
    stageLayout->addWidget(_page, 1);

    auto *counter = UiKit::label(QString(), 14, QFont::Normal, QColor(Qt::white), stage);
    counter->setObjectName(u"receiptViewerCounter"_s);
    counter->setAlignment(Qt::AlignCenter);
    counter->setStyleSheet(u"QLabel { background: rgba(0, 0, 0, 138); border-radius: 12px; padding: 4px 12px; }"_s);
    counter->setVisible(_images.size() > 1);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    bottom->addWidget(counter);
    bottom->addStretch();
    stageLayout->addLayout(bottom);
    _counter = counter;
    // Comes last because showPage() uses both _page and _counter. With three pictures an index of
    // 7 opens the last one, index 2.
    showPage(std::clamp(index, 0, int(_images.size()) - 1));
}

// The index counts from zero and the text from one: index 0 of three pictures reads "1 / 3".
QString ReceiptViewerDialog::counterText() const {
    return QStringLiteral("%1 / %2").arg(_index + 1).arg(_images.size());
}

// An index outside the list is ignored, so stepping past either end keeps the current picture,
// zoom included, and does not wrap round. Gestures and arrow keys rely on this and pass their
// target unchecked.
void ReceiptViewerDialog::showPage(int index) {
    if (_images.isEmpty() || index < 0 || index >= _images.size()) return;
    _index = index;
    _page->load(_images.at(index), _source);
    // The cast holds because the constructor stores a label in _counter.
    static_cast<QLabel *>(_counter)->setText(counterText());
}

// The arrow keys follow the reading direction: right to left, the left arrow goes to the next
// picture. They count as handled even at the ends of the list.
void ReceiptViewerDialog::keyPressEvent(QKeyEvent *event) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Left) return showPage(_index + (rtl ? 1 : -1));
    if (event->key() == Qt::Key_Right) return showPage(_index + (rtl ? -1 : 1));
    DialogFrame::keyPressEvent(event);
}

} // namespace kivelo
