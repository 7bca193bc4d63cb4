#pragma once

// The media preview opened on the summer trip's newest row (a video), over a state container and
// a window of its own, as the tests of the real video player open it.

#include "albums/album_fixture.h"
#include "common/page_test_fixture.h"
#include "platform/await_task.h"
#include "state/album/album_state.h"
#include "ui/widget/album/media_preview_dialog.h"
#include "ui/widget/album/video_player.h"

#include <QJsonArray>
#include <QWidget>

namespace kivelo::test::album {

class TripVideoPreview {
public:
    // The demo album as seeded, read by Alice (once per test case).
    static void prepare(AlbumFixture &fx) {
        fx.restoreAlbumSeed();
        fx.signIn(kAliceEmail, kSatoFamily, kAlice);
    }

    // Reads the trip's newest row and shows the window the preview opens over.
    explicit TripVideoPreview(AlbumFixture &fx) {
        fx.useWorker(container.read(r2StorageServiceProvider));
        rows = awaitTask(container.read(albumDataSourceProvider)->fetchAlbumImagesWithChildAlbums(kSummerTrip, 1, 0));
        window.resize(800, 600);
        window.show();
    }

    // Opens the preview on the first row; its video page, or null when it shows none.
    VideoPage *open() {
        dialog = new MediaPreviewDialog(container, AlbumMediaRows::from(rows), 0, &window);
        dialog->open();
        return qobject_cast<VideoPage *>(dialog->currentPage());
    }

    ProviderContainer container;
    QJsonArray rows;
    QWidget window;
    MediaPreviewDialog *dialog = nullptr;
};

} // namespace kivelo::test::album
