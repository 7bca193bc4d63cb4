// The media preview against the stand-in, headless: the counter and chevrons, Left, Right and
// Escape (repeats ignored), a video page that plays, pauses and seeks through the player, a video
// that fails to load, the time texts, and leaving a video page stopping its player.

#include "albums/album_fixture.h"
#include "albums/album_gui_support.h"
#include "common/page_test_fixture.h"
#include "design_system/app_style.h"
#include "state/album/album_state.h"
#include "ui/widget/album/media_preview_dialog.h"
#include "widgets/transition_set.h"

#include <QPushButton>
#include <QPointer>
#include <QSlider>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

class AlbumPreviewTest : public QObject, PageTestFixture<AlbumFixture> {
    Q_OBJECT

    QJsonArray _rows;

    MediaPreviewDialog *open(int index) {
        auto *dialog = new MediaPreviewDialog(*_container, AlbumMediaRows::from(_rows), index, _window.get());
        dialog->open();
        // Shown and laid out: its page fills the place for pages.
        (void)QTest::qWaitFor(
            [dialog] {
                const auto *host = dialog->findChild<QWidget *>(QStringLiteral("previewPageHost"));
                return dialog->isVisible() && host != nullptr && !host->rect().isEmpty() &&
                       dialog->currentPage() != nullptr && dialog->currentPage()->geometry() == host->rect();
            },
            10000);
        return dialog;
    }

