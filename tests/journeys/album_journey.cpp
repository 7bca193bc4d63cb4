// Album: open the summer trip, preview a photo and page on (the next item slides in), then play the
// demo video, pause it and close the preview. The video plays through whichever media backend this
// machine can start (a plain Debian install has no GStreamer plugins: the player once crashed the client there).

#include "journeys/journey.h"

#include "ui/widget/album/media_preview_dialog.h"
#include "ui/widget/album/video_player.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

const QString kSummerTrip = u"82000000-0000-4000-8000-000000000001"_s;
const QString kPhoto = u"83000000-0000-4000-8000-000000000030"_s;
const QString kVideo = u"83000000-0000-4000-8000-000000000062"_s;

} // namespace

class AlbumJourney : public QObject {
    Q_OBJECT

private slots:
    void previewPhotoAndPlayVideo_data() { Journey::addVariantRows(); }
    void previewPhotoAndPlayVideo() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        QVERIFY(journey.openPage(DesktopPage::album));
        QVERIFY(journey.waitFind(u"albumListRow_"_s + kSummerTrip));
        QVERIFY(journey.click(u"albumListRow_"_s + kSummerTrip));
        QVERIFY(journey.waitShown(u"Summer trip"_s));

        // A photo, large; Escape closes it.
        QVERIFY(journey.waitFind(u"albumMediaTile_"_s + kPhoto));
        QVERIFY(journey.click(u"albumMediaTile_"_s + kPhoto));
        auto *preview = qobject_cast<MediaPreviewDialog *>(journey.waitFind(u"mediaPreviewDialog"_s));
        QVERIFY(preview);
        QVERIFY(journey.waitFind(u"previewImage"_s));
        journey.screenshot(u"photo"_s);

        // Paging slides the next item in over 300 ms, the photo out, and then shows it alone.
        const int before = preview->currentIndex();
        const bool forward = preview->hasNext();
        QPointer<QWidget> leaving = preview->currentPage();
        QVERIFY(journey.click(forward ? u"previewNext"_s : u"previewPrevious"_s));
        QVERIFY(!leaving);
        QCOMPARE(preview->currentIndex(), before + (forward ? 1 : -1));
        QVERIFY(preview->isChangingPage());
        auto *host = preview->findChild<QWidget *>(u"previewPageHost"_s);
        QVERIFY(host && preview->currentPage()->geometry() != host->rect());
        QVERIFY(preview->findChild<QWidget *>(u"previewOutgoingPage"_s));
        journey.screenshot(u"page_change"_s);
        QVERIFY(journey.waitUntil([&] { return !preview->isChangingPage(); }, u"the page change ends"_s, 2000));
        QVERIFY(journey.waitUntil([&] { return preview->findChild<QWidget *>(u"previewOutgoingPage"_s) == nullptr; },
                                  u"the old page is gone"_s));
        QCOMPARE(preview->currentPage()->geometry(), host->rect());
        QCOMPARE(preview->counterText(), u"%1 / "_s.arg(before + (forward ? 2 : 0)) + preview->counterText().section(u" / "_s, 1));
        QVERIFY(journey.press(Qt::Key_Escape));
        QVERIFY(journey.waitUntil([] { return !QApplication::activePopupWidget(); }, u"no pop-up"_s));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"mediaPreviewDialog"_s) == nullptr; },
                                  u"Escape closes the preview"_s));

        // The video plays at once; its control pauses it; the close button ends the preview.
        QVERIFY(journey.click(u"albumMediaTile_"_s + kVideo));
        preview = qobject_cast<MediaPreviewDialog *>(journey.waitFind(u"mediaPreviewDialog"_s));
        QVERIFY(preview);
        auto *page = qobject_cast<VideoPage *>(preview->currentPage());
        QVERIFY(page);
        QVERIFY(journey.waitUntil([&] { return !page->isLoading(); }, u"the video loads"_s, 20000));
        QVERIFY2(page->errorText().isEmpty(), qPrintable(page->errorText()));
        QVERIFY(journey.waitUntil([&] { return page->player() && page->player()->isPlaying(); },
                                  u"the video plays"_s, 10000));
        QVERIFY(journey.waitUntil([&] { return page->player()->position() > 0; }, u"the video runs"_s, 10000));
        journey.screenshot(u"video"_s);
        QVERIFY(journey.click(u"videoPlayButton"_s));
        QVERIFY(journey.waitUntil([&] { return !page->player()->isPlaying(); }, u"the control pauses it"_s));
        QVERIFY(journey.click(u"previewClose"_s));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"mediaPreviewDialog"_s) == nullptr; },
                                  u"the close button ends the preview"_s));
        QVERIFY(journey.window()->isVisible());
        // Looking changes nothing stored.
        QCOMPARE(journey.sql(u"select count(*) from public.album_images where album_id = '%1'"_s.arg(kSummerTrip)),
                 u"32"_s);
    }
};

QTEST_MAIN(AlbumJourney)
#include "album_journey.moc"
