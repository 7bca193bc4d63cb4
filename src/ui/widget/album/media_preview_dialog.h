#pragma once

#include "widgets/dialog_frame.h"

#include "model/core/album/album_media_rows.h"

#include <QJsonArray>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QSlider;
class QStackedLayout;

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace kivelo {

class AlbumDataSource;
class TransitionSet;
class ProviderContainer;
class VideoPlayer;

// The album's photos and videos one at a time, large, on black: pictures can be zoomed (wheel)
// and panned (drag), videos play with a play/pause control and a seek bar. Left and Right page
// through the rows loaded when it was opened, Escape closes it; the shown item can be downloaded.
class MediaPreviewDialog : public DialogFrame {
    Q_OBJECT

public:
    MediaPreviewDialog(ProviderContainer &container, AlbumMediaRows images, int initialIndex, QWidget *parent);
    ~MediaPreviewDialog() override;

    int currentIndex() const { return _current; }
    QString counterText() const;
    bool hasPrevious() const;
    bool hasNext() const;
    void showPage(int index);
    // The page shown now (a picture or a video page widget).
    QWidget *currentPage() const { return _page; }
    // Whether a page change is still sliding, and its timing.
    bool isChangingPage() const;
    const TransitionSet *pageTransition() const { return _slide; }

    // "mm:ss", or "h:mm:ss" from one hour on.
    static QString formatDuration(qint64 milliseconds);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateChrome();
    void placePages();

    std::shared_ptr<AlbumDataSource> _source;
    AlbumMediaRows _images;
    int _current = 0;
    QWidget *_content;
    QWidget *_pageHost;
    QPointer<QWidget> _page;
    QPointer<QWidget> _outgoing;
    bool _forward = true;
    TransitionSet *_slide;
    QLabel *_counter;
    QPushButton *_previous;
    QPushButton *_next;
};

// The video page of the preview: loads the full-size file's URL, then plays it.
class VideoPage : public QWidget {
    Q_OBJECT

public:
    VideoPage(std::shared_ptr<AlbumDataSource> source, QString imageId, QWidget *parent);
    ~VideoPage() override;

    VideoPlayer *player() const { return _player.get(); }
    QPushButton *playButton() const { return _play; }
    // How much of the play/pause control shows: 0 while playing, 1 while paused, in between for
    // the 200 ms of the fade.
    qreal playControlOpacity() const;
    QSlider *seekBar() const { return _seek; }
    QString positionText() const;
    QString errorText() const { return _error; }
    bool isLoading() const { return _loading; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void start(const QString &url);
    void fail(const QString &text);
    void sync();
    void place();

    std::unique_ptr<VideoPlayer> _player;
    QWidget *_view = nullptr;
    QPushButton *_play;
    QGraphicsOpacityEffect *_playOpacity;
    QPropertyAnimation *_playFade;
    QSlider *_seek;
    QLabel *_position;
    QLabel *_duration;
    QLabel *_errorTitle;
    QLabel *_errorDetail;
    QString _error;
    bool _loading = true;
    bool _seeking = false;
};

} // namespace kivelo
