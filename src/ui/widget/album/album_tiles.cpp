#include "ui/widget/album/album_tiles.h"

#include "data/album_data_source.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "model/core/album/album_media_row.h"
#include "reactive/reactive.h"
#include "repository/album_repository.h"
#include "ui/components/ui_kit.h"
#include "foundation/color_util.h"
#include "widgets/bounded_text.h"
#include "widgets/card_frame.h"
#include "widgets/network_image.h"
#include "widgets/transition_set.h"
#include "widgets/network_image_cache.h"
#include "widgets/progress_ring.h"

#include <QtMath>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

QColor scrim() { return QColor(0, 0, 0, 138); }

// The side a grid tile's picture is decoded for until the tile has its size (the grid's tiles are
// about 200 px): a thumbnail is kept only as large as its tile.
constexpr int kTileDecodeSide = 200;

// Text at the widget's leading edge: the side follows the layout (right in a right-to-left
// language), not the text's own direction, so a Latin title in an Arabic page lines up with the
// rest. A painter's own direction is left to the text (QPainter defaults to deciding by the text).
int leading(const QWidget *widget) {
    return int(QStyle::visualAlignment(widget->layoutDirection(), Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}

// Placeholder of the album pictures: an icon while loading or failed, in the tertiary colour.
// With `ringWhileLoading` the box stays plain while the picture loads: a ring spins over it then
// (see spinWhileLoading).
NetworkImage::PlaceholderPainter iconPlaceholder(QString loadingIcon, QString failedIcon, int size,
                                                 bool ringWhileLoading = false) {
    return [loadingIcon, failedIcon, size, ringWhileLoading](QPainter &p, const QRect &r, NetworkImage::State state) {
        const AppColors c = UiKit::colors();
        NetworkImage::fillHere(p, r, c.fill());
        if (ringWhileLoading && state == NetworkImage::State::loading) return;
        const QString icon = state == NetworkImage::State::failed ? failedIcon : loadingIcon;
        MaterialIcon::paint(p, QRectF(r.center().x() - size / 2.0, r.center().y() - size / 2.0, size, size), icon,
                            c.tertiaryLabel());
    };
}

// A small ring centred on `image` that spins while its picture loads, and only then.
class LoadingRing : public QObject {
public:
    LoadingRing(NetworkImage *image, int diameter)
        : QObject(image), _image(image), _ring(new ProgressRing(diameter, 2, AppColorSlot::secondaryLabel, image)) {
        _ring->setObjectName(u"albumPictureLoading"_s);
        _ring->setAttribute(Qt::WA_TransparentForMouseEvents);
        _ring->hide();
        image->installEventFilter(this);
        connect(image, &NetworkImage::stateChanged, this, [this] { sync(); });
        sync();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize) sync();
        return false;
    }

private:
    void sync() {
        _ring->move((_image->width() - _ring->width()) / 2, (_image->height() - _ring->height()) / 2);
        _ring->setVisible(_image->state() == NetworkImage::State::loading);
    }

    NetworkImage *_image;
    ProgressRing *_ring;
};

} // namespace

namespace {

class LeadingAlignment : public QObject {
public:
    explicit LeadingAlignment(QLabel *label) : QObject(label), _label(label) {
        label->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _label && event->type() == QEvent::LayoutDirectionChange) apply();
        return false;
    }

private:
    void apply() {
        _label->setAlignment(QStyle::visualAlignment(_label->layoutDirection(), Qt::AlignLeft) | Qt::AlignAbsolute |
                             (_label->alignment() & Qt::AlignVertical_Mask));
    }

    QLabel *_label;
};

} // namespace

void alignToLeadingEdge(QLabel *label) { new LeadingAlignment(label); }

QString albumUrlKey(const QString &url) {
    const QUrl parsed(url);
    return u"album-url:"_s + parsed.host() + parsed.path();
}

