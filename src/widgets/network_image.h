#pragma once

#include <QImage>
#include <QPixmap>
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
    void onReady(const QString& key, const QImage& image);
    void onScaledReady(const QString& key, int side, const QImage& image);
    QSize decodeCovers() const;
    void onFailed(const QString& key);
    void paintPlaceholder(QPainter& painter, const QRect& rect) const;

    NetworkImageCache* _cache;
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
