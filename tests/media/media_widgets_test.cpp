// The image cache and view, and the member avatar, against pictures stored in the stand-in.

#include "data/image_data_source.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "foundation/constants.h"
#include "foundation/core/uuid.h"
#include "foundation/preference_store.h"
#include "media/media_test_support.h"
#include "ui/components/avatar_image.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QPainter>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

// A photo-like picture: a gradient, so a scaled copy can be told from a wrong one by its colours.
QImage gradientPicture(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

bool closeColor(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 16 && qAbs(a.green() - b.green()) <= 16 && qAbs(a.blue() - b.blue()) <= 16;
}

QByteArray pngBytes(const QColor& color, const QSize& size = QSize(40, 30)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

User member(const QString& name, std::optional<QString> avatarType = std::nullopt,
            std::optional<QString> customImageId = std::nullopt, std::optional<QString> presetUrl = std::nullopt) {
    User::Fields f;
    f.id = kAliceInSato;
    f.groupId = kSato;
    f.name = name;
    f.createdAt = Timestamp::utc(2024, 1, 1);
    f.avatarType = std::move(avatarType);
    f.customAvatarImageId = std::move(customImageId);
    if (presetUrl) {
        f.avatar = Avatar(QStringLiteral("30000000-0000-4000-8000-000000000001"), QStringLiteral("preset"), *presetUrl,
                          1, Timestamp::utc(2024, 1, 1), Timestamp::utc(2024, 1, 1));
    }
    return User(std::move(f));
}

} // namespace

class MediaWidgetsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BackendTestClient> _backend;
    std::unique_ptr<SignedInClient> _alice;
    QTemporaryDir _files;
    QTemporaryDir _prefsDir;

    ImageDataSource images() { return ImageDataSource(PreferencesService(), _alice->get()); }
    AppImage uploadBytes(const QString& name, const QByteArray& bytes) {
        const QString path = _files.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        file.close();
        return awaitTask(images().uploadImage(path));
    }

private slots:
    void initTestCase() {
        QString error;
        const auto env = BackendTestEnv::fromEnvironment(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _backend = std::make_unique<BackendTestClient>(env);
        _alice = std::make_unique<SignedInClient>(*_backend, kAlice);
        PreferenceStore::setFilePath(_prefsDir.filePath(QStringLiteral("prefs.json")));
        PreferencesService prefs;
        QVERIFY(awaitTask(prefs.saveGroupId(kSato)));
        QVERIFY(awaitTask(prefs.saveUserId(kAliceInSato)));
    }

    void secondRequestComesFromDiskAfterResigning() {
        const AppImage picture = uploadBytes(QStringLiteral("red.png"), pngBytes(Qt::red));
        const QString firstUrl = awaitTask(images().getSignedUrl(picture.filePath()));
        QTemporaryDir cacheRoot;
        // A folder an earlier version left open to everyone is made private.
        const QString cacheDir = cacheRoot.filePath(QStringLiteral("images"));
        QVERIFY(QDir().mkpath(cacheDir));
        QFile::setPermissions(cacheDir, QFile::Permissions(0x7755));

        NetworkImageCache first(cacheDir);
        QSignalSpy ready(&first, &NetworkImageCache::imageReady);
        // Two views asking at once share one download.
        QVERIFY(first.request(picture.id(), QUrl(firstUrl)).isNull());
        QVERIFY(first.request(picture.id(), QUrl(firstUrl)).isNull());
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(first.networkRequestCount(), 1);
        QCOMPARE(ready.first().at(1).value<QImage>().size(), QSize(40, 30));
        QCOMPARE(first.request(picture.id(), QUrl(firstUrl)).pixelColor(0, 0), QColor(Qt::red)); // from memory
        const QFileInfoList stored = QDir(cacheDir).entryInfoList(QDir::Files);
        QCOMPARE(stored.size(), 1);
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(stored.first().permissions() & others, QFile::Permissions());
        QCOMPARE(QFileInfo(cacheDir).permissions() & others, QFile::Permissions());

        // A later run signs the picture anew: the URL differs, the key does not.
        // Signatures carry the second they were made in.
        QString secondUrl;
        QTRY_VERIFY_WITH_TIMEOUT((secondUrl = awaitTask(images().getSignedUrl(picture.filePath()))) != firstUrl, 10000);
        NetworkImageCache second(cacheDir);
        QSignalSpy readyAgain(&second, &NetworkImageCache::imageReady);
        second.request(picture.id(), QUrl(secondUrl));
        QTRY_COMPARE(readyAgain.size(), 1);
        QCOMPARE(second.networkRequestCount(), 0);
        QCOMPARE(readyAgain.first().at(1).value<QImage>().pixelColor(5, 5), QColor(Qt::red));

        // A kept file that no longer decodes is dropped and the picture fetched again.
        {
            QFile kept(stored.first().absoluteFilePath());
            QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
            kept.write("not a picture");
        }
        NetworkImageCache third(cacheDir);
        QSignalSpy readyThird(&third, &NetworkImageCache::imageReady);
        third.request(picture.id(), QUrl(secondUrl));
        QTRY_COMPARE(readyThird.size(), 1);
        QCOMPARE(third.networkRequestCount(), 1);
        QCOMPARE(readyThird.first().at(1).value<QImage>().pixelColor(5, 5), QColor(Qt::red));
    }

    // A picture shown small is decoded only as large as its box needs and kept only at that size;
    // two sizes of one picture are kept apart (one download for both), and a full-size request
    // still gets the whole picture. A view with a decode box shows its own copy whichever size
    // arrives first.
    void smallViewsGetSmallCopies_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("small");  // what `box` gets
        QTest::addColumn<QSize>("larger"); // what a 200 x 200 box gets
        QTest::newRow("JPEG photo") << QByteArray("JPEG") << QSize(1600, 1200) << QSize(48, 48) << QSize(64, 48)
                                    << QSize(341, 256);
        QTest::newRow("PNG photo") << QByteArray("PNG") << QSize(1600, 1200) << QSize(48, 48) << QSize(64, 48)
                                   << QSize(341, 256);
        QTest::newRow("portrait, wide box") << QByteArray("JPEG") << QSize(1200, 1600) << QSize(100, 60)
                                            << QSize(128, 170) << QSize(256, 341);
        QTest::newRow("smaller than its box") << QByteArray("PNG") << QSize(40, 30) << QSize(48, 48) << QSize(40, 30)
                                              << QSize(40, 30);
    }
    void smallViewsGetSmallCopies() {
        QFETCH(QByteArray, format);
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, small);
        QFETCH(QSize, larger);
        const QImage original = gradientPicture(picture);
        const AppImage stored = uploadBytes(QStringLiteral("photo.") + QString::fromLatin1(format).toLower(),
                                            encoded(original, format.constData()));
        const QUrl url(awaitTask(images().getSignedUrl(stored.filePath())));
        const QString key = stored.id();
        QTemporaryDir folder;
        NetworkImageCache cache(folder.path());
        QSignalSpy scaled(&cache, &NetworkImageCache::scaledImageReady);
        QSignalSpy full(&cache, &NetworkImageCache::imageReady);

        QVERIFY(cache.request(key, url, box).isNull());
        QVERIFY(cache.request(key, url, QSize(200, 200)).isNull());
        QVERIFY(cache.isLoading(key, box));
        QVERIFY(!cache.isLoading(key)); // nobody asked for it at full size
        QTRY_COMPARE(scaled.size(), 2);
        QCOMPARE(cache.networkRequestCount(), 1);
        QCOMPARE(full.size(), 0);
        const QImage smallCopy = cache.cached(key, box);
        QCOMPARE(smallCopy.size(), small);
        QCOMPARE(cache.cached(key, QSize(200, 200)).size(), larger);
        QVERIFY(cache.cached(key).isNull()); // no full-size copy is kept
        QVERIFY(cache.memoryKb() <= 600); // the whole photo would take 7,500
        // The same picture, scaled: the leading edge red, the trailing one blue.
        QVERIFY(closeColor(smallCopy.pixelColor(1, small.height() / 2), original.pixelColor(1, picture.height() / 2)));
        QVERIFY(closeColor(smallCopy.pixelColor(small.width() - 2, small.height() / 2),
                           original.pixelColor(picture.width() - 2, picture.height() / 2)));

        // At full size later: the whole picture, from the disk cache, beside the small copies.
        QVERIFY(cache.request(key, url).isNull());
        QTRY_COMPARE(full.size(), 1);
        QCOMPARE(full.first().at(1).value<QImage>().size(), picture);
        QCOMPARE(cache.cached(key).size(), picture);
        QCOMPARE(cache.cached(key, box).size(), small);
        QCOMPARE(cache.networkRequestCount(), 1);

        // Views: one with a decode box gets its copy, one without the whole picture, both from memory.
        NetworkImage thumb(nullptr, &cache);
        thumb.resize(box);
        thumb.setDecodeBox(box);
        QVERIFY(thumb.isInMemory(key));
        thumb.setSource(key, url);
        QCOMPARE(thumb.state(), NetworkImage::State::loaded);
        QCOMPARE(thumb.image().size(), small);
        NetworkImage large(nullptr, &cache);
        large.setSource(key, url);
        QCOMPARE(large.image().size(), picture);

        // A fresh memory: the small view waits for its own copy even when the full-size one of
        // the same picture, asked for by someone else, is decoded too.
        NetworkImageCache fresh(folder.path());
        NetworkImage waiting(nullptr, &fresh);
        waiting.resize(box);
        waiting.setDecodeBox(box);
        QSignalSpy freshFull(&fresh, &NetworkImageCache::imageReady);
        fresh.request(key, QUrl());
        waiting.setSource(key, QUrl());
        QTRY_COMPARE(waiting.state(), NetworkImage::State::loaded);
        QTRY_COMPARE(freshFull.size(), 1);
        QCOMPARE(waiting.image().size(), small);
        QCOMPARE(fresh.networkRequestCount(), 0);
    }

    void undecodableOrRefusedPicturesShowThePlaceholder_data() {
        QTest::addColumn<QString>("source"); // "broken": an uploaded non-picture; else the URL itself
        QTest::addColumn<int>("downloads");
        QTest::newRow("not a picture") << "broken" << 1;
        QTest::newRow("plain http elsewhere") << "http://example.com/a.png" << 0;
        QTest::newRow("file") << "file:///etc/hostname" << 0;
        QTest::newRow("no URL") << "" << 0;
    }
    void undecodableOrRefusedPicturesShowThePlaceholder() {
        QFETCH(QString, source);
        QFETCH(int, downloads);
        QString url = source;
        if (source == QLatin1String("broken")) {
            const AppImage broken = uploadBytes(QStringLiteral("broken.png"), QByteArray("definitely not a png"));
            url = awaitTask(images().getSignedUrl(broken.filePath()));
        }
        QTemporaryDir cacheDir;
        NetworkImageCache cache(cacheDir.path());
        NetworkImage view(nullptr, &cache);
        view.resize(40, 40);
        view.setSource(Uuid::v4(), QUrl(url));
        QCOMPARE(view.state(), NetworkImage::State::loading);
        QTRY_COMPARE(view.state(), NetworkImage::State::failed);
        QCOMPARE(cache.networkRequestCount(), downloads);
        QCOMPARE(view.grab().toImage().pixelColor(20, 20), AppTheme::colors().color(AppColorSlot::secondaryBackground));
        QCOMPARE(QDir(cacheDir.path()).entryList(QDir::Files).size(), 0); // nothing undecodable is kept
    }

    // A picture over the size cap fails without being kept; the disk cache stays within its budget by
    // removing the pictures used least recently.
    void picturesAreBoundedInSizeAndOnDisk() {
        QImage noise(64, 64, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) | 0xFF000000u);
        }
        auto picture = [&](const QString& name, QRgb corner) {
            QImage image = noise;
            image.setPixel(0, 0, corner);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            const AppImage stored = uploadBytes(name, bytes);
            return std::make_pair(stored.id(), QUrl(awaitTask(images().getSignedUrl(stored.filePath()))));
        };
        const auto a = picture(QStringLiteral("a.png"), qRgb(255, 0, 0));
        const auto b = picture(QStringLiteral("b.png"), qRgb(0, 255, 0));
        const auto c = picture(QStringLiteral("c.png"), qRgb(0, 0, 255));

        QTemporaryDir small;
        NetworkImageCache capped(small.path());
        capped.setMaxPictureBytes(1024);
        QSignalSpy refused(&capped, &NetworkImageCache::imageFailed);
        capped.request(a.first, a.second);
        QTRY_COMPARE(refused.size(), 1);
        QCOMPARE(QDir(small.path()).entryList(QDir::Files).size(), 0);

        QTemporaryDir folder;
        auto load = [&](const std::pair<QString, QUrl>& which) {
            NetworkImageCache cache(folder.path()); // a fresh memory each time: the disk is what counts
            QSignalSpy ready(&cache, &NetworkImageCache::imageReady);
            cache.request(which.first, which.second);
            QTRY_COMPARE(ready.size(), 1);
            QTest::qWait(20); // distinct times of last use
        };
        load(a);
        const qint64 onePicture = QDir(folder.path()).entryInfoList(QDir::Files).first().size();
        load(b);
        load(a); // from disk: now used more recently than b
        NetworkImageCache budgeted(folder.path());
        budgeted.setDiskBudgetBytes(onePicture * 2 + onePicture / 2);
        QSignalSpy ready(&budgeted, &NetworkImageCache::imageReady);
        budgeted.request(c.first, c.second);
        QTRY_COMPARE(ready.size(), 1);
        QTRY_COMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
        QVERIFY(budgeted.isOnDisk(a.first));
        QVERIFY(!budgeted.isOnDisk(b.first));
        QVERIFY(budgeted.isOnDisk(c.first));

        // Within its budget, a cache sums its folder once, on its first write, not on every one:
        // a picture costs the same however many are cached.
        QTemporaryDir roomy;
        NetworkImageCache tallied(roomy.path());
        QSignalSpy shown(&tallied, &NetworkImageCache::imageReady);
        for (const auto &which : {a, b, c}) tallied.request(which.first, which.second);
        QTRY_COMPARE(shown.size(), 3);
        QCOMPARE(QDir(roomy.path()).entryList(QDir::Files).size(), 3);
        QCOMPARE(tallied.diskListingCount(), 1);
    }

    // However many pictures were shown, the decoded ones in memory stay within the budget: the
    // least recently used go first, and one asked for again after it went comes back from disk.
    // A disk cache at its budget is pruned below it, so it is not listed again for every picture.
    void cachesStayWithinTheirBudgets() {
        const AppImage stored = uploadBytes(QStringLiteral("budget.png"), encoded(gradientPicture(QSize(100, 100)), "PNG"));
        const QUrl url(awaitTask(images().getSignedUrl(stored.filePath())));
        const auto key = [](int i) { return QStringLiteral("budget-%1").arg(i); };
        QTemporaryDir folder;
        NetworkImageCache cache(folder.path());
        cache.setMemoryBudgetKb(100); // two of these pictures (39 KB each decoded)
        QSignalSpy ready(&cache, &NetworkImageCache::imageReady);
        cache.request(key(0), url);
        QTRY_COMPARE(ready.size(), 1);
        const qint64 onePicture = QDir(folder.path()).entryInfoList(QDir::Files).first().size();
        cache.setDiskBudgetBytes(onePicture * 10 + onePicture / 2);
        for (int i = 1; i < 12; ++i) {
            cache.request(key(i), url);
            QTRY_COMPARE(ready.size(), i + 1);
            QVERIFY(cache.memoryKb() <= 100);
            QTest::qWait(5); // distinct times of last use
        }
        QVERIFY(!cache.cached(key(11)).isNull());
        QVERIFY(cache.cached(key(0)).isNull());
        // Listed on the first write and once when the eleventh picture passed the budget: pruned
        // then to nine pictures, the twelfth fits without a listing.
        QCOMPARE(cache.diskListingCount(), 2);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 10);
        QVERIFY(cache.isOnDisk(key(11)));
        QVERIFY(!cache.isOnDisk(key(1)));

        // Gone from memory, still on disk: shown again without a download.
        const int downloads = cache.networkRequestCount();
        QVERIFY(cache.cached(key(5)).isNull());
        QVERIFY(cache.request(key(5), QUrl()).isNull());
        QTRY_VERIFY(!cache.cached(key(5)).isNull());
        QCOMPARE(cache.networkRequestCount(), downloads);
        QVERIFY(cache.memoryKb() <= 100);
    }

    // Many pictures asked for at once (a fast scroll): only a few are downloaded ahead of the
    // decoding threads, the others wait as their address, and the ones asked for last go first;
    // every one still arrives, each downloaded once.
    void fewPicturesAreFetchedAheadOfTheirDecoding() {
        const AppImage stored = uploadBytes(QStringLiteral("ahead.png"), encoded(gradientPicture(QSize(60, 40)), "PNG"));
        const QUrl url(awaitTask(images().getSignedUrl(stored.filePath())));
        const auto key = [](int i) { return QStringLiteral("ahead-%1").arg(i); };
        constexpr int kAsked = 60;
        QTemporaryDir folder;
        NetworkImageCache cache(folder.path());
        QStringList arrived;
        connect(&cache, &NetworkImageCache::imageReady, &cache, [&](const QString &which) { arrived << which; });
        for (int i = 0; i < kAsked; ++i) QVERIFY(cache.request(key(i), url).isNull());
        QVERIFY(cache.networkRequestCount() < kAsked / 2);
        for (int i = 0; i < kAsked; ++i) QVERIFY(cache.isLoading(key(i)));
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), kAsked, 30000);
        QCOMPARE(cache.networkRequestCount(), kAsked);
        // The last one asked for did not wait for all the ones asked for before it.
        QVERIFY(arrived.indexOf(key(kAsked - 1)) < kAsked / 2);
    }

    // Views scrolled past before their picture's turn: its download is never made, unless another
    // caller still waits for it; asked for again, it comes.
    void picturesNoViewWaitsForAreNotFetched() {
        const AppImage stored = uploadBytes(QStringLiteral("passed.png"), encoded(gradientPicture(QSize(60, 40)), "PNG"));
        const QUrl url(awaitTask(images().getSignedUrl(stored.filePath())));
        const auto key = [](int i) { return QStringLiteral("passed-%1").arg(i); };
        constexpr int kViews = 60;
        constexpr int kLeft = 50; // the views that move on
        QTemporaryDir folder;
        NetworkImageCache cache(folder.path());
        std::vector<std::unique_ptr<NetworkImage>> views;
        for (int i = 0; i < kViews; ++i) {
            views.push_back(std::make_unique<NetworkImage>(nullptr, &cache));
            views.back()->setDecodeBox(QSize(40, 40));
            views.back()->setSource(key(i), url);
        }
        const int started = cache.networkRequestCount();
        QVERIFY(started < kViews / 2);
        // A caller that never lets go also asks for one of them.
        QVERIFY(cache.request(key(started + 4), url, QSize(40, 40)).isNull());
        for (int i = 0; i < kLeft; ++i) {
            if (i % 2 == 0) views[i]->clear();
            else views[i]->setSource(QStringLiteral("elsewhere-%1").arg(i), QUrl());
        }
        QVERIFY(!cache.isLoading(key(started + 1), QSize(40, 40)));
        QVERIFY(cache.isLoading(key(started + 4), QSize(40, 40)));
        for (int i = kLeft; i < kViews; ++i) QTRY_COMPARE(views[i]->state(), NetworkImage::State::loaded);
        QTRY_VERIFY(!cache.cached(key(started + 4), QSize(40, 40)).isNull());
        QTRY_VERIFY(!cache.isLoading(key(0), QSize(40, 40)));
        QCOMPARE(cache.networkRequestCount(), started + 1 + (kViews - kLeft));

        views[started + 1]->setSource(key(started + 1), url);
        QTRY_COMPARE(views[started + 1]->state(), NetworkImage::State::loaded);
    }

    void onlyHttpsOrTheLocalStandInIsFetched_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("dev");
        QTest::addColumn<bool>("prod");
        QTest::newRow("https") << "https://cdn.example.test/a.png" << true << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:4000/a.png" << true << false;
        QTest::newRow("localhost http") << "http://localhost/a.png" << true << false;
        QTest::newRow("remote http") << "http://cdn.example.test/a.png" << false << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png" << false << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false << false;
    }
    void onlyHttpsOrTheLocalStandInIsFetched() {
        QFETCH(QString, url);
        QFETCH(bool, dev);
        QFETCH(bool, prod);
        QCOMPARE(NetworkImageCache::isFetchable(QUrl(url)), dev);
        Constants::setFlavor(Flavor::prod);
        const bool inProd = NetworkImageCache::isFetchable(QUrl(url));
        Constants::setFlavor(Flavor::dev);
        QCOMPARE(inProd, prod);
    }

    void avatarWithoutOwnPictureNeedsNoFetch() {
        AvatarImage nobody(std::nullopt, 40, nullptr, _alice->get());
        QCOMPARE(nobody.shown(), AvatarImage::Shown::letter);
        QCOMPARE(nobody.grab().toImage().pixelColor(20, 5), QColor::fromRgba(0xFF43A047)); // "?" on the second colour

        // "custom" without a picture id: the preset picture, or the letter when it has no URL.
        AvatarImage emptyPreset(member(QStringLiteral("Hana"), QStringLiteral("custom"), std::nullopt, QString()), 40,
                                nullptr, _alice->get());
        QCOMPARE(emptyPreset.shown(), AvatarImage::Shown::letter);
        QCOMPARE(emptyPreset.fetchCount(), 0);

        const AppImage preset = uploadBytes(QStringLiteral("preset.png"), pngBytes(Qt::blue));
        const QString presetUrl = awaitTask(images().getSignedUrl(preset.filePath()));
        AvatarImage withPreset(member(QStringLiteral("Hana"), QStringLiteral("preset"), std::nullopt, presetUrl), 40,
                               nullptr, _alice->get());
        QTRY_COMPARE(withPreset.shown(), AvatarImage::Shown::picture);
        QCOMPARE(withPreset.fetchCount(), 0);
        QCOMPARE(withPreset.grab().toImage().pixelColor(20, 20), QColor(Qt::blue));
        // Outside the circle stays clear.
        QCOMPARE(withPreset.grab().toImage().pixelColor(0, 0).alpha(), 0);

        // Drawn into another widget's painting (a row header), hidden itself: the same picture,
        // and the letter disc while there is none.
        withPreset.hide();
        const auto paintedInto = [](const AvatarImage &avatar) {
            QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            avatar.paintInto(painter, QRectF(10, 10, 32, 32));
            return canvas;
        };
        QCOMPARE(paintedInto(withPreset).pixelColor(26, 26), QColor(Qt::blue));
        QCOMPARE(paintedInto(withPreset).pixelColor(11, 11).alpha(), 0);
        QCOMPARE(paintedInto(nobody).pixelColor(26, 13), QColor::fromRgba(0xFF43A047));
    }

    void avatarFetchesTheOwnPicture() {
        // The member's own picture, in their own folder of the household.
        const QString imageId = Uuid::v4();
        const QString path = kSato + QStringLiteral("/avatars/") + kAliceInSato + QStringLiteral("/me.png");
        awaitTask((*_alice)->storage().from(QStringLiteral("app_images")).upload(path, pngBytes(Qt::green),
                                                                                 QStringLiteral("image/png"),
                                                                                 QStringLiteral("3600"), true));
        _backend->sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, size, type) "
                                     "values ('%1', '%2', '%3', 1, 'png')")
                          .arg(imageId, kSato, path));

        AvatarImage avatar(member(QStringLiteral("alice"), QStringLiteral("custom"), imageId), 40, nullptr,
                           _alice->get());
        QCOMPARE(avatar.shown(), AvatarImage::Shown::loading);
        QCOMPARE(avatar.grab().toImage().pixelColor(20, 3), AppTheme::colors().color(AppColorSlot::secondaryBackground));
        QTRY_COMPARE(avatar.shown(), AvatarImage::Shown::picture);
        QCOMPARE(avatar.grab().toImage().pixelColor(20, 20), QColor(Qt::green));

        // A new name only redraws; a new picture id fetches again, and a missing row gives the letter.
        avatar.setUser(member(QStringLiteral("Alice A."), QStringLiteral("custom"), imageId));
        QCOMPARE(avatar.fetchCount(), 1);
        avatar.setUser(member(QStringLiteral("alice"), QStringLiteral("custom"), Uuid::v4()));
        QCOMPARE(avatar.fetchCount(), 2);
        QTRY_VERIFY(!avatar.isLoading());
        QCOMPARE(avatar.shown(), AvatarImage::Shown::letter);
        QCOMPARE(avatar.customAvatarUrl(), std::nullopt);
        QCOMPARE(avatar.grab().toImage().pixelColor(20, 3), QColor::fromRgba(0xFFFFD54F));

        // A picture outside the member's own folder is never used.
        const QString elsewhere = Uuid::v4();
        _backend->sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, size, type) "
                                     "values ('%1', '%2', '%3', 1, 'png')")
                          .arg(elsewhere, kSato, kSato + QStringLiteral("/someone-else.png")));
        QCOMPARE(failureText([&] { awaitTask(AvatarImage::getCustomAvatarUrl(_alice->get(), elsewhere, kAliceInSato)); }),
                 QStringLiteral("Exception: Avatar image not found"));

        SignedInClient nobody(*_backend, QString());
        QCOMPARE(failureText([&] { awaitTask(AvatarImage::getCustomAvatarUrl(nobody.get(), imageId, kAliceInSato)); }),
                 QStringLiteral("Exception: Not authenticated"));
        QCOMPARE(failureText([&] {
                     awaitTask(AvatarImage::getCustomAvatarUrl(_alice->get(), imageId, QStringLiteral("20000000-0000-4000-8000-000000000099")));
                 }),
                 QStringLiteral("Exception: Group not found"));

        // An avatar that goes away while its fetch runs is left alone by the late result.
        auto* gone = new AvatarImage(member(QStringLiteral("x"), QStringLiteral("custom"), imageId), 24, nullptr,
                                     _alice->get());
        delete gone;
        QTest::qWait(300); // the late result arrives with no view to update; nothing may crash
    }
};

QTEST_MAIN(MediaWidgetsTest)
#include "media_widgets_test.moc"
