/*
 * Shows a list of album rows full size, one live page at a time, with a counter, a download button
 * and previous/next controls laid over it. Choosing an index destroys the current page and builds
 * either a zoomable picture or a video page for the new row, while a still of the old one slides
 * away. Each page asks the shared data source for its own URL in a coroutine and checks on return
 * that it still exists. A picture then comes through the image cache, shared with the grid tiles;
 * a video goes to a player whose signals drive the page's controls. Geometry inside the pages and
 * around them is set by hand, so a resize has to run the placing code again.
 */
#include "ui/widget/album/media_preview_dialog.h"

#include "data/album_data_source.h"
#include "design_system/material_icon.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "model/core/album/album_media_row.h"
#include "reactive/reactive.h"
#include "ui/widget/album/album_download.h"
#include "ui/widget/album/album_tiles.h"
#include "ui/widget/album/video_player.h"
#include "ui/components/ui_kit.h"
#include "widgets/network_image_cache.h"
#include "widgets/progress_ring.h"
#include "widgets/transition_set.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageChangeMs = 300;
constexpr int kPlayFadeMs = 200;

// The button is 16 px larger than its icon, which leaves 8 px around it for the hover fill: a 24
// px icon gives a 40 px button. It takes no focus, so a click on it leaves the arrow keys with the
// dialog.
QPushButton *whiteIconButton(const QString &icon, int size, QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(MaterialIcon::pixmap(icon, size, Qt::white, parent->devicePixelRatioF())));
    button->setIconSize(QSize(size, size));
    button->setFixedSize(size + 16, size + 16);
    button->setStyleSheet(u"QPushButton { border: none; background: transparent; }"
                          "QPushButton:hover { background: rgba(255,255,255,40); border-radius: 8px; }"_s);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Plain text format keeps markup in a text, such as a player's error message, from being
// interpreted. The alpha runs from 0 to 255; 178 gives roughly 70 % white.
QLabel *whiteLabel(const QString &text, int pixelSize, QWidget *parent, int alpha = 255) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(u"color: rgba(255,255,255,%1); background: transparent;"_s.arg(alpha));
    return label;
}

// A picture that fits the page, zooms with the wheel around the pointer and pans by dragging.
class ZoomImageView : public QWidget {
public:
    // The cache's signals are connected before anything is requested, as a picture that isn't at
    // hand is delivered through them. A picture already cached is shown at once, without asking
    // the source for a URL.
    ZoomImageView(std::shared_ptr<AlbumDataSource> source, QString imageId, QWidget *parent)
        : QWidget(parent), _key(AlbumMediaTile::thumbnailKey(imageId)) {
        setObjectName(u"previewImage"_s);
        setCursor(Qt::OpenHandCursor);
        _ring = new ProgressRing(36, 3, Qt::white, this);
        NetworkImageCache &cache = NetworkImageCache::instance();
        // The cache is shared and reports other pictures here too, so the key decides whether a
        // signal concerns this view.
        connect(&cache, &NetworkImageCache::imageReady, this, [this](const QString &key, const QImage &image) {
            if (key == _key) show(image);
        });
        connect(&cache, &NetworkImageCache::imageFailed, this, [this](const QString &key) {
            if (key == _key) fail();
        });
        const QImage cached = cache.cached(_key);
        if (!cached.isNull()) {
            show(cached);
        } else if (imageId.isEmpty()) {
            // No stored image: the indicator stays, as there is nothing to load.
        } else {
            launch(load(this, std::move(source), std::move(imageId)), u"MediaPreviewDialog"_s);
        }
    }

