/*
 * Settles on a Qt Multimedia backend and publishes its name in an environment variable. select()
 * does the work once: it lists the plugin files, tests GStreamer only where the answer can matter,
 * and leaves the decision to choose(), which depends on its arguments alone. The result is kept in
 * a static variable that later calls return.
 */
#include "platform/media_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcMediaBackend, "kivelo.platform.media")

namespace kivelo {

using namespace Qt::StringLiterals;

QString MediaBackend::choose(const QString &requested, const QStringList &installed, bool gstreamerComplete) {
    const auto usable = [&](const QString &name) {
        if (!installed.contains(name)) return false;
        return name != u"gstreamer"_s || gstreamerComplete;
    };
    if (!requested.isEmpty() && usable(requested)) return requested;
    if (usable(u"ffmpeg"_s)) return u"ffmpeg"_s;
    if (usable(u"gstreamer"_s)) return u"gstreamer"_s;
    // Platform backends of other systems (Windows Media Foundation, AVFoundation) need no check.
    for (const QString &name : installed) {
        // Reached only when neither FFmpeg nor GStreamer is usable; the first other name in list
        // order wins. With an incomplete GStreamer as the sole plugin, the loop finds nothing and
        // the result is empty.
        if (name != u"gstreamer"_s) return name;
    }
    return {};
}

QStringList MediaBackend::installedPlugins() {
    QStringList names;
    for (const QString &folder : QCoreApplication::libraryPaths()) {
        const QDir dir(folder + u"/multimedia"_s);
        for (QString file : dir.entryList({u"*mediaplugin*"_s}, QDir::Files)) {
            // libffmpegmediaplugin.so, ffmpegmediaplugind.dll, libgstreamermediaplugin.dylib ...
            if (file.startsWith(u"lib"_s)) file.remove(0, 3);
            // "libffmpegmediaplugin.so" has lost its "lib" by now; "mediaplugin" starts at index
            // 6, which leaves "ffmpeg". The same backend found in several folders is listed once.
            const QString name = file.left(file.indexOf(u"mediaplugin"_s));
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        }
    }
    return names;
}

bool MediaBackend::gstreamerComplete() {
    // Loaded at run time so that the program itself needs no link to GStreamer. The version 0
    // selects the runtime library's file name on Linux, which is present without development
    // packages.
    QLibrary gst(u"gstreamer-1.0"_s, 0);
    if (!gst.load()) return false;
    using InitCheck = int (*)(int *, char ***, void **);
    using FactoryFind = void *(*)(const char *);
    using Unref = void (*)(void *);
    const auto init = reinterpret_cast<InitCheck>(gst.resolve("gst_init_check"));
    const auto find = reinterpret_cast<FactoryFind>(gst.resolve("gst_element_factory_find"));
    const auto unref = reinterpret_cast<Unref>(gst.resolve("gst_object_unref"));
    // Initialisation comes last in the condition, so it runs only when all three functions were
    // resolved. The null arguments pass no command line and ask for no error details.
    if (!init || !find || !unref || !init(nullptr, nullptr, nullptr)) return false;
    // The elements Qt's GStreamer backend links its player, audio and video outputs from; one
    // missing is exactly the case that crashes it.
    for (const char *element : {"playbin", "uridecodebin", "decodebin", "videoconvert", "videoscale", "audioconvert",
                                "audioresample", "volume", "autoaudiosink"}) {
        void *factory = find(element);
        if (!factory) {
            qCInfo(lcMediaBackend) << "GStreamer lacks" << element;
            return false;
        }
        // The lookup returns a reference of our own, which has to be released.
        unref(factory);
    }
    return true;
}

QString MediaBackend::select() {
    static QString chosen;
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished, so the static text can be read
    // below without a lock.
    std::call_once(once, [] {
        const QString requested = qEnvironmentVariable("QT_MEDIA_BACKEND");
        const QStringList installed = installedPlugins();
        // Only ask GStreamer when it could be chosen: loading it costs time.
        const bool needGstreamer = installed.contains(u"gstreamer"_s) &&
                                   (requested == u"gstreamer"_s || !installed.contains(u"ffmpeg"_s));
        // Passing false for a skipped test cannot change the outcome: either GStreamer is not
        // installed, or FFmpeg or a usable request is taken before it.
        chosen = choose(requested, installed, needGstreamer && gstreamerComplete());
        if (chosen.isEmpty()) {
            qCWarning(lcMediaBackend) << "No media backend can play videos; installed:" << installed;
            return;
        }
        if (chosen != requested) {
            if (!requested.isEmpty()) qCWarning(lcMediaBackend) << "Media backend" << requested << "cannot start";
            qputenv("QT_MEDIA_BACKEND", chosen.toUtf8());
        }
    });
    return chosen;
}

} // namespace kivelo
