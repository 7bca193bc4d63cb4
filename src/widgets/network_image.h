#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace kivelo {

class NetworkImageCache;

// A picture from the network, scaled to cover the widget (cropped, not distorted) and optionally
// clipped to a circle. While it loads, and when it cannot be loaded or decoded, a placeholder
// stands in its place.
class NetworkImage : public QWidget {
    Q_OBJECT

public:
    enum class State { empty, loading, loaded, failed };
    // Paints the stand-in for the loading and failed states into the widget's rectangle.
    using PlaceholderPainter = std::function<void(QPainter&, const QRect&, State)>;

    explicit NetworkImage(QWidget* parent = nullptr, NetworkImageCache* cache = nullptr);
    ~NetworkImage() override;

    // `key` names the picture for the caches (its image id or object key); `url` is where to get
    // it when no cache has it.
    void setSource(const QString& key, const QUrl& url);
    void clear();
    void setCircular(bool circular);
    // Rounds the top corners of the picture and of its placeholder (a picture at the top of a
    // rounded card, inside its border).
    void setTopCornerRadius(qreal radius);
    // The largest box (in logical pixels) this view shows its picture in. When set, the picture is
    // decoded only as large as that box needs at the screen's pixel ratio, and only that copy is
    // kept: a photo shown as a thumbnail then takes kilobytes, not megabytes. Empty (the default):
    // the picture at full size. Set it before setSource.
    void setDecodeBox(QSize box);
    // Whether the picture `key` is in the image cache as this view would show it.
    bool isInMemory(const QString& key) const;
    void setPlaceholderPainter(PlaceholderPainter painter);
    // Fills `rect` with `color` on the calling thread. Qt's raster engine splits a blended fill of
    // about a hundred rows or more across its global thread pool and waits for it: for the
    // translucent placeholder of a tile that comes into view, the hand-over (and under load the
    // wait for those threads) took many times what filling it here takes.
    static void fillHere(QPainter& painter, const QRect& rect, const QColor& color);

    State state() const { return _state; }
    QString key() const { return _key; }
    // The decoded picture once loaded, else a null image.
    const QImage& image() const { return _image; }

signals:
    void stateChanged(kivelo::NetworkImage::State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setState(State state);
    // Tells the cache this view no longer waits for the picture it is loading.
    void stopWaiting();
    void onReady(const QString& key, const QImage& image);
    void onScaledReady(const QString& key, int side, const QImage& image);
    QSize decodeCovers() const;
    void onFailed(const QString& key);
    void paintPlaceholder(QPainter& painter, const QRect& rect) const;
    // `image` scaled to cover `target` (pixels), the middle kept.
    static QPixmap coverPixmap(const QImage& image, QSize target);

    QPointer<NetworkImageCache> _cache;
    QString _key;
    QUrl _url;
    QSize _decodeBox;
    int _side = 0; // the step the picture was asked for at (0: full size)
    QImage _image;
    QPixmap _scaled; // _image scaled to the current size and device pixel ratio
    bool _circular = false;
    qreal _topRadius = 0;
    State _state = State::empty;
    PlaceholderPainter _placeholder;
};

}  // namespace kivelo
