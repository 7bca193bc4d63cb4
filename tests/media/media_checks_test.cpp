// What is looked at before media is touched: a file's content before it is uploaded as a picture or
// a video, and the choice of the video backend before the first player is made.

#include "data/service/media_file_check.h"
#include "platform/media_backend.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;

// Feeds real files to MediaFileCheck and plain values to MediaBackend, and compares each answer
// with the expected text, where an empty text means "no problem" or "no backend". The files are
// made while the data rows are built and live in one temporary directory, which lasts as long as
// the test object. The backend rows need nothing installed, because the choice depends only on the
// arguments passed in.
class MediaChecksTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    // Returns an empty path when the file cannot be opened. The bytes reach the disk when the
    // QFile is destroyed on return, so the path is ready to read once the caller has it.
    QString write(const QString &name, const QByteArray &bytes) {
        QFile file(_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return file.fileName();
    }
    // The format is passed separately from the name, so a file's content can disagree with its
    // extension.
    QString picture(const QString &name, const char *format) {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = _dir.filePath(name);
        image.save(path, format);
        return path;
    }

private slots:
    void fileContent_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("videos");
        QTest::addColumn<QString>("problem"); // empty: accepted
        // The explicit length of 24 is needed because the data begins with a zero byte, where a
        // length-less constructor would stop and give an empty array. The literal is split after
        // \x18 because the f that follows is a hex digit and would be read into the escape.
        const QByteArray mp4 = QByteArray("\x00\x00\x00\x18" "ftypmp42" "\x00\x00\x00\x00" "mp42isom", 24) +
                               QByteArray(400, '\0');
        QTest::newRow("png") << picture(QStringLiteral("a.png"), "PNG") << false << QString();
        // Accepted although the name says PNG and the content is JPEG: the content decides, not
        // the extension.
        QTest::newRow("jpeg named .png") << picture(QStringLiteral("b.png"), "JPEG") << false << QString();
        QTest::newRow("text named .jpg") << write(QStringLiteral("letter.jpg"), "Dear all") << false
                                         << QStringLiteral("letter.jpg: Not a picture");
        // The 16 bytes are the 8-byte PNG signature, a 4-byte length and the chunk name IHDR, with
        // no picture data after them. A check that stopped at the signature would accept this
        // file.
        QTest::newRow("png cut after its signature")
            << write(QStringLiteral("cut.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)) << false
            << QStringLiteral("cut.png: Not a picture");
        // The wording follows what is accepted: with videos allowed the message says "picture or
        // video", otherwise just "picture".
        QTest::newRow("empty") << write(QStringLiteral("empty.jpg"), {}) << true
                               << QStringLiteral("empty.jpg: Not a picture or video");
        QTest::newRow("missing") << _dir.filePath(QStringLiteral("gone.png")) << false
                                 << QStringLiteral("gone.png: File does not exist or cannot be read");
        QTest::newRow("mp4 where videos go") << write(QStringLiteral("clip.mp4"), mp4) << true << QString();
        // The same bytes as in the row above, refused only because the caller asked for pictures
        // alone.
        QTest::newRow("mp4 where pictures go") << write(QStringLiteral("clip2.mp4"), mp4) << false
                                               << QStringLiteral("clip2.mp4: Not a picture");
        QTest::newRow("text named .mp4") << write(QStringLiteral("fake.mp4"), QByteArray(500, 'v')) << true
                                         << QStringLiteral("fake.mp4: Not a picture or video");
    }
    void fileContent() {
        QFETCH(QString, path);
        QFETCH(bool, videos);
        QFETCH(QString, problem);
        const auto found = MediaFileCheck::problem(
            path, videos ? MediaFileCheck::Accept::picturesAndVideos : MediaFileCheck::Accept::pictures);
        // No problem comes back as an empty optional, which value_or turns into the empty text
        // used in the table.
        QCOMPARE(found.value_or(QString()), problem);
    }

    // A backend that is asked for but missing, or GStreamer without its plugin packages (both
    // took the client down), gives way to one that can play; with none, nothing is chosen.
    void backendChoice_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("gstreamerComplete");
        QTest::addColumn<QString>("chosen");
        const QStringList both{QStringLiteral("ffmpeg"), QStringLiteral("gstreamer")};
        const QStringList gstreamerOnly{QStringLiteral("gstreamer")};
        // The flag is false here and ffmpeg is still chosen, so missing GStreamer plugins must not
        // count against another backend.
        QTest::newRow("default: ffmpeg") << QString() << both << false << QStringLiteral("ffmpeg");
        QTest::newRow("gstreamer asked, complete") << QStringLiteral("gstreamer") << both << true
                                                   << QStringLiteral("gstreamer");
        QTest::newRow("gstreamer asked, plugins missing") << QStringLiteral("gstreamer") << both << false
                                                          << QStringLiteral("ffmpeg");
        // A name that is not installed is treated like no request at all and falls back to the
        // default.
        QTest::newRow("unknown backend asked") << QStringLiteral("nonesuch") << both << false << QStringLiteral("ffmpeg");
        QTest::newRow("only gstreamer, complete") << QString() << gstreamerOnly << true << QStringLiteral("gstreamer");
        // GStreamer is the only candidate but cannot play, so the answer is an empty name rather
        // than a backend known to fail.
        QTest::newRow("only gstreamer, plugins missing") << QString() << gstreamerOnly << false << QString();
        QTest::newRow("none installed") << QStringLiteral("ffmpeg") << QStringList() << false << QString();
        // A backend other than the two named ones is taken when it is the only one installed,
        // whatever the plugin flag says.
        QTest::newRow("another system's backend") << QString() << QStringList{QStringLiteral("windows")} << false
                                                  << QStringLiteral("windows");
    }
    void backendChoice() {
        QFETCH(QString, requested);
        QFETCH(QStringList, installed);
        QFETCH(bool, gstreamerComplete);
        QFETCH(QString, chosen);
        QCOMPARE(MediaBackend::choose(requested, installed, gstreamerComplete), chosen);
    }
};

QTEST_GUILESS_MAIN(MediaChecksTest)

#include "media_checks_test.moc"