// The overlays sit in a child painted above the picture.
namespace {

class TileOverlay : public QWidget {
public:
    explicit TileOverlay(AlbumMediaTile *tile) : QWidget(tile), _tile(tile) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QJsonObject &row = _tile->row();
        if (AlbumMediaRow::isVideo(row)) {
            const QRect badge = QStyle::visualRect(layoutDirection(), rect(),
                                                   QRect(width() - 8 - 28, height() - 8 - 28, 28, 28));
            p.setPen(Qt::NoPen);
            p.setBrush(scrim());
            p.drawRoundedRect(badge, 4, 4);
            MaterialIcon::paint(p, QRectF(badge).adjusted(4, 4, -4, -4), u"play_arrow"_s, Qt::white);
        }
        if (AlbumMediaRow::isFromChildAlbum(row)) {
            QFont font = p.font();
            font.setPixelSize(11);
            p.setFont(font);
            const QFontMetrics metrics(font);
            const int maxWidth = std::max(0, width() - 16 - 12);
            const QString title = metrics.elidedText(BoundedText::clip(AlbumMediaRow::albumTitle(row)),
                                                     Qt::ElideRight, maxWidth);
            const QRect label = QStyle::visualRect(
                layoutDirection(), rect(),
                QRect(8, 8, metrics.horizontalAdvance(title) + 12, metrics.height() + 4));
            p.setPen(Qt::NoPen);
            p.setBrush(scrim());
            p.drawRoundedRect(label, 4, 4);
            p.setPen(Qt::white);
            p.drawText(label, Qt::AlignCenter, title);
        }
    }

private:
    AlbumMediaTile *_tile;
};

} // namespace

// --- media tile -----------------------------------------------------------------------------------

QString AlbumMediaTile::thumbnailKey(const QString &imageId) { return u"album-thumb:"_s + imageId; }

AlbumMediaTile::AlbumMediaTile(std::shared_ptr<AlbumDataSource> source, Actions actions, QWidget *parent)
    : QWidget(parent), _source(std::move(source)), _actions(std::move(actions)) {
    setObjectName(u"albumMediaTile"_s);
    setCursor(Qt::PointingHandCursor);
    _image = new NetworkImage(this);
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    _image->setDecodeBox(QSize(kTileDecodeSide, kTileDecodeSide)); // until the grid gives the tile its size
    _image->setPlaceholderPainter(iconPlaceholder(u"image"_s, u"broken_image"_s, 32));
    connect(_image, &NetworkImage::stateChanged, this, [this](NetworkImage::State state) {
        if (state == NetworkImage::State::failed && _withoutUrl) requestThumbnailUrl();
    });
    _border = new TransitionSet(150, QEasingCurve::InOutQuad, [this] { update(); }, this);
    _overlay = new TileOverlay(this);
    _download = new QPushButton(this);
    _download->setObjectName(u"tileDownload"_s);
    _download->setFixedSize(28, 28);
    _download->setIcon(QIcon(MaterialIcon::pixmap(u"file_download"_s, 16, Qt::white, devicePixelRatioF())));
    _download->setIconSize(QSize(16, 16));
    _download->setStyleSheet(u"QPushButton { border: none; border-radius: 4px; background: rgba(0,0,0,138); }"_s);
    _download->setFocusPolicy(Qt::NoFocus);
    _download->hide();
    TextBinding::bind(_download, [b = _download] { b->setToolTip(t().album().download()); });
    connect(_download, &QPushButton::clicked, this, [this] {
        if (_actions.download) _actions.download(_row);
    });
}

void AlbumMediaTile::setRow(const QJsonObject &row, bool selected) {
    const QString id = AlbumMediaRow::id(row);
    const bool other = id != _rowId;
    _row = row;
    _rowId = id;
    _selected = selected;
    // Found by the stored image it shows (the keyboard and screen readers know it as a photo or a video).
    setObjectName(u"albumMediaTile_"_s + AlbumMediaRow::imageId(row));
    setAccessibleName(AlbumMediaRow::isVideo(row) ? u"video"_s : u"photo"_s);
    // A tile given another row shows that row's border at once; its own changes take 150 ms.
    if (other) _border->keepOnly({});
    _border->setTarget(u"selected"_s, _selected);
    _border->setTarget(u"hovered"_s, _hovered);
    if (other) loadThumbnail();
    update();
    _overlay->update();
}

double AlbumMediaTile::selectedBorder() const { return _border->value(u"selected"_s); }

