// The media preview on a machine where no media backend can start (none installed, or only one
// that would crash): the video page shows its error state, and the window stays.

#include "albums/album_fixture.h"
#include "design_system/app_style.h"
#include "state/album/album_state.h"
#include "ui/widget/album/media_preview_dialog.h"
#include "ui/widget/album/video_player.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

class AlbumVideoUnavailableTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AlbumFixture> _fx;

private slots:
    void initTestCase() {
        AppStyle::install();
        QString error;
        _fx = std::make_unique<AlbumFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreAlbumSeed();
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
    }

    void videoPageShowsItsErrorState() {
        ProviderContainer container;
        _fx->useWorker(container.read(r2StorageServiceProvider));
        const QJsonArray rows =
            awaitTask(container.read(albumDataSourceProvider)->fetchAlbumImagesWithChildAlbums(kSummerTrip, 1, 0));
        QCOMPARE(rows.size(), 1);
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto *dialog = new MediaPreviewDialog(container, rows, 0, &window);
        dialog->open();
        auto *page = qobject_cast<VideoPage *>(dialog->currentPage());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(!page->errorText().isEmpty());
        QVERIFY(!page->playButton()->isVisible());
        bool titleShown = false;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            titleShown |= label->isVisible() && label->text() == QStringLiteral("Failed to load video");
        }
        QVERIFY(titleShown);
        // The preview still works: Escape closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(window.isVisible());
    }
};

int main(int argc, char **argv) {
    // A backend that is not installed (Qt aborts the process for it) and plugin folders without any.
    qputenv("QT_MEDIA_BACKEND", "nonesuch");
    QApplication app(argc, argv);
    QTemporaryDir noPlugins;
    QCoreApplication::setLibraryPaths({noPlugins.path()});
    AlbumVideoUnavailableTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "album_video_unavailable_test.moc"