    bool hasImage() const { return !_image.isNull(); }
    bool failed() const { return _failed; }
    double zoom() const { return _zoom; }

protected:
    // 36 is the ring's size given in the constructor; the two have to change together for it to
    // stay centred.
    void resizeEvent(QResizeEvent *) override { _ring->move((width() - 36) / 2, (height() - 36) / 2); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (_failed) {
            MaterialIcon::paint(p, QRectF(width() / 2.0 - 32, height() / 2.0 - 32, 64, 64), u"broken_image"_s,
                                Qt::white);
            return;
        }
        if (_image.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target(), _image);
    }
    void wheelEvent(QWheelEvent *event) override {
        if (_image.isNull()) return;
        // The power makes steps multiply: one wheel notch (120) zooms by about 1.2 and a notch
        // back by its exact inverse, so up and down again returns to the same zoom unless a limit
        // was met.
        const double factor = std::pow(1.0015, event->angleDelta().y());
        const double next = std::clamp(_zoom * factor, 0.5, 8.0);
        // Keep the point under the pointer where it is.
        const QPointF at = event->position() - QPointF(width() / 2.0, height() / 2.0) - _pan;
        // "at" is the pointer's offset from the picture's centre. Going from zoom 1 to 1.2, a
        // point 100 px right of the centre would move to 120, so the pan takes back 20. The ratio
        // uses the clamped zoom: at a limit it is 1 and the picture doesn't drift.
        _pan -= at * (next / _zoom - 1.0);
        _zoom = next;
        update();
    }
    void mousePressEvent(QMouseEvent *event) override { _drag = event->position(); }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        // Adds the distance since the last event, not since the press, which is why the drag point
        // is moved along right after.
        _pan += event->position() - _drag;
        _drag = event->position();
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent *) override {
        _zoom = 1.0;
        _pan = {};
        update();
    }

private:
    // The view may be deleted during the wait, when the user pages on, so the guard is taken
    // before it and checked before the view is touched. The coroutine holds its own share of the
    // source, which therefore outlives the view if need be.
    static QCoro::Task<void> load(ZoomImageView *view, std::shared_ptr<AlbumDataSource> source, QString imageId) {
        QPointer<ZoomImageView> guard(view);
        QString url;
        try {
            url = co_await source->getAlbumThumbnailUrl(imageId);
        } catch (const std::exception &) {
        }
        if (!guard) co_return;
        // An exception above leaves the URL empty, so a failed request and an empty answer both
        // end here.
        if (url.isEmpty()) {
            view->fail();
            co_return;
        }
        // A null result isn't an error: the picture or its failure then arrives through the
        // signals connected in the constructor.
        const QImage image = NetworkImageCache::instance().request(view->_key, QUrl(url));
        if (!image.isNull()) view->show(image);
    }
    void show(const QImage &image) {
        _image = image;
        _ring->hide();
        update();
    }
    void fail() {
        _failed = true;
        _ring->hide();
        update();
    }
    // Zoom 1 means fitted to the page, not the picture's own pixels. A 2000x1000 picture on an
    // 800x600 page fits as 800x400; at zoom 2 without pan it is 1600x800 with its top left at
    // (-400, -100).
    QRectF target() const {
        const QSizeF fitted = QSizeF(_image.size()).scaled(size(), Qt::KeepAspectRatio) * _zoom;
        const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + _pan;
        return QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }

    QString _key;
    QImage _image;
    ProgressRing *_ring;
    bool _failed = false;
    double _zoom = 1.0;
    // Offset of the picture's centre from the page's centre, in widget pixels whatever the zoom.
    QPointF _pan;
    QPointF _drag;
};

} // namespace

// --- video page -----------------------------------------------------------------------------------

