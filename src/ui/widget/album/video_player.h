#pragma once

#include <QObject>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace kivelo {

// The video player the media preview drives: made for a network URL, it loads, plays, pauses and
// seeks, draws itself into a view of its own and reports its position, duration, playing state
// and picture size through changed(). The real one plays through Qt Multimedia; tests install a
// fake with setFactory() (headless machines cannot rely on a media backend).
class VideoPlayer : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<VideoPlayer>(const QUrl &url)>;

    ~VideoPlayer() override = default;

    // Starts loading; ready() or failed(text) follows.
    virtual void load() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 milliseconds) = 0;
    // The widget that shows the picture (owned by the caller once taken).
    virtual QWidget *takeView(QWidget *parent) = 0;

    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;
    // Width over height of the picture; 1 while the player knows none.
    virtual double aspectRatio() const = 0;

    // Makes a player of the installed factory (the Qt Multimedia one unless replaced).
    static std::unique_ptr<VideoPlayer> create(const QUrl &url);
    // Replaces the factory; an empty one restores the real player.
    static void setFactory(Factory factory);

signals:
    void ready();
    void failed(const QString &text);
    void changed();
};

} // namespace kivelo
