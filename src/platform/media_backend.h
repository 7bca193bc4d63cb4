#pragma once

#include <QString>
#include <QStringList>

namespace kivelo {

// Which Qt Multimedia backend plays the album's videos. Qt picks GStreamer by default on Linux,
// and its GStreamer backend crashes inside QMediaPlayer's constructor when the GStreamer plugin
// packages are missing (a plain Debian install has none); a backend named in QT_MEDIA_BACKEND that
// is not installed aborts the process. Neither can be caught once the player is being made, so the
// choice is made before the first player: FFmpeg when its plugin is there (it ships with Qt's
// multimedia library and needs nothing else), otherwise another backend only when it can start.
class MediaBackend {
public:
    // The backend to use: `requested` (QT_MEDIA_BACKEND) when it is installed and can start,
    // else FFmpeg, else GStreamer when its elements are present, else none (an empty text).
    // `installed` names the backend plugins found ("ffmpeg", "gstreamer", ...).
    static QString choose(const QString &requested, const QStringList &installed, bool gstreamerComplete);

    // Makes the choice once for this process and hands it to Qt through QT_MEDIA_BACKEND; later
    // calls return the first answer. Must run before anything of Qt Multimedia is used.
    static QString select();
    // Whether select() found a backend that can play.
    static bool available() { return !select().isEmpty(); }

    // The backend plugins in the application's plugin folders, by backend name.
    static QStringList installedPlugins();
    // Whether GStreamer and the elements Qt's GStreamer backend builds its pipeline from are present.
    static bool gstreamerComplete();
};

} // namespace kivelo
