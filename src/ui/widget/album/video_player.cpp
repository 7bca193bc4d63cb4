#include "ui/widget/album/video_player.h"

#include "platform/media_backend.h"

#include <QAudioOutput>
#include <QPointer>
#include <QMediaPlayer>
#include <QVideoSink>
#include <QVideoWidget>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The player is made only when the page loads (not with the page), and only after the backend
// choice: constructing a QMediaPlayer or a QVideoWidget on a machine without a usable backend takes
// the whole process down.
class MultimediaVideoPlayer : public VideoPlayer {
public:
    explicit MultimediaVideoPlayer(const QUrl &url) : _url(url) {}
    ~MultimediaVideoPlayer() override {
        // Stopping reports a last position: nobody may hear it from a player being destroyed (its
        // page is usually being destroyed too).
        blockSignals(true);
        if (_player) {
            disconnect(_player.get(), nullptr, this, nullptr);
            _player->stop();
        }
        delete _view.data();
    }

    void load() override {
        if (_player) return;
        _player = std::make_unique<QMediaPlayer>();
        if (!_player->isAvailable()) {
            fail(_player->errorString());
            return;
        }
        _audio = std::make_unique<QAudioOutput>();
        _player->setAudioOutput(_audio.get());
        if (_view) _player->setVideoOutput(_view.data());
        connect(_player.get(), &QMediaPlayer::positionChanged, this, &VideoPlayer::changed);
        connect(_player.get(), &QMediaPlayer::durationChanged, this, &VideoPlayer::changed);
        connect(_player.get(), &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::changed);
        connect(_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (_failed) return;
            if (status == QMediaPlayer::InvalidMedia) {
                fail(_player->errorString());
            } else if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) &&
                       !_announced && _player->error() == QMediaPlayer::NoError) {
                _announced = true;
                emit ready();
            }
        });
        // An error may come before or after the media loaded (a file cut short, a codec missing for
        // a later stream): either way the page shows it instead of a still picture.
        connect(_player.get(), &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) { fail(text); });
        _player->setSource(_url);
    }
    void play() override {
        if (_player && !_failed) _player->play();
    }
    void pause() override {
        if (_player && !_failed) _player->pause();
    }
    void seek(qint64 milliseconds) override {
        if (_player && !_failed) _player->setPosition(milliseconds);
    }
    QWidget *takeView(QWidget *parent) override {
        auto *view = new QVideoWidget(parent);
        view->setAspectRatioMode(Qt::KeepAspectRatio);
        if (_player) _player->setVideoOutput(view);
        connect(view->videoSink(), &QVideoSink::videoSizeChanged, this, &VideoPlayer::changed);
        _view = view;
        return view;
    }
    qint64 position() const override { return _player ? _player->position() : 0; }
    qint64 duration() const override { return _player ? _player->duration() : 0; }
    bool isPlaying() const override {
        return _player && !_failed && _player->playbackState() == QMediaPlayer::PlayingState;
    }
    double aspectRatio() const override {
        const QSize size = _view ? _view->videoSink()->videoSize() : QSize();
        return size.isValid() && size.height() > 0 ? double(size.width()) / size.height() : 1.0;
    }

private:
    void fail(const QString &text) {
        if (_failed) return;
        _failed = true;
        if (_player) _player->stop();
        emit failed(text.isEmpty() ? u"The video cannot be played"_s : text);
    }

    QUrl _url;
    // The audio output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> _audio;
    std::unique_ptr<QMediaPlayer> _player;
    QPointer<QVideoWidget> _view;
    bool _announced = false;
    bool _failed = false;
};

// Stands in for the real player when no media backend can start: it draws nothing and fails as
// soon as it is asked to load.
class UnavailableVideoPlayer : public VideoPlayer {
public:
    void load() override {
        QMetaObject::invokeMethod(
            this, [this] { emit failed(u"No video playback is installed on this computer"_s); },
            Qt::QueuedConnection);
    }
    void play() override {}
    void pause() override {}
    void seek(qint64) override {}
    QWidget *takeView(QWidget *parent) override { return new QWidget(parent); }
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    bool isPlaying() const override { return false; }
    double aspectRatio() const override { return 1.0; }
};

VideoPlayer::Factory &factory() {
    static VideoPlayer::Factory instance;
    return instance;
}

} // namespace

std::unique_ptr<VideoPlayer> VideoPlayer::create(const QUrl &url) {
    if (factory()) return factory()(url);
    if (!MediaBackend::available()) return std::make_unique<UnavailableVideoPlayer>();
    return std::make_unique<MultimediaVideoPlayer>(url);
}

void VideoPlayer::setFactory(Factory f) { factory() = std::move(f); }

} // namespace kivelo