void AlbumMediaTile::loadThumbnail() {
    const QString imageId = AlbumMediaRow::imageId(_row);
    const bool video = AlbumMediaRow::isVideo(_row);
    _image->setPlaceholderPainter(video ? iconPlaceholder(u"movie"_s, u"movie"_s, 32)
                                        : iconPlaceholder(u"image"_s, u"broken_image"_s, 32));
    // A video without a made thumbnail has no picture to show: its "thumbnail" would be the whole
    // video file, downloaded only to fail decoding.
    const bool hasThumbnail = !AlbumMediaRow::image(_row).value(u"thumbnail_r2_object_key"_s).toString().isEmpty();
    if (imageId.isEmpty() || (video && !hasThumbnail)) {
        _image->clear();
        return;
    }
    const QString key = thumbnailKey(imageId);
    NetworkImageCache &cache = NetworkImageCache::instance();
    // A picture in memory or on disk needs no URL: revisiting a grid makes no request. Should the
    // file on disk prove unreadable, the URL is asked for after all (see the constructor).
    if (_image->isInMemory(key) || cache.isOnDisk(key)) {
        _withoutUrl = true;
        _image->setSource(key, QUrl());
        return;
    }
    requestThumbnailUrl();
}

void AlbumMediaTile::requestThumbnailUrl() {
    _withoutUrl = false;
    _image->clear();
    const QString imageId = AlbumMediaRow::imageId(_row);
    // The row carries its stored image: signing from it spares a read of the image's row for
    // every picture that comes into view.
    QJsonObject image = AlbumMediaRow::image(_row);
    auto load = [](QPointer<AlbumMediaTile> tile, std::shared_ptr<AlbumDataSource> source, QString rowId,
                   QString imageId, QJsonObject image) -> QCoro::Task<void> {
        QString url;
        try {
            url = co_await source->getThumbnailUrlOf(image);
        } catch (const std::exception &) {
        }
        // The tile may show another row by now: only its own row's picture goes in.
        if (!tile || tile->_rowId != rowId || url.isEmpty()) co_return;
        tile->_image->setSource(thumbnailKey(imageId), QUrl(url));
    };
    launch(load(QPointer<AlbumMediaTile>(this), _source, _rowId, imageId, std::move(image)), u"AlbumMediaTile"_s);
}

void AlbumMediaTile::resizeEvent(QResizeEvent *) {
    _image->setGeometry(rect().adjusted(2, 2, -2, -2));
    _image->setDecodeBox(_image->size());
    _overlay->setGeometry(rect());
    const QRect button = QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 36, 8, 28, 28));
    _download->move(button.topLeft());
}

void AlbumMediaTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = UiKit::colors();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The picture is a child widget; here the frame around it and the overlays above it are drawn
    // through a clip that rounds the corners.
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath inner;
    inner.addRoundedRect(box, 8, 8);
    p.fillPath(outside.subtracted(inner), palette().window());
    const auto mix = [](const QColor &a, const QColor &b, double t) {
        const auto channel = [t](float x, float y) { return x + (y - x) * float(t); };
        QColor out;
        out.setRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
                    channel(a.alphaF(), b.alphaF()));
        return out;
    };
    const QColor hover = c.tertiaryLabel();
    const QColor none(hover.red(), hover.green(), hover.blue(), 0);
    const QColor border = mix(mix(none, hover, _border->value(u"hovered"_s)), c.accent(), selectedBorder());
    // Most tiles are neither hovered nor selected: their border is not drawn at all.
    if (border.alpha() == 0) return;
    p.setPen(QPen(border, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
}

void AlbumMediaTile::enterEvent(QEnterEvent *) {
    _hovered = true;
    _border->setTarget(u"hovered"_s, true);
    _download->show();
    _download->raise();
    update();
}

void AlbumMediaTile::leaveEvent(QEvent *) {
    _hovered = false;
    _border->setTarget(u"hovered"_s, false);
    _download->hide();
    update();
}

void AlbumMediaTile::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _actions.open) {
        _actions.open(_row);
    }
}

void AlbumMediaTile::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    const AppColors c = UiKit::colors();
    QAction *download = menu.addAction(QIcon(MaterialIcon::pixmap(u"file_download"_s, 20, c.label())),
                                       t().album().download());
    QAction *remove = menu.addAction(QIcon(MaterialIcon::pixmap(u"delete"_s, 20, c.red())), t().common().delete_());
    QPointer<AlbumMediaTile> guard(this);
    const QJsonObject row = _row;
    QAction *chosen = menu.exec(event->globalPos());
    if (!guard) return;
    if (chosen == download && _actions.download) _actions.download(row);
    if (chosen == remove && _actions.remove) _actions.remove(row);
}

