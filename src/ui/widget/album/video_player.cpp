#include "ui/widget/album/video_player.h"

#include <QAudioOutput>
#include <QPointer>
#include <QMediaPlayer>
#include <QVideoSink>
#include <QVideoWidget>

namespace kivelo {

namespace {

class MultimediaVideoPlayer : public VideoPlayer {
public:
    explicit MultimediaVideoPlayer(const QUrl &url) : _url(url) {
        _player.setAudioOutput(&_audio);
        connect(&_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::changed);
        connect(&_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::changed);
        connect(&_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::changed);
        connect(&_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) && !_announced) {
                _announced = true;
                emit ready();
            } else if (status == QMediaPlayer::InvalidMedia && !_announced) {
                _announced = true;
                emit failed(_player.errorString());
            }
        });
        connect(&_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
            if (_announced) return;
            _announced = true;
            emit failed(text);
        });
    }
    ~MultimediaVideoPlayer() override {
        // Stopping reports a last position: nobody may hear it from a player being destroyed (its
        // page is usually being destroyed too).
        blockSignals(true);
        disconnect(&_player, nullptr, this, nullptr);
        _player.stop();
        delete _view.data();
    }

    void load() override { _player.setSource(_url); }
    void play() override { _player.play(); }
    void pause() override { _player.pause(); }
    void seek(qint64 milliseconds) override { _player.setPosition(milliseconds); }
    QWidget *takeView(QWidget *parent) override {
        auto *view = new QVideoWidget(parent);
        view->setAspectRatioMode(Qt::KeepAspectRatio);
        _player.setVideoOutput(view);
        connect(view->videoSink(), &QVideoSink::videoSizeChanged, this, &VideoPlayer::changed);
        _view = view;
        return view;
    }
    qint64 position() const override { return _player.position(); }
    qint64 duration() const override { return _player.duration(); }
    bool isPlaying() const override { return _player.playbackState() == QMediaPlayer::PlayingState; }
    double aspectRatio() const override {
        const QSize size = _view ? _view->videoSink()->videoSize() : QSize();
        return size.isValid() && size.height() > 0 ? double(size.width()) / size.height() : 1.0;
    }

private:
    QUrl _url;
    QMediaPlayer _player;
    QAudioOutput _audio;
    QPointer<QVideoWidget> _view;
    bool _announced = false;
};

VideoPlayer::Factory &factory() {
    static VideoPlayer::Factory instance;
    return instance;
}

} // namespace

std::unique_ptr<VideoPlayer> VideoPlayer::create(const QUrl &url) {
    if (factory()) return factory()(url);
    return std::make_unique<MultimediaVideoPlayer>(url);
}

void VideoPlayer::setFactory(Factory f) { factory() = std::move(f); }

} // namespace kivelo
