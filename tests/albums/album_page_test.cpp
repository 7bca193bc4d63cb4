// The album page against the stand-in, driven headless through the real page: the seeded list,
// an album's grid with its videos and child album rows, the child albums tab, walking into a child
// album and back; an album created, two pictures uploaded into it and the preview opened; and
// screenshots light, dark and Arabic.

#include "common/page_test_fixture.h"
#include "albums/album_fixture.h"
#include "albums/album_gui_support.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "state/album/album_state.h"
#include "ui/page/desktop_album_page.h"
#include "ui/widget/album/album_creation_dialog.h"
#include "ui/widget/album/album_detail_panel.h"
#include "ui/widget/album/album_tiles.h"
#include "ui/widget/album/media_preview_dialog.h"
#include "ui/widget/album/upload_progress_dialog.h"
#include "model/core/album/album_media_row.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"
#include "widgets/snack_bar.h"
#include "widgets/virtual_list.h"
#include "widgets/transition_set.h"

#include <algorithm>
#include <cstdlib>

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QEnterEvent>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

class AlbumPageTest : public QObject, PageTestFixture<AlbumFixture, DesktopAlbumPage> {
    Q_OBJECT

    void openPage() { buildPage(QSize(1200, 760)); }

    AlbumListRow *listRow(const QString &albumId) {
        return qobject_cast<AlbumListRow *>(_page->albumList()->rowFor(albumId));
    }

    QList<AlbumMediaTile *> tiles() {
        QList<AlbumMediaTile *> found;
        for (QWidget *row : _page->detailPanel()->photosTab()->grid()->rows()) {
            auto *holder = static_cast<QStackedWidget *>(row);
            if (holder->currentIndex() == 0) found.append(static_cast<AlbumMediaTile *>(holder->widget(0)));
        }
        return found;
    }

    bool picturesShown(int atLeast) {
        return QTest::qWaitFor(
            [&] {
                int loaded = 0;
                for (AlbumMediaTile *tile : tiles()) loaded += tile->image()->state() == NetworkImage::State::loaded;
                return loaded >= atLeast;
            },
            15000);
    }

    // Whether the tile is done with its picture: none to show, or the picture with its bytes on disk.
    static bool keptOnDisk(AlbumMediaTile *tile) {
        const NetworkImage *image = tile->image();
        if (image->state() == NetworkImage::State::loading) return false;
        return image->state() != NetworkImage::State::loaded || NetworkImageCache::instance().isOnDisk(image->key());
    }