VideoPage::VideoPage(std::shared_ptr<AlbumDataSource> source, QString imageId, QWidget *parent) : QWidget(parent) {
    setObjectName(u"previewVideo"_s);
    _play = new QPushButton(this);
    _play->setObjectName(u"videoPlayButton"_s);
    _play->setFlat(true);
    _play->setFixedSize(80, 80);
    _play->setCursor(Qt::PointingHandCursor);
    _play->setFocusPolicy(Qt::NoFocus);
    _play->setIconSize(QSize(48, 48));
    _play->setStyleSheet(u"QPushButton { border: none; border-radius: 40px; background: rgba(0,0,0,115); }"_s);
    // The controls stay hidden until the player reports that it is ready.
    _play->hide();
    // Out of sight while the video plays, there while it is paused; it fades between the two.
    _playOpacity = new QGraphicsOpacityEffect(_play);
    _playOpacity->setOpacity(1.0);
    _play->setGraphicsEffect(_playOpacity);
    _playFade = new QPropertyAnimation(_playOpacity, "opacity", this);
    _playFade->setDuration(kPlayFadeMs);
    _seek = new QSlider(Qt::Horizontal, this);
    _seek->setObjectName(u"videoSeekBar"_s);
    _seek->setFocusPolicy(Qt::NoFocus);
    _seek->setStyleSheet(u"QSlider::groove:horizontal { height: 2px; background: rgba(255,255,255,61); }"
                         "QSlider::sub-page:horizontal { background: white; height: 2px; }"
                         "QSlider::handle:horizontal { background: white; width: 12px; height: 12px; margin: -5px 0; "
                         "border-radius: 6px; }"_s);
    _seek->hide();
    _position = whiteLabel(QString(), 11, this);
    _duration = whiteLabel(QString(), 11, this);
    _position->hide();
    _duration->hide();
    _errorTitle = whiteLabel(QString(), 14, this);
    _errorTitle->setAlignment(Qt::AlignCenter);
    _errorTitle->hide();
    _errorDetail = whiteLabel(QString(), 11, this, 178);
    _errorDetail->setAlignment(Qt::AlignCenter);
    _errorDetail->setWordWrap(true);
    _errorDetail->hide();
    auto *ring = new ProgressRing(36, 3, Qt::white, this);
    // No member holds the ring: the start, failure and placing code find it by this name.
    ring->setObjectName(u"videoLoading"_s);

    // While the video plays the button is transparent, not hidden, so it still takes a click in
    // the middle of the picture, and that click pauses.
    connect(_play, &QPushButton::clicked, this, [this] {
        if (!_player) return;
        if (_player->isPlaying()) {
            _player->pause();
        } else {
            _player->play();
        }
        sync();
    });
    // During a drag the slider moves alone; the player seeks once, on release, rather than at
    // every value passed over.
    connect(_seek, &QSlider::sliderPressed, this, [this] { _seeking = true; });
    connect(_seek, &QSlider::sliderReleased, this, [this] {
        _seeking = false;
        if (_player) _player->seek(_seek->value());
    });
    // Serves changes made without dragging the handle, such as a click on the groove. A value
    // equal to the player's position needs no seek.
    connect(_seek, &QSlider::valueChanged, this, [this](int value) {
        if (_seeking || !_player || value == int(_player->position())) return;
        if (_seek->isSliderDown()) return;
        _player->seek(value);
    });

    if (imageId.isEmpty()) return; // nothing to load: the indicator stays
    QPointer<VideoPage> guard(this);
    // The lambda captures nothing on purpose: the coroutine outlives the lambda object, and
    // captures would die with it, whereas parameters are kept in the coroutine's own frame.
    auto load = [](QPointer<VideoPage> page, std::shared_ptr<AlbumDataSource> src, QString id) -> QCoro::Task<void> {
        QString url;
        QString failure;
        try {
            url = co_await src->getAlbumImageUrl(id);
        } catch (const std::exception &e) {
            failure = Exception::textOf(e);
        }
        // The page may have been closed or left while the URL was fetched.
        if (!page) co_return;
        if (!failure.isEmpty()) {
            page->fail(failure);
        } else {
            page->start(url);
        }
    };
    launch(load(guard, std::move(source), std::move(imageId)), u"MediaPreviewDialog"_s);
}

VideoPage::~VideoPage() {
    // The player goes first, while this page is still whole, and tells it nothing on its way out.
    if (_player) _player->disconnect(this);
    _player.reset();
}

void VideoPage::start(const QString &url) {
    _player = VideoPlayer::create(QUrl(url));
    _view = _player->takeView(this);
    // The view joins the page after the controls and would otherwise lie on top of them.
    _view->lower();
    _view->show();
    connect(_player.get(), &VideoPlayer::changed, this, [this] { sync(); });
    connect(_player.get(), &VideoPlayer::failed, this, [this](const QString &text) { fail(text); });
    connect(_player.get(), &VideoPlayer::ready, this, [this] {
        _loading = false;
        findChild<ProgressRing *>(u"videoLoading"_s)->hide();
        _play->show();
        _seek->show();
        _position->show();
        _duration->show();
        _player->play();
        sync();
        place();
    });
    place();
    // Loading comes last, once the signals are connected, so that an early ready or failure isn't
    // missed.
    _player->load();
}

// Reached both before a player exists, when the URL can't be had, and later from the player's own
// signal; hence the checks on the view and the ring. A later sync may change the controls' values
// but doesn't show them again.
void VideoPage::fail(const QString &text) {
    _loading = false;
    _error = text;
    if (auto *ring = findChild<ProgressRing *>(u"videoLoading"_s)) ring->hide();
    if (_view) _view->hide();
    _play->hide();
    _seek->hide();
    _position->hide();
    _duration->hide();
    _errorTitle->setText(t().album().videoLoadFailed());
    _errorDetail->setText(text);
    _errorTitle->show();
    _errorDetail->setVisible(!text.isEmpty());
    place();
    update();
}

