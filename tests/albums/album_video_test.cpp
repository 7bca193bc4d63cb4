// The media preview's video page with the real player (Qt Multimedia), headless, against the
// stand-in: the demo video (2 s, 12 frames a second) loads through its signed URL, starts playing,
// pauses where it is, and seeks from the seek bar. The other preview tests use a fake player; this
// one keeps the real one honest.

#include "albums/trip_video_preview.h"
#include "design_system/app_style.h"
#include "ui/widget/album/video_player.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

class AlbumVideoTest : public QObject, PageTestFixture<AlbumFixture> {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        TripVideoPreview::prepare(*_fx);
        AppStyle::install();
    }

    void realPlayerPlaysPausesAndSeeks() {
        TripVideoPreview preview(*_fx);
        QCOMPARE(preview.rows.size(), 1);
        auto *page = preview.open();
        auto *dialog = preview.dialog;
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY2(page->errorText().isEmpty(), qPrintable(page->errorText()));
        VideoPlayer *player = page->player();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->duration(), qint64(2000), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);

        QTest::mouseClick(page->playButton(), Qt::LeftButton);
        QTRY_VERIFY(!player->isPlaying());
        QTest::qWait(100); // a position report already on its way
        const qint64 pausedAt = player->position();
        QTest::qWait(400);
        QCOMPARE(player->position(), pausedAt);

        page->seekBar()->setValue(1500);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(player->position() - 1500) <= 100, 10000);
        QVERIFY(!player->isPlaying());
        QTRY_COMPARE(page->positionText(), QStringLiteral("00:01 / 00:02"));

        QTest::mouseClick(page->playButton(), Qt::LeftButton);
        QTRY_VERIFY(player->isPlaying());
        dialog->close();
    }

    // A file that is no video, or one cut short, ends in a failure the page can show; the player
    // neither plays nor takes the process down.
    void brokenFilesFail_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("this is not a video\n").repeated(50);
        QTest::newRow("avi header only") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16);
    }
    void brokenFilesFail() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("broken.avi")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QWidget window;
        auto player = VideoPlayer::create(QUrl::fromLocalFile(file.fileName()));
        QWidget *view = player->takeView(&window);
        QVERIFY(view);
        QSignalSpy failed(player.get(), &VideoPlayer::failed);
        QSignalSpy ready(player.get(), &VideoPlayer::ready);
        player->load();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QVERIFY(!failed.first().first().toString().isEmpty());
        player->play();
        QTest::qWait(200); // nothing may follow: no playing within this time
        QVERIFY(!player->isPlaying());
        QCOMPARE(failed.size(), 1);
    }
};

int main(int argc, char **argv) {
    // Qt's own default on Linux: without GStreamer's plugin packages (a plain install has none) its
    // player crashed in its constructor. The client must still play, choosing a backend that can.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    AlbumVideoTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "album_video_test.moc"
