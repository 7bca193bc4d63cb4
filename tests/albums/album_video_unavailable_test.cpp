// The media preview on a machine where no media backend can start (none installed, or only one
// that would crash): the video page shows its error state, and the window stays.

#include "albums/trip_video_preview.h"
#include "design_system/app_style.h"
#include "ui/widget/album/video_player.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

class AlbumVideoUnavailableTest : public QObject, PageTestFixture<AlbumFixture> {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppStyle::install();
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        TripVideoPreview::prepare(*_fx);
    }

    void videoPageShowsItsErrorState() {
        TripVideoPreview preview(*_fx);
        QCOMPARE(preview.rows.size(), 1);
        auto *page = preview.open();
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
        QTest::keyClick(preview.dialog, Qt::Key_Escape);
        QTRY_VERIFY(!preview.dialog->isVisible());
        QVERIFY(preview.window.isVisible());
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