qreal VideoPage::playControlOpacity() const { return _playOpacity->opacity(); }

QString VideoPage::positionText() const { return _position->text() + u" / "_s + _duration->text(); }

// Brings the controls in line with the player. It runs at each change the player reports, so
// repeating it with nothing new must have no visible effect.
void VideoPage::sync() {
    if (!_player) return;
    const bool playing = _player->isPlaying();
    _play->setIcon(QIcon(MaterialIcon::pixmap(playing ? u"pause"_s : u"play_arrow"_s, 48, Qt::white,
                                              devicePixelRatioF())));
    const qreal shown = playing ? 0.0 : 1.0;
    const bool fading = _playFade->state() == QAbstractAnimation::Running;
    // During a fade the goal is compared, not the current opacity. Otherwise a progress report at
    // opacity 0.4 on the way to 0 would restart the 200 ms fade, and frequent reports would keep
    // it from ending.
    if (fading ? _playFade->endValue().toReal() != shown : _playOpacity->opacity() != shown) {
        _playFade->stop();
        // Starts from the present opacity, so a pause in the middle of a fade turns it round
        // without a jump.
        _playFade->setStartValue(_playOpacity->opacity());
        _playFade->setEndValue(shown);
        _playFade->start();
    }
    // The slider counts milliseconds. The range is set before the value, as a slider clamps its
    // value to the range; a negative duration counts as 0.
    _seek->setRange(0, int(std::max<qint64>(0, _player->duration())));
    // A handle held by the user isn't pulled away. The blocker keeps the player's own progress
    // from coming back as a seek through valueChanged.
    if (!_seek->isSliderDown()) {
        const QSignalBlocker block(_seek);
        _seek->setValue(int(_player->position()));
    }
    _position->setText(MediaPreviewDialog::formatDuration(_player->position()));
    _duration->setText(MediaPreviewDialog::formatDuration(_player->duration()));
    place();
}

void VideoPage::place() {
    const QRect area = rect();
    if (_view) {
        const double ratio = _player ? _player->aspectRatio() : 1.0;
        // Turns the ratio into a size that can be scaled into the page less 60 px for the
        // controls. At 16:9 the start is 1000x562; an 800x600 page leaves 800x540, so the video
        // gets 800x449. The lower bound of 0.01 prevents a division by zero.
        QSize box = QSize(1000, int(1000 / std::max(0.01, ratio))).scaled(area.size() - QSize(0, 60),
                                                                         Qt::KeepAspectRatio);
        _view->setGeometry(QRect(QPoint(area.center().x() - box.width() / 2, (area.height() - 60 - box.height()) / 2),
                                 box));
    }
    // Centred on the video's area above the controls, not on the whole page; 40 is half the
    // button.
    _play->move(area.center().x() - 40, (area.height() - 60) / 2 - 40);
    _seek->setGeometry(16, area.height() - 48, area.width() - 32, 20);
    _position->setGeometry(16, area.height() - 26, 120, 16);
    _duration->setGeometry(area.width() - 136, area.height() - 26, 120, 16);
    _duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto *ring = findChild<ProgressRing *>(u"videoLoading"_s)) ring->move(area.center() - QPoint(18, 18));
    // The 64 px error icon reaches 32 px below the centre, so the title starts 8 px under it, and
    // the detail 8 px under the title.
    _errorTitle->setGeometry(16, area.center().y() + 40, area.width() - 32, 20);
    _errorDetail->setGeometry(16, area.center().y() + 68, area.width() - 32, 40);
}

void VideoPage::resizeEvent(QResizeEvent *) { place(); }

void VideoPage::paintEvent(QPaintEvent *) {
    // While loading or playing there is nothing to paint here: the ring and the video view are
    // child widgets that draw themselves.
    if (_error.isEmpty() && (_loading || _player)) return;
    QPainter p(this);
    MaterialIcon::paint(p, QRectF(width() / 2.0 - 32, height() / 2.0 - 32, 64, 64), u"error_outline"_s, Qt::white);
}

// --- dialog ---------------------------------------------------------------------------------------