    // The first and last columns of `band` (window coordinates) whose pixels differ clearly from
    // the band's top-left pixel: where text was drawn.
    static std::pair<int, int> inkSpan(const QImage &image, const QRect &band) {
        const QColor background = image.pixelColor(band.topLeft());
        int first = -1;
        int last = -1;
        for (int x = band.left(); x <= band.right(); ++x) {
            for (int y = band.top(); y <= band.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                const int difference = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                       std::abs(c.blue() - background.blue()) + std::abs(c.alpha() - background.alpha());
                if (difference > 120) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }

    void openSummerTrip() {
        QTRY_VERIFY_WITH_TIMEOUT(listRow(kSummerTrip), 10000);
        QTest::mouseClick(listRow(kSummerTrip), Qt::LeftButton, {}, QPoint(150, 30));
        QCOMPARE(_page->selectedAlbum()->id(), kSummerTrip);
        QTRY_VERIFY_WITH_TIMEOUT(tiles().size() >= 8, 10000);
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreAlbumSeed();
        installFakeVideoPlayer();
    }

    void init() {
        signInFresh();
        _fx->useWorker(_container->read(r2StorageServiceProvider));
    }

    void cleanup() {
        tearDownPage();
        AlbumDetailPanel::setFilePicker({});
    }

    void cleanupTestCase() {
        if (_fx) _fx->restoreAlbumSeed();
    }

    // The seeded list and the trip's grid: newest first (two videos with their badge), the beach
    // day's rows labelled, the child albums tab, and a walk into the child album and back.
    void browseTheSeededAlbum() {
        openPage();
        QVERIFY(_page->findChild<QWidget *>(QStringLiteral("albumNoSelection"))->isVisible());
        openSummerTrip();
        const QList<AlbumMediaTile *> shown = tiles();
        QVERIFY(AlbumMediaRow::isVideo(shown.at(0)->row()) && AlbumMediaRow::isVideo(shown.at(1)->row()));
        QVERIFY(!AlbumMediaRow::isVideo(shown.at(2)->row()));
        // A tile's selection border fades in over 150 ms; given another row it shows that row's
        // border at once.
        AlbumMediaTile *tile = shown.at(2);
        const QJsonObject row = tile->row();
        tile->setRow(row, true);
        QVERIFY(tile->selectedBorder() < 1.0);
        QTRY_COMPARE(tile->selectedBorder(), 1.0);
        tile->setRow(shown.at(3)->row(), false);
        QCOMPARE(tile->selectedBorder(), 0.0);
        tile->setRow(row, false);
        AlbumDetailPanel *panel = _page->detailPanel();
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("albumTitle"))->text(), QStringLiteral("Summer trip"));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("albumBreadcrumb"))->isVisible());

        // The chosen tab's line slides to a newly chosen tab over 300 ms.
        QCOMPARE(panel->tabTransition()->duration(), 300);
        QCOMPARE(panel->tabTransition()->curve().type(), QEasingCurve::OutCubic);
        QCOMPARE(panel->tabIndicator()->x(), panel->tabs()->tabRect(0).x());
        QTest::mouseClick(panel->tabs(), Qt::LeftButton, {}, panel->tabs()->tabRect(1).center());
        QCOMPARE(panel->tabs()->currentIndex(), 1);
        QVERIFY(panel->tabTransition()->isRunning(QStringLiteral("second")));
        QTRY_COMPARE(panel->tabIndicator()->geometry().x(), panel->tabs()->tabRect(1).x());
        QCOMPARE(panel->tabIndicator()->width(), panel->tabs()->tabRect(1).width());
        QTRY_VERIFY(panel->childrenTab()->grid()->rowFor(kBeachDay));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("childAlbumsCount"))->text(), QStringLiteral("Child albums (1)"));
        // A child album's card takes its border and shadow over 150 ms under the pointer.
        auto *card = qobject_cast<ChildAlbumCard *>(panel->childrenTab()->grid()->rowFor(kBeachDay));
        QVERIFY(card);
        QCOMPARE(card->hoverTransition()->duration(), 150);
        const QPointF centre(card->width() / 2.0, card->height() / 2.0);
        QEnterEvent enter(centre, centre, card->mapToGlobal(centre));
        QCoreApplication::sendEvent(card, &enter);
        QVERIFY(card->hoverTransition()->isRunning(QStringLiteral("hovered")));
        QTRY_COMPARE(card->hoverTransition()->value(QStringLiteral("hovered")), 1.0);
        // Its picture stays inside the rounded border: the border's second pixel is still the
        // accent, and the box's corner is not the picture's.
        {
            const QImage look = card->grab().toImage();
            const QRect box = card->boxRect();
            const auto near = [](const QColor &a, const QColor &b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
            };
            QVERIFY(near(look.pixelColor(box.center().x(), box.top() + 1), AppTheme::colors().accent()));
            QVERIFY(!near(look.pixelColor(box.left() + 1, box.top() + 1), look.pixelColor(box.left() + 24, box.top() + 24)));
        }
        QTest::mouseClick(panel->childrenTab()->grid()->rowFor(kBeachDay), Qt::LeftButton);
        QCOMPARE(panel->currentAlbum().id(), kBeachDay);
        QCOMPARE(panel->tabs()->currentIndex(), 0);
        // Opening a child album goes back to the photos at once.
        QVERIFY(!panel->tabTransition()->isRunning(QStringLiteral("second")));
        QCOMPARE(panel->tabIndicator()->x(), panel->tabs()->tabRect(0).x());
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("albumBreadcrumb"))->isVisible());
        QTRY_COMPARE(tiles().size(), kBeachDayRows);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("albumCrumb0")), Qt::LeftButton);
        QCOMPARE(panel->stack().size(), 1);
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("albumBreadcrumb"))->isVisible());
    }

    // Thin dividers separate the album rows (none under the last); a row's picture shows a spinning
    // ring while it loads, and the album icon, without the ring, when it fails.
    void albumRowsAreDividedAndSpinWhileTheirPictureLoads() {
        openPage();
        QTRY_VERIFY_WITH_TIMEOUT(!_container->read(albumListPageNotifierProvider).albums.isEmpty(), 10000);
        const QList<Album> albums = _container->read(albumListPageNotifierProvider).albums;
        QVERIFY(albums.size() >= 2);
        QTRY_VERIFY(listRow(albums.first().id()) && listRow(albums.last().id()));
        QVERIFY(listRow(albums.first().id())->hasDividerBelow());
        QVERIFY(!listRow(albums.last().id())->hasDividerBelow());

        AlbumListRow *row = listRow(albums.first().id());
        auto *ring = row->findChild<QWidget *>(QStringLiteral("albumPictureLoading"));
        QVERIFY(ring);
        row->setAlbum(albums.first(), QStringLiteral("http://127.0.0.1:1/never-there.jpg"), 3, false);
        QVERIFY(ring->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!ring->isVisible(), 10000);
        row->setAlbum(albums.first(), std::nullopt, 3, false);
        QVERIFY(!ring->isVisible());
    }

    // Scrolling to the end loads the second page once; the grid lists only the new rows after the
    // ones it shows (a page costs what its rows cost), and lists every row once, in order.
    void scrollingLoadsTheNextPage() {
        openPage();
        openSummerTrip();
        AlbumPhotosTab *tab = _page->detailPanel()->photosTab();
        VirtualList *grid = tab->grid();
        QTRY_COMPARE(tab->rows().size(), 30);
        QTRY_COMPARE(grid->items().size(), 31); // the rows and the mark that loads more
        grid->resetStats();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QTRY_COMPARE(tab->rows().size(), kSummerTripRows + kBeachDayRows);
        const int added = kSummerTripRows + kBeachDayRows - 30;
        // The new rows, and the loading mark when it was listed while the page loaded.
        QVERIFY2(grid->stats().indexed >= added && grid->stats().indexed <= added + 1,
                 qPrintable(QString::number(grid->stats().indexed)));
        QCOMPARE(grid->items().size(), tab->rows().size());
        for (int i = 0; i < tab->rows().size(); ++i)
            QCOMPARE(grid->items().at(i).id, tab->rows().idAt(i));
    }

    // With room in memory for only two decoded pictures, scrolling to the end and back shows the
    // first screen's pictures again (decoded anew), and memory stays within it.
    void picturesComeBackWhenScrolledBackIntoView() {
        NetworkImageCache &cache = NetworkImageCache::instance();
        const auto restore = qScopeGuard([&cache, budget = cache.memoryBudgetKb()] { cache.setMemoryBudgetKb(budget); });
        cache.setMemoryBudgetKb(200);
        openPage();
        openSummerTrip();
        AlbumPhotosTab *tab = _page->detailPanel()->photosTab();
        VirtualList *grid = tab->grid();
        QScrollBar *bar = grid->verticalScrollBar();
        QVERIFY(picturesShown(8));
        QString firstRow; // the first tile showing a picture (a video may have none)
        for (AlbumMediaTile *tile : tiles()) {
            if (firstRow.isEmpty() && tile->image()->state() == NetworkImage::State::loaded)
                firstRow = AlbumMediaRow::id(tile->row());
        }
        QVERIFY(!firstRow.isEmpty());
        bar->setValue(bar->maximum());
        QTRY_COMPARE(tab->rows().size(), kSummerTripRows + kBeachDayRows);
        bar->setValue(bar->maximum());
        QVERIFY(picturesShown(4));
        QVERIFY(cache.memoryKb() <= 200);
        QVERIFY(!grid->rowFor(firstRow));
        const int decodes = cache.decodeCount();
        bar->setValue(0);
        QVERIFY(picturesShown(8));
        auto *first = static_cast<AlbumMediaTile *>(static_cast<QStackedWidget *>(grid->rowFor(firstRow))->widget(0));
        QTRY_COMPARE(first->image()->state(), NetworkImage::State::loaded);
        QVERIFY(cache.decodeCount() > decodes); // decoded again, from the disk
        QVERIFY(cache.memoryKb() <= 200);
    }

    // Through the page: a new album, two pictures uploaded into it, the preview on the first.
    void createUploadAndPreview() {
        openPage();
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("albumCreate")), Qt::LeftButton);
        auto *dialog = waitForWidget<AlbumCreationDialog>("albumCreationDialog");
        QVERIFY(dialog);
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton); // no name: refused, stays open
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(dialog->nameField(), QStringLiteral("  Picnic  "));
        QTest::keyClick(dialog->nameField(), Qt::Key_Return); // Enter does not create
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(_page->selectedAlbum() && _page->selectedAlbum()->title() == QStringLiteral("Picnic"),
                                 10000);
        const QString albumId = _page->selectedAlbum()->id();
        QTRY_VERIFY(_page->findChild<QWidget *>(QStringLiteral("albumPhotosEmpty"))->isVisible());

        // A text file named like a photo is named in a message and never uploaded: it would
        // become a broken tile and the album's cover.
        QTemporaryDir dir;
        const QStringList files{writePicture(QDir(dir.path()), QStringLiteral("a.png"), Qt::darkGreen),
                                writeBytes(QDir(dir.path()), QStringLiteral("letter.jpg"), "Dear all, ..."),
                                writePicture(QDir(dir.path()), QStringLiteral("b.jpg"), Qt::darkMagenta)};
        AlbumDetailPanel::setFilePicker([files](QWidget *) { return files; });
        // The dashboard's recent pictures, as its album card watches them: the upload reaches
        // them without rebuilding anything (they kept the seed's before).
        const auto recentInAlbum = [this, albumId] {
            const auto *recent = _container->read(recentPhotosProvider(kSatoFamily)).valueOrNull();
            int count = 0;
            if (recent) {
                for (const RecentPhoto &photo : *recent) count += photo.albumId == albumId ? 1 : 0;
            }
            return count;
        };
        auto recentWatch = _container->listen(recentPhotosProvider(kSatoFamily), [](const auto &) {});
        QTRY_VERIFY_WITH_TIMEOUT(_container->read(recentPhotosProvider(kSatoFamily)).valueOrNull(), 10000);
        QCOMPARE(recentInAlbum(), 0);
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("albumUpload")), Qt::LeftButton);
        const auto snack = [this] {
            for (SnackBar *bar : _window->findChildren<SnackBar *>()) {
                if (bar->isVisible()) return bar->text();
            }
            return QString();
        };
        QTRY_COMPARE(snack(), QStringLiteral("Error: letter.jpg: Not a picture or video"));
        auto *upload = waitForWidget<UploadProgressDialog>("uploadProgressDialog");
        QVERIFY(upload);
        QTRY_VERIFY_WITH_TIMEOUT(!upload->isUploading(), 15000);
        QCOMPARE(upload->statusText(), QStringLiteral("Uploaded 2 files"));
        QTest::mouseClick(upload->findChild<QPushButton *>(QStringLiteral("uploadCloseButton")), Qt::LeftButton);
        QTRY_COMPARE(tiles().size(), 2);
        QCOMPARE(_fx->count(QStringLiteral("select count(*) from public.album_images where album_id = '%1'").arg(albumId)), 2);
        QTRY_COMPARE_WITH_TIMEOUT(recentInAlbum(), 2, 10000);
        QVERIFY(picturesShown(2));

        QTest::mouseClick(tiles().first(), Qt::LeftButton);
        auto *preview = waitForWidget<MediaPreviewDialog>("mediaPreviewDialog");
        QVERIFY(preview);
        QCOMPARE(preview->counterText(), QStringLiteral("1 / 2"));
        // The list reloaded with the new album's count.
        QTRY_COMPARE(_container->read(albumListPageNotifierProvider).imageCounts.value(albumId), 2);
    }

    // A picture the image cache keeps needs no URL: with the memory cache emptied, the grid shows
    // its pictures from the disk cache without a request; a damaged file there is fetched again.
    void keptPicturesNeedNoRequest() {
        openPage();
        openSummerTrip();
        QVERIFY(picturesShown(8));
        // Every tile's picture has come and its bytes are kept on disk before the window goes.
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(tiles(), keptOnDisk), 15000);
        _window.reset();
        NetworkImageCache &cache = NetworkImageCache::instance();
        cache.clearMemory();
        int lookups = 0; // a stored image's row or a signed URL: what a tile asks before a picture
        for (QNetworkAccessManager *network : qApp->findChildren<QNetworkAccessManager *>()) {
            connect(network, &QNetworkAccessManager::finished, _container.get(), [&lookups](QNetworkReply *reply) {
                const QString path = reply->url().path();
                lookups += path.contains(QStringLiteral("/app_images")) || path.contains(QStringLiteral("signed-url")) ||
                           path.contains(QStringLiteral("/object/sign"));
            });
        }
        const int downloads = cache.networkRequestCount();
        openPage();
        openSummerTrip();
        QVERIFY(picturesShown(8));
        QTest::qWait(300); // nothing may follow: no lookup within this time
        QCOMPARE(lookups, 0);

        _window.reset();
        cache.clearMemory();
        const QDir folder(cache.directory());
        for (const QString &name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a picture");
        }
        openPage();
        openSummerTrip();
        QVERIFY(picturesShown(8));
        QVERIFY(cache.networkRequestCount() >= downloads + 8);
    }

    // In Arabic a Latin title keeps to the leading edge, on the right: in the album list (next to
    // its picture, which sits on the right) and in the panel's header, whatever the direction of
    // the text itself. Kept as a screenshot as well.
    void latinTitlesKeepToTheLeadingEdgeRightToLeft() {
        _fx->restoreAlbumSeed();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        const auto english = qScopeGuard([] { QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en)); });
        openPage();
        QCOMPARE(_page->layoutDirection(), Qt::RightToLeft);
        openSummerTrip();
        QTest::qWait(200); // the selection's change of look ends before the pixels are read
        const QImage shot = _window->grab().toImage();
        screenshot(_window.get(), QStringLiteral("album_titles_arabic"));

        // The list row: its picture on the right (16 px in), the text area left of it (68 px apart).
        AlbumListRow *row = listRow(kSummerTrip);
        const QPoint rowAt = row->mapTo(_window.get(), QPoint(0, 0));
        const int textEnd = rowAt.x() + row->width() - 84; // the text's leading (right) edge
        const auto [rowFirst, rowLast] = inkSpan(shot, QRect(rowAt.x() + 44, rowAt.y() + 12, textEnd - rowAt.x() - 44, 24));
        QVERIFY2(rowLast >= textEnd - 6 && rowLast <= textEnd, qPrintable(QStringLiteral("%1..%2, edge %3").arg(rowFirst).arg(rowLast).arg(textEnd)));
        QVERIFY(rowFirst > rowAt.x() + row->width() / 3); // a short title: the left of the row stays empty

        // The header's title: flush with the right end of its column.
        auto *title = _page->detailPanel()->findChild<QLabel *>(QStringLiteral("albumTitle"));
        const QRect titleRect(title->mapTo(_window.get(), QPoint(0, 0)), title->size());
        const auto [titleFirst, titleLast] = inkSpan(shot, titleRect);
        QVERIFY2(titleLast >= titleRect.right() - 6, qPrintable(QStringLiteral("%1..%2 in %3..%4").arg(titleFirst).arg(titleLast).arg(titleRect.left()).arg(titleRect.right())));
        QVERIFY(titleFirst > titleRect.center().x());
    }

    void screenshots() {
        _fx->restoreAlbumSeed();
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            _container = std::make_unique<ProviderContainer>();
            _fx->useWorker(_container->read(r2StorageServiceProvider));
            openPage();
            const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
            openSummerTrip();
            QVERIFY(picturesShown(8));
            QTest::qWait(200); // the remaining pictures and paints settle before the screenshot
            screenshot(_window.get(), QStringLiteral("album_grid") + suffix);
            _page->detailPanel()->tabs()->setCurrentIndex(1);
            QTRY_VERIFY(_page->detailPanel()->childrenTab()->grid()->rowFor(kBeachDay));
            {
                // The card under the pointer, with its accent border and shadow.
                QWidget *card = _page->detailPanel()->childrenTab()->grid()->rowFor(kBeachDay);
                const QPointF centre(card->width() / 2.0, card->height() / 2.0);
                QEnterEvent enter(centre, centre, card->mapToGlobal(centre));
                QCoreApplication::sendEvent(card, &enter);
            }
            QTest::qWait(500); // the hover's change of look ends before the screenshot
            screenshot(_window.get(), QStringLiteral("album_children") + suffix);
            _page->detailPanel()->tabs()->setCurrentIndex(0);
            _page->detailPanel()->photosTab()->openPreview(2);
            auto *preview = waitForWidget<MediaPreviewDialog>("mediaPreviewDialog");
            QVERIFY(preview);
            QTest::qWait(800); // the shown picture comes in before the screenshot
            screenshot(_window.get(), QStringLiteral("album_preview_picture") + suffix);
            preview->showPage(0);
            auto *video = qobject_cast<VideoPage *>(preview->currentPage());
            QTRY_VERIFY(video && !video->isLoading());
            QTest::mouseClick(video->playButton(), Qt::LeftButton);
            QTest::qWait(100); // the pause's change of look ends before the screenshot
            screenshot(_window.get(), QStringLiteral("album_preview_video_paused") + suffix);
            preview->close();
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        openPage();
        openSummerTrip();
        QVERIFY(picturesShown(8));
        QTest::qWait(200); // the remaining pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("album_grid_arabic"));
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(AlbumPageTest)
#include "album_page_test.moc"
