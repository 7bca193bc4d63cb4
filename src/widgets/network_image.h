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
    void onFailed(const QString& key);
    void paintPlaceholder(QPainter& painter, const QRect& rect) const;

    NetworkImageCache* _cache;
    QString _key;
    QUrl _url;
    QImage _image;
    QPixmap _scaled; // _image scaled to the current size and device pixel ratio
    bool _circular = false;
    State _state = State::empty;
    PlaceholderPainter _placeholder;
};

}  // namespace kivelo