MediaPreviewDialog::MediaPreviewDialog(ProviderContainer &container, AlbumMediaRows images, int initialIndex,
                                       QWidget *parent)
    : DialogFrame(100000, parent, 0), _source(container.read(albumDataSourceProvider)), _images(std::move(images)) {
    setObjectName(u"mediaPreviewDialog"_s);
    cardLayout()->setContentsMargins(0, 0, 0, 0);
    _content = new QWidget(this);
    _content->setObjectName(u"previewContent"_s);
    // The pages paint no background of their own, so this black is what shows around a fitted
    // picture.
    _content->setAutoFillBackground(true);
    QPalette palette = _content->palette();
    palette.setColor(QPalette::Window, Qt::black);
    _content->setPalette(palette);
    cardLayout()->addWidget(_content);
    _pageHost = new QWidget(_content);
    _pageHost->setObjectName(u"previewPageHost"_s);
    // A page change slides the new page in over 300 ms, the old one out to the other side.
    _slide = new TransitionSet(kPageChangeMs, QEasingCurve::InOutCubic, [this] { placePages(); }, this);

    // The top bar on a gradient that fades into the picture.
    auto *bar = new QWidget(_content);
    bar->setObjectName(u"previewTopBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(u"#previewTopBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 rgba(0,0,0,138), stop:1 rgba(0,0,0,0)); }"_s);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    _counter = whiteLabel(QString(), 14, bar);
    _counter->setObjectName(u"previewCounter"_s);
    barLayout->addWidget(_counter);
    barLayout->addStretch();
    auto *download = whiteIconButton(u"file_download"_s, 24, bar);
    download->setObjectName(u"previewDownload"_s);
    TextBinding::bind(download, [download] { download->setToolTip(t().album().download()); });
    auto *close = whiteIconButton(u"close"_s, 24, bar);
    close->setObjectName(u"previewClose"_s);
    barLayout->addWidget(download);
    barLayout->addWidget(close);
    _previous = whiteIconButton(u"chevron_left"_s, 40, _content);
    _previous->setObjectName(u"previewPrevious"_s);
    _next = whiteIconButton(u"chevron_right"_s, 40, _content);
    _next->setObjectName(u"previewNext"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_previous, &QPushButton::clicked, this, [this] { showPage(_current - 1); });
    connect(_next, &QPushButton::clicked, this, [this] { showPage(_current + 1); });
    connect(download, &QPushButton::clicked, this, [this] {
        // With an empty list showPage refuses every index, so there may be no current row to
        // download.
        if (_current < 0 || _current >= _images.size()) return;
        launch(AlbumDownload::run(this, _source, _images.at(_current), u"media"_s),
               u"MediaPreviewDialog"_s);
    });
    setFocusPolicy(Qt::StrongFocus);
    // An index outside the list goes to the nearest end: 7 in a list of 5 opens the last, 4. For
    // an empty list the inner max keeps the upper bound at 0, as std::clamp needs it not to be
    // below the lower; showPage then does nothing.
    showPage(std::clamp(initialIndex, 0, std::max(0, int(_images.size()) - 1)));
    // The dialog itself holds the focus so that the arrow keys reach keyPressEvent.
    setFocus();
}

MediaPreviewDialog::~MediaPreviewDialog() = default;

QString MediaPreviewDialog::counterText() const { return _counter->text(); }
bool MediaPreviewDialog::hasPrevious() const { return _current > 0; }
bool MediaPreviewDialog::hasNext() const { return _current < _images.size() - 1; }

// An index out of range is ignored, so the buttons and keys can pass the current index plus or
// minus one without checking. The same index again rebuilds the page without a slide.
void MediaPreviewDialog::showPage(int index) {
    if (index < 0 || index >= _images.size()) return;
    const int from = _current;
    _current = index;
    // The page left behind slides out as a picture of itself: the page goes at once, so leaving
    // a video page disposes its player, which stops it.
    delete _outgoing.data();
    // No still is made for the first page, for an unchanged index, or while the dialog is hidden
    // or has no size; the new page then simply appears in place.
    if (_page && from != index && isVisible() && !_pageHost->size().isEmpty()) {
        auto *still = new QLabel(_pageHost);
        still->setObjectName(u"previewOutgoingPage"_s);
        still->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Has to be taken before the page is deleted below.
        still->setPixmap(_page->grab());
        still->setGeometry(_page->geometry());
        still->show();
        _outgoing = still;
        _forward = index > from;
    }
    delete _page.data();
    const QJsonObject row = _images.at(index);
    const QString imageId = AlbumMediaRow::imageId(row);
    if (AlbumMediaRow::isVideo(row)) {
        _page = new VideoPage(_source, imageId, _pageHost);
    } else {
        _page = new ZoomImageView(_source, imageId, _pageHost);
    }
    _page->show();
    // Drops the state of the last change, which may stand at its end value, so that setting the
    // target to false and then true runs the slide from the start.
    _slide->keepOnly({});
    if (_outgoing) {
        _slide->setTarget(u"page"_s, false);
        _slide->setTarget(u"page"_s, true);
    }
    placePages();
    updateChrome();
}

// The still lives exactly as long as the change, so its presence serves as the flag.
bool MediaPreviewDialog::isChangingPage() const { return _outgoing != nullptr; }

void MediaPreviewDialog::placePages() {
    const QRect area = _pageHost->rect();
    const double v = _slide->value(u"page"_s);
    // The slide's first step comes before its animation counts as running: only the end, where the
    // value reaches 1, ends the change.
    if (!_outgoing || v >= 1.0) {
        delete _outgoing.data();
        if (_page) _page->setGeometry(area);
        return;
    }
    // The next page comes in from the right, the previous from the left (the sides of their
    // chevrons and keys, in every language), the old one leaves by the other side.
    const int side = _forward ? 1 : -1;
    // Rounded once and used for both pages, so their edges meet without a gap. Going forward on an
    // 800 px page at 0.25, the shift is 200: the old page stands at -200 and the new one at 600.
    const int shift = int(std::lround(v * area.width()));
    _outgoing->setGeometry(area.translated(-side * shift, 0));
    if (_page) _page->setGeometry(area.translated(side * (area.width() - shift), 0));
}

void MediaPreviewDialog::updateChrome() {
    _counter->setText(u"%1 / %2"_s.arg(_current + 1).arg(_images.size()));
    _previous->setVisible(hasPrevious());
    _next->setVisible(hasNext());
    const QSize size = _content->size();
    // The host gets its size first, because placePages takes the page area from it.
    _pageHost->setGeometry(_content->rect());
    placePages();
    auto *bar = _content->findChild<QWidget *>(u"previewTopBar"_s);
    // 64 is the height of the 40 px buttons plus the layout's 12 px margins above and below.
    bar->setGeometry(0, 0, size.width(), 64);
    bar->raise();
    // Previous at the left edge, next at the right, also right to left.
    _previous->move(16, (size.height() - _previous->height()) / 2);
    _next->move(size.width() - 16 - _next->width(), (size.height() - _next->height()) / 2);
    _previous->raise();
    _next->raise();
}

void MediaPreviewDialog::resizeEvent(QResizeEvent *event) {
    DialogFrame::resizeEvent(event);
    if (!isWindow()) _content->setFixedHeight(std::max(100, height() - 2 * kWindowMargin));
    // Queued so that the layout has given the content its new size before the controls are placed
    // by it. With the dialog as context, the call is dropped if the dialog is gone by then.
    QMetaObject::invokeMethod(this, [this] { updateChrome(); }, Qt::QueuedConnection);
}

void MediaPreviewDialog::keyPressEvent(QKeyEvent *event) {
    // A held arrow key changes one page per press; each repeat would otherwise destroy a page and
    // build another, with a new load or player.
    if (event->isAutoRepeat() && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        event->accept();
        return;
    }
    // Left is the previous item and Right the next, whatever the language's direction.
    if (event->key() == Qt::Key_Left) {
        // At either end showPage does nothing, but the key still counts as handled and isn't
        // passed on.
        showPage(_current - 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        showPage(_current + 1);
        event->accept();
        return;
    }
    DialogFrame::keyPressEvent(event);
}

// Part seconds are cut off and negative times count as 0. Hours appear only from one hour on,
// without padding: 65999 gives "01:05" and 3725000 gives "1:02:05".
QString MediaPreviewDialog::formatDuration(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds =
        u"%1:%2"_s.arg((seconds / 60) % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? u"%1:"_s.arg(hours) + minutesSeconds : minutesSeconds;
}

} // namespace kivelo