// --- child album card -----------------------------------------------------------------------------

ChildAlbumCard::ChildAlbumCard(std::shared_ptr<AlbumRepository> repository, std::function<void(const Album &)> onTap,
                               QWidget *parent)
    : QWidget(parent), _repository(std::move(repository)), _onTap(std::move(onTap)) {
    setObjectName(u"childAlbumCard"_s);
    setCursor(Qt::PointingHandCursor);
    _image = new NetworkImage(this);
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    _image->setDecodeBox(QSize(kTileDecodeSide, kTileDecodeSide));
    _image->setPlaceholderPainter(iconPlaceholder(u"folder"_s, u"folder"_s, 48, true));
    new LoadingRing(_image, 20);
    _hover = TransitionSet::forHover(
        [this] {
            placeImage();
            update();
        },
        this);
    _hover->setTarget(u"hovered"_s, false);
}

QRect ChildAlbumCard::boxRect() const {
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

int ChildAlbumCard::textHeight() const {
    const bool description = _album && _album->description() && !_album->description()->isEmpty();
    return 12 + 20 + (description ? 18 : 0) + 12;
}

void ChildAlbumCard::setAlbum(const Album &album) {
    const bool other = !_album || _album->id() != album.id();
    _album = album;
    if (other) {
        _image->clear();
        auto load = [](QPointer<ChildAlbumCard> card, std::shared_ptr<AlbumRepository> repository,
                       QString albumId) -> QCoro::Task<void> {
            std::optional<QString> url;
            try {
                url = co_await repository->getLatestImageUrl(albumId);
            } catch (const std::exception &) {
            }
            if (!card || !card->_album || card->_album->id() != albumId || !url) co_return;
            card->_image->setSource(albumUrlKey(*url), QUrl(*url));
        };
        launch(load(QPointer<ChildAlbumCard>(this), _repository, album.id()), u"ChildAlbumCard"_s);
    }
    resizeEvent(nullptr);
    update();
}

void ChildAlbumCard::resizeEvent(QResizeEvent *) {
    placeImage();
    _image->setDecodeBox(_image->size());
}

// The picture fills the box inside its border (wider while hovered), its top corners rounded like
// the box's, so it never covers the border.
void ChildAlbumCard::placeImage() {
    const QRect box = boxRect();
    const int border = qCeil(_hover ? _hover->between(u"hovered"_s, 1, 2) : 1);
    const QRect area(box.x() + border, box.y() + border, box.width() - 2 * border,
                     box.height() - textHeight() - border);
    if (_image->geometry() != area) _image->setGeometry(area);
    _image->setTopCornerRadius(12 - border);
}

void ChildAlbumCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = UiKit::colors();
    const QRect outer = boxRect();
    // Under the pointer the border turns into a wider accent line and a shadow comes up, both
    // over the hover's time.
    const double hovered = _hover->value(u"hovered"_s);
    CardShadow::paint(p, QRectF(outer), 12, QColor(0, 0, 0, 31), kShadowBlur, QPointF(0, 2), devicePixelRatioF(),
                      hovered);
    const double borderWidth = _hover->between(u"hovered"_s, 1, 2);
    const QRectF box = QRectF(outer).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    p.setPen(QPen(blendColors(c.border(), c.accent(), hovered), borderWidth));
    p.setBrush(c.background());
    p.drawRoundedRect(box, 12, 12);
    if (!_album) return;
    const QRect text(outer.x() + 12, outer.bottom() + 1 - textHeight() + 12, outer.width() - 24, textHeight() - 24);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(c.label());
    p.drawText(QRect(text.left(), text.top(), text.width(), 20), leading(this),
               QFontMetrics(font).elidedText(BoundedText::clip(_album->title()), Qt::ElideRight, text.width()));
    if (_album->description() && !_album->description()->isEmpty()) {
        font.setPixelSize(11);
        font.setWeight(QFont::Normal);
        p.setFont(font);
        p.setPen(c.secondaryLabel());
        p.drawText(QRect(text.left(), text.top() + 22, text.width(), 16), leading(this),
                   QFontMetrics(font).elidedText(BoundedText::clip(*_album->description()).simplified(),
                                                 Qt::ElideRight, text.width()));
    }
}