    static void key(QWidget *target, Qt::Key key, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &press);
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        installFakeVideoPlayer();
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreAlbumSeed();
    }

    void init() {
        signInFresh();
        _fx->useWorker(_container->read(r2StorageServiceProvider));
        // The trip's newest rows: two videos, then pictures.
        _rows = awaitTask(_container->read(albumDataSourceProvider)->fetchAlbumImagesWithChildAlbums(kSummerTrip, 4, 0));
        QCOMPARE(_rows.size(), 4);
        _window = pageWindow(QSize(1000, 700));
        _window->show();
        FakeVideoPlayer::failWith.clear();
    }

    void cleanup() { tearDownPage(); }

    void keysPageThroughAndEscapeCloses() {
        auto *dialog = open(3);
        QCOMPARE(dialog->counterText(), QStringLiteral("4 / 4"));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("previewNext"))->isVisible());
        key(dialog, Qt::Key_Right); // the last page: nothing
        QCOMPARE(dialog->currentIndex(), 3);
        key(dialog, Qt::Key_Left);
        key(dialog, Qt::Key_Left, true); // a held key's repeats do not page
        QCOMPARE(dialog->counterText(), QStringLiteral("3 / 4"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("previewPrevious")), Qt::LeftButton);
        QCOMPARE(dialog->currentIndex(), 1);
        key(dialog, Qt::Key_Left);
        QCOMPARE(dialog->currentIndex(), 0);
        QVERIFY(!dialog->hasPrevious());
        key(dialog, Qt::Key_Left);
        QCOMPARE(dialog->currentIndex(), 0);
        QPointer<MediaPreviewDialog> guard(dialog);
        key(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!guard || !guard->isVisible());
    }

    // A page change slides over 300 ms, easing in and out: the new page comes in from the side
    // paged towards, the old one (a still of it; the page itself is gone at once) leaves by the other.
    void pageChangeSlides() {
        auto *dialog = open(2);
        auto *host = dialog->findChild<QWidget *>(QStringLiteral("previewPageHost"));
        QCOMPARE(dialog->pageTransition()->duration(), 300);
        QCOMPARE(dialog->pageTransition()->curve().type(), QEasingCurve::InOutCubic);
        QVERIFY(!dialog->isChangingPage());
        QCOMPARE(dialog->currentPage()->geometry(), host->rect());
        QPointer<QWidget> left = dialog->currentPage();
        key(dialog, Qt::Key_Right);
        QVERIFY(!left);
        QVERIFY(dialog->isChangingPage());
        // At the start the new page waits beside the view on the right, the still of the old one
        // fills it; at the end the new page fills it alone.
        auto *still = dialog->findChild<QWidget *>(QStringLiteral("previewOutgoingPage"));
        QVERIFY(still);
        QCOMPARE(still->geometry(), host->rect());
        QCOMPARE(dialog->currentPage()->x(), host->width());
        QTRY_VERIFY(!dialog->isChangingPage());
        QTRY_VERIFY(!dialog->findChild<QWidget *>(QStringLiteral("previewOutgoingPage")));
        QCOMPARE(dialog->currentPage()->geometry(), host->rect());
        // Back: the page comes in from the left.
        key(dialog, Qt::Key_Left);
        QCOMPARE(dialog->currentPage()->x(), -host->width());
        QTRY_COMPARE(dialog->currentPage()->geometry(), host->rect());
    }

    // The first row is a video: it starts playing once loaded; the control pauses and plays, the
    // seek bar seeks; paging away disposes the player.
    void videoPlaysPausesAndSeeks() {
        auto *dialog = open(0);
        auto *page = qobject_cast<VideoPage *>(dialog->currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->player() && !page->isLoading());
        auto *player = static_cast<FakeVideoPlayer *>(page->player());
        QVERIFY(player->url.toString().contains(QStringLiteral("/media/v1/object/albums/")));
        QVERIFY(player->playing);
        // The control is out of sight while the video plays; it fades in over 200 ms on a pause.
        QTRY_COMPARE(page->playControlOpacity(), 0.0);
        QTest::mouseClick(page->playButton(), Qt::LeftButton);
        QVERIFY(!player->playing);
        QVERIFY(page->playControlOpacity() < 1.0);
        QTRY_COMPARE(page->playControlOpacity(), 1.0);
        screenshot(_window.get(), QStringLiteral("album_preview_video_paused_light"));
        page->seekBar()->setValue(61'000);
        QCOMPARE(player->at, 61'000);
        QCOMPARE(page->positionText(), QStringLiteral("01:01 / 01:30"));
        QTest::mouseClick(page->playButton(), Qt::LeftButton);
        QVERIFY(player->playing);
        QVERIFY(page->playControlOpacity() > 0.0);
        QTRY_COMPARE(page->playControlOpacity(), 0.0);
        const int before = FakeVideoPlayer::instances;
        key(dialog, Qt::Key_Right); // the second video
        key(dialog, Qt::Key_Right); // a picture
        QCOMPARE(FakeVideoPlayer::instances, before - 1);
        QVERIFY(!qobject_cast<VideoPage *>(dialog->currentPage()));
    }

    // Left is the previous item and Right the next, with the previous chevron at the left edge,
    // also in a right-to-left language.
    void leftIsAlwaysPrevious_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void leftIsAlwaysPrevious() {
        QFETCH(Qt::LayoutDirection, direction);
        _window->setLayoutDirection(direction);
        auto *dialog = open(1);
        QCOMPARE(dialog->layoutDirection(), direction);
        auto *previous = dialog->findChild<QPushButton *>(QStringLiteral("previewPrevious"));
        auto *next = dialog->findChild<QPushButton *>(QStringLiteral("previewNext"));
        QTRY_VERIFY(previous->isVisible() && next->isVisible() && previous->x() < next->x());
        key(dialog, Qt::Key_Left);
        QCOMPARE(dialog->currentIndex(), 0);
        key(dialog, Qt::Key_Right);
        QCOMPARE(dialog->currentIndex(), 1);
        // The previous item comes in from the left.
        key(dialog, Qt::Key_Left);
        QVERIFY(dialog->currentPage()->x() < 0);
        QTRY_VERIFY(!dialog->isChangingPage());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(dialog->currentIndex(), 1);
    }

    void videoThatFailsSaysSo() {
        FakeVideoPlayer::failWith = QStringLiteral("Unsupported format");
        auto *dialog = open(1);
        auto *page = qobject_cast<VideoPage *>(dialog->currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->errorText(), QStringLiteral("Unsupported format"));
        QVERIFY(!page->playButton()->isVisible());
    }

    void durations_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("seconds") << qint64(9'500) << "00:09";
        QTest::newRow("minutes") << qint64(125'000) << "02:05";
        QTest::newRow("hours kept") << qint64(3'723'000) << "1:02:03";
    }
    void durations() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(MediaPreviewDialog::formatDuration(ms), text);
    }
};

QTEST_MAIN(AlbumPreviewTest)
#include "album_preview_test.moc"
