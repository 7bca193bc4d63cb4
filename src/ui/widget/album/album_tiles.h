#pragma once

#include "model/core/album/album.h"

#include <QJsonObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace kivelo {

class AlbumDataSource;
class NetworkImage;
class TransitionSet;
class AlbumRepository;

// One square tile of the photos grid: the picture (its thumbnail through the shared image cache,
// keyed by the stored image's id, so a tile shown again needs no request), a play badge for a
// video, the child album's title for a child album's row, a download button while hovered, a
// selection border, and a menu on right-click.
class AlbumMediaTile : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QJsonObject &row)> open;
        std::function<void(const QJsonObject &row)> download;
        std::function<void(const QJsonObject &row)> remove;
    };

    AlbumMediaTile(std::shared_ptr<AlbumDataSource> source, Actions actions, QWidget *parent);

    void setRow(const QJsonObject &row, bool selected);
    const QJsonObject &row() const { return _row; }
    NetworkImage *image() const { return _image; }
    // How far the border is into the selected colour, 0 to 1.
    double selectedBorder() const;

    static QString thumbnailKey(const QString &imageId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void loadThumbnail();
    void requestThumbnailUrl();

    std::shared_ptr<AlbumDataSource> _source;
    Actions _actions;
    QJsonObject _row;
    QString _rowId;
    bool _selected = false;
    bool _hovered = false;
    bool _withoutUrl = false; // the picture was asked of the caches alone
    TransitionSet *_border;
    NetworkImage *_image;
    QWidget *_overlay;
    QPushButton *_download;
};

// A card of the child albums grid: the album's newest picture over its title and description.
class ChildAlbumCard : public QWidget {
    Q_OBJECT

public:
    ChildAlbumCard(std::shared_ptr<AlbumRepository> repository, std::function<void(const Album &)> onTap,
                   QWidget *parent);

    // The room the card keeps around its box for the shadow it casts while hovered.
    static constexpr qreal kShadowBlur = 8;
    static constexpr int kShadowMargin = 7;

    void setAlbum(const Album &album);
    const std::optional<Album> &album() const { return _album; }
    // The card's box inside the widget, and its border and shadow change under the pointer.
    QRect boxRect() const;
    const TransitionSet *hoverTransition() const { return _hover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeImage();
    int textHeight() const;

    std::shared_ptr<AlbumRepository> _repository;
    std::function<void(const Album &)> _onTap;
    std::optional<Album> _album;
    TransitionSet *_hover = nullptr;
    NetworkImage *_image;
};

// A row of the album list: thumbnail, title, image count and the favourite star.
class AlbumListRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 72;

    explicit AlbumListRow(std::function<void(const Album &)> onTap, QWidget *parent);

    void setAlbum(const Album &album, const std::optional<QString> &thumbnailUrl, int imageCount, bool selected);
    const std::optional<Album> &album() const { return _album; }
    // A line under the row that separates it from the next (every row but the last).
    void setDividerBelow(bool divider);
    bool hasDividerBelow() const { return _dividerBelow; }
    // The fill's change between transparent, hovered and selected.
    const TransitionSet *fillTransition() const { return _fill; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(const Album &)> _onTap;
    std::optional<Album> _album;
    int _count = 0;
    bool _selected = false;
    bool _hovered = false;
    bool _dividerBelow = false;
    TransitionSet *_fill;
    NetworkImage *_image;
};

// The cache key of a picture behind a signed URL: its path, which names the object (the query
// with its token changes at every signing).
QString albumUrlKey(const QString &url);

// Keeps a label's text at the leading edge of its layout (and so right in a right-to-left language)
// whatever the direction of the text itself: a QLabel otherwise places a Latin title on the left
// of an Arabic page. Follows later changes of the layout direction.
void alignToLeadingEdge(QLabel *label);

} // namespace kivelo