void ChildAlbumCard::enterEvent(QEnterEvent *) { _hover->setTarget(u"hovered"_s, true); }

void ChildAlbumCard::leaveEvent(QEvent *) { _hover->setTarget(u"hovered"_s, false); }

void ChildAlbumCard::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && _album && _onTap) _onTap(*_album);
}

// --- album list row -------------------------------------------------------------------------------

AlbumListRow::AlbumListRow(std::function<void(const Album &)> onTap, QWidget *parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(u"albumListRow"_s);
    setCursor(Qt::PointingHandCursor);
    _image = new NetworkImage(this);
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    _image->setDecodeBox(QSize(56, 56));
    _image->setPlaceholderPainter(iconPlaceholder(u"photo_library"_s, u"photo_library"_s, 28, true));
    new LoadingRing(_image, 18);
    _fill = TransitionSet::forHover([this] { update(); }, this);
    _fill->setTarget(u"hovered"_s, false);
    _fill->setTarget(u"selected"_s, false);
}

void AlbumListRow::setAlbum(const Album &album, const std::optional<QString> &thumbnailUrl, int imageCount,
                            bool selected) {
    _count = imageCount;
    // A row bound to another album starts in its own look; the same album's row changes over
    // the hover's time.
    if (!_album || _album->id() != album.id()) _fill->keepOnly({});
    _album = album;
    _selected = selected;
    _fill->setTarget(u"selected"_s, _selected);
    _fill->setTarget(u"hovered"_s, _hovered && !_selected);
    setObjectName(u"albumListRow_"_s + album.id());
    setAccessibleName(album.title());
    if (thumbnailUrl) {
        _image->setSource(albumUrlKey(*thumbnailUrl), QUrl(*thumbnailUrl));
    } else {
        _image->clear();
    }
    const QRect thumb = QStyle::visualRect(layoutDirection(), QRect(0, 0, width(), kHeight), QRect(16, 8, 56, 56));
    _image->setGeometry(thumb);
    update();
}

void AlbumListRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = UiKit::colors();
    // Transparent, the hover fill or the selection fill, each change over the hover's time.
    const QColor clear(c.quaternaryFill().red(), c.quaternaryFill().green(), c.quaternaryFill().blue(), 0);
    const QColor fill = blendColors(blendColors(clear, c.quaternaryFill(), _fill->value(u"hovered"_s)), c.secondaryFill(),
                                    _fill->value(u"selected"_s));
    if (fill.alpha() > 0) p.fillRect(rect(), fill);
    const QRect thumb = QStyle::visualRect(layoutDirection(), rect(), QRect(16, 8, 56, 56));
    if (_image->geometry() != thumb) _image->setGeometry(thumb);
    if (!_album) return;
    const bool favourite = _album->isFavorite();
    const QRect text = QStyle::visualRect(layoutDirection(), rect(),
                                          QRect(84, 12, width() - 84 - (favourite ? 44 : 16), 48));
    QFont font = p.font();
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(c.label());
    p.drawText(QRect(text.left(), text.top(), text.width(), 24), leading(this),
               QFontMetrics(font).elidedText(BoundedText::clip(_album->title()), Qt::ElideRight, text.width()));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(c.secondaryLabel());
    p.drawText(QRect(text.left(), text.top() + 26, text.width(), 18), leading(this),
               t().album().imageCount(_count));
    if (favourite) {
        const QRect star = QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 36, 26, 20, 20));
        MaterialIcon::paint(p, star, u"star"_s, c.yellow());
    }
    if (_dividerBelow) p.fillRect(QRect(16, height() - 1, width() - 32, 1), c.separator());
}

void AlbumListRow::setDividerBelow(bool divider) {
    if (_dividerBelow == divider) return;
    _dividerBelow = divider;
    update();
}

void AlbumListRow::enterEvent(QEnterEvent *) {
    _hovered = true;
    _fill->setTarget(u"hovered"_s, !_selected);
}

void AlbumListRow::leaveEvent(QEvent *) {
    _hovered = false;
    _fill->setTarget(u"hovered"_s, false);
}

void AlbumListRow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && _album && _onTap) _onTap(*_album);
}

} // namespace kivelo
