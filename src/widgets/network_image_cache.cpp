#include "widgets/network_image_cache.h"

#include "foundation/constants.h"
#include "foundation/core/allocator.h"
#include "widgets/mapped_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <atomic>
#include <memory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcImageCache, "kivelo.widgets.NetworkImageCache")

// Decoded images kept in memory, in kilobytes. A screen of grid tiles at twice the pixels takes
// about 25 MiB; this holds two to three such screens besides the avatars and cards of the other
// pages, so scrolling back a little finds its pictures in memory and further back on disk.
constexpr int kMemoryBudgetKb = 64 * 1024;

// Memory freed by decoding is handed back to the system (Allocator::releaseFreed) while the decodes
// go on, once the client's resident size has grown by this much since the last release (a decoding
// thread looks every so many decodes), and once the decodes have run out (the scroll stopped). A
// scroll through tens of thousands of pictures frees their bytes and evicted copies continually, on
// the window's thread, the network threads and the decoding threads, and glibc keeps what an arena
// freed in its middle resident for good: without releases during a scroll the client grows past
// 280 MiB by 30,000 pictures. A release walks every arena holding its lock (20–30 ms, longer under
// load) and an allocation of the window's thread that misses its thread cache waits for it, so
// releases are few: about ten in a scroll through 40,000 pictures, where one every 1,024 decodes
// made forty, a few of which held a scroll step past 40 ms. Most of the growth is the rows
// themselves, which a release leaves alone.
constexpr long kReleaseGrowthKb = 24 * 1024;
constexpr int kDecodesPerResidentLook = 64;
constexpr int kDecodesBeforeIdleTrim = 64;
constexpr int kIdleTrimDelayMs = 1000;

// How many pictures may be downloading or waiting for a decoding thread at once; the others wait as
// their key and address only, the ones asked for last going first (the tiles now in view). The two
// decoding threads are what limits a long scroll: downloaded all at once, every picture scrolled past
// waited in memory, bytes and all, for its turn to be decoded (tens of MiB behind a fast scroll).
constexpr int kPicturesAhead = 16;

constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

// Removes the files used least recently (a file's modification time is its last use) until the
// folder holds at most `keep` bytes; answers what it then holds.
qint64 pruneFolder(const QString& folder, qint64 keep) {
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    qint64 total = 0;
    for (const QFileInfo& file : std::as_const(files)) total += file.size();
    // Newest first: remove from the end.
    while (total > keep && !files.isEmpty()) {
        const QFileInfo oldest = files.takeLast();
        if (QFile::remove(oldest.absoluteFilePath())) total -= oldest.size();
    }
    return total;
}

} // namespace

// What the disk folder holds, kept by the writes: a write lists the folder (a look-up of every
// cached file) only the first time and when the sum passes the budget, not on every picture, so a
// picture costs the same however many are cached. Removals elsewhere only make the sum too high,
// which brings the next listing (and its true sum) sooner.
struct NetworkImageCache::DiskTally {
    QMutex mutex;
    qint64 bytes = -1; // not listed yet
    std::atomic<int> listings = 0;
};

namespace {

// The steps small copies are decoded at: from 32 px on each at most 1.5 times the one below, so a
// copy holds at most about twice the pixels its box needs, and one picture has few copies however
// its views vary.
constexpr std::array<int, 12> kDecodeSides = {16, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};

QString memoryKeyOf(const QString& key, int side) {
    return side == 0 ? key : key + QLatin1Char('\0') + QString::number(side);
}

// Decodes on a worker thread; a picture fetched from the network is also written to the disk
// cache there (a synced write on the GUI thread would stall it for every picture), and the cache
// is then brought back within its budget. A picture from the disk cache (`readPath`) is read there
// too, and marked as used: a busy disk then never holds up the window. With a `side`, the picture
// is decoded only as large as it takes to cover a square of that side (never larger than it is):
// JPEG decodes at a fraction of its size directly, other formats are scaled down as they are read.
QImage decodeBytes(QByteArray bytes, const QString& readPath, qint64 maxBytes, int side, const QString& savePath,
                   qint64 diskBudget, const std::shared_ptr<NetworkImageCache::DiskTally>& tally,
                   const std::shared_ptr<Allocator::GrowthRelease>& release, bool lookAtResident) {
    const auto releaseAfter = qScopeGuard([&release, lookAtResident] {
        if (lookAtResident && release->claim(Allocator::residentKb())) {
            Allocator::releaseFreed();
            release->released(Allocator::residentKb());
        }
    });
    if (!readPath.isEmpty()) {
        QFile file(readPath);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return {};
        // Used now: the least recently used pictures are the ones pruned.
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        bytes = file.readAll();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    const auto covering = [side](QSize size) { return size.scaled(side, side, Qt::KeepAspectRatioByExpanding); };
    if (side > 0 && full.isValid() && covering(full).width() < full.width()) {
        reader.setScaledSize(covering(full));
    }
    QImage image = reader.read();
    // A format that did not tell its size up front is scaled down once read.
    if (side > 0 && !image.isNull() && !full.isValid() && covering(image.size()).width() < image.width()) {
        image = image.scaled(covering(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Kept by the cache until it is evicted on the window's thread: in a mapping of its own, that
    // gives its memory back at once, while the decode's own copy is freed here and reused by the next.
    image = imageInOwnMapping(image);
    if (!image.isNull() && !savePath.isEmpty()) {
        QSaveFile file(savePath);
        if (file.open(QIODevice::WriteOnly) && file.setPermissions(kPrivateFile) && file.write(bytes) == bytes.size() &&
            file.commit()) {
            QMutexLocker lock(&tally->mutex);
            if (tally->bytes >= 0) tally->bytes += bytes.size();
            if (tally->bytes < 0 || tally->bytes > diskBudget) {
                ++tally->listings;
                // Pruned below the budget by a tenth of it: pruned just to the budget, the very next
                // picture would pass it again and list every cached file once more, for every
                // picture from then on.
                tally->bytes = pruneFolder(QFileInfo(savePath).absolutePath(),
                                           tally->bytes < 0 ? diskBudget : diskBudget - diskBudget / 10);
            }
        }
    }
    return image;
}

} // namespace

NetworkImageCache::NetworkImageCache(QString directory, QObject* parent)
    : QObject(parent), _directory(std::move(directory)), _network(new QNetworkAccessManager(this)),
      _diskTally(std::make_shared<DiskTally>()),
      _release(std::make_shared<Allocator::GrowthRelease>(kReleaseGrowthKb)), _decoders(std::make_unique<QThreadPool>()) {
    // Pictures are decoded on two threads of their own that stay for the cache's life, not on the
    // global pool's threads that come and go: memory a decode frees goes back to the same few
    // allocator arenas and is reused by the next picture, instead of staying behind, fragmented, in
    // an arena per pool thread (after scrolling tens of thousands of pictures, hundreds of MiB).
    _decoders->setMaxThreadCount(2);
    _decoders->setExpiryTimeout(-1);
    _decoders->setObjectName(QStringLiteral("NetworkImageCache decoders"));
    // The pictures are the household's: only this account may list or read them. Tightening the
    // folders also covers files an earlier version left readable by others.
    QStringList privateFolders;
    if (_directory.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        _directory = base + QStringLiteral("/images");
        privateFolders << base;
    }
    privateFolders << _directory;
    QDir().mkpath(_directory);
    for (const QString& folder : std::as_const(privateFolders)) {
        QFile::setPermissions(folder, kPrivateFolder);
    }
    _memory.setMaxCost(kMemoryBudgetKb);
    _idleTrim = new QTimer(this);
    _idleTrim->setSingleShot(true);
    _idleTrim->setInterval(kIdleTrimDelayMs);
    connect(_idleTrim, &QTimer::timeout, this, [this] {
        if (!_decoding.isEmpty() || !_downloading.isEmpty()) return;
        _decodesSinceTrim = 0;
        (void)QtConcurrent::run(_decoders.get(), [release = _release] {
            Allocator::releaseFreed();
            release->released(Allocator::residentKb());
        });
    });
}

NetworkImageCache::~NetworkImageCache() = default;

int NetworkImageCache::diskListingCount() const { return _diskTally->listings; }

NetworkImageCache& NetworkImageCache::instance() {
    static QPointer<NetworkImageCache> shared;
    if (shared.isNull()) {
        shared = new NetworkImageCache(QString(), QCoreApplication::instance());
    }
    return *shared;
}

bool NetworkImageCache::isFetchable(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() == QLatin1String("http") && Constants::flavor() == Flavor::dev) {
        const QString host = url.host();
        return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    }
    return false;
}

QString NetworkImageCache::filePathFor(const QString& key) const {
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return _directory + QLatin1Char('/') + QString::fromLatin1(digest);
}

int NetworkImageCache::decodeSide(QSize covers) {
    if (covers.isEmpty()) return 0;
    const int longer = qMax(covers.width(), covers.height());
    for (const int side : kDecodeSides) {
        if (side >= longer) return side;
    }
    return 0;
}

QImage NetworkImageCache::cached(const QString& key, QSize covers) const {
    const QImage* image = _memory.object(memoryKeyOf(key, decodeSide(covers)));
    return image != nullptr ? *image : QImage();
}

bool NetworkImageCache::isOnDisk(const QString& key) const { return QFile::exists(filePathFor(key)); }

bool NetworkImageCache::isLoading(const QString& key, QSize covers) const {
    const int side = decodeSide(covers);
    return _decoding.contains(memoryKeyOf(key, side)) || _downloading.value(key).contains(side);
}

QImage NetworkImageCache::request(const QString& key, const QUrl& url, QSize covers) {
    const int side = decodeSide(covers);
    const QString memoryKey = memoryKeyOf(key, side);
    if (const QImage* image = _memory.object(memoryKey)) {
        return *image;
    }
    ++_waiters[memoryKey];
    if (_decoding.contains(memoryKey)) {
        return {};
    }
    if (const auto waiting = _downloading.find(key); waiting != _downloading.end()) {
        // Its bytes are on the way for another size: this one is decoded from them as well.
        waiting->insert(side);
        return {};
    }
    if (!_memoryOnly.contains(key) && QFile::exists(filePathFor(key))) {
        loadFromDisk(key, side, url);
    } else {
        fetch(key, side, url);
    }
    return {};
}

QImage NetworkImageCache::requestInMemory(const QString& key, const QUrl& url, QSize covers) {
    _memoryOnly.insert(key);
    return request(key, url, covers);
}

void NetworkImageCache::forget(const QString& key, QSize covers) {
    const int side = decodeSide(covers);
    const auto waiters = _waiters.find(memoryKeyOf(key, side));
    if (waiters == _waiters.end() || --*waiters > 0) return;
    _waiters.erase(waiters);
    // Only a download still waiting for its turn is let go: one under way is finished and its
    // picture kept (there are few of them, see kPicturesAhead).
    const auto at = _waitingAt.find(key);
    if (at == _waitingAt.end()) return;
    const auto sides = _downloading.find(key);
    if (sides != _downloading.end()) {
        sides->remove(side);
        if (!sides->isEmpty()) return;
        _downloading.erase(sides);
    }
    _waitingDownloads.erase(*at);
    _waitingAt.erase(at);
}

void NetworkImageCache::loadFromDisk(const QString& key, int side, const QUrl& url) {
    // Read on the decoding thread; a file that cannot be read, is over the cap or does not decode
    // is removed there and the picture fetched again.
    decode(key, side, QByteArray(), true, false, url);
}

void NetworkImageCache::fetch(const QString& key, int side, const QUrl& url) {
    if (const auto waiting = _downloading.find(key); waiting != _downloading.end()) {
        waiting->insert(side);
        return;
    }
    _downloading.insert(key, {side});
    _waitingAt.insert(key, _waitingDownloads.insert(_waitingDownloads.end(), {key, url}));
    startWaitingDownloads();
}

void NetworkImageCache::startWaitingDownloads() {
    while (!_waitingDownloads.empty() && _downloadsRunning + _decoding.size() < kPicturesAhead) {
        const auto [key, url] = std::move(_waitingDownloads.back());
        _waitingDownloads.pop_back();
        _waitingAt.remove(key);
        download(key, url);
    }
}

void NetworkImageCache::download(const QString& key, const QUrl& url) {
    // The sizes waiting for these bytes fail together.
    const auto fail = [this, key] {
        if (const auto sides = _downloading.find(key); sides != _downloading.end()) {
            for (const int side : *sides) _waiters.remove(memoryKeyOf(key, side));
            _downloading.erase(sides);
            emit imageFailed(key);
        }
    };
    if (!isFetchable(url)) {
        qCWarning(lcImageCache) << "refusing to fetch an image over" << (url.scheme().isEmpty() ? "no scheme" : url.scheme());
        // Reported on the next turn of the event loop, like every other outcome.
        QMetaObject::invokeMethod(this, fail, Qt::QueuedConnection);
        return;
    }
    ++_networkRequests;
    ++_downloadsRunning;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = _network->get(request);
    // A picture over the size cap is cut off as soon as it shows (its announced length or the
    // bytes received so far), never read whole into memory.
    const qint64 cap = _maxPictureBytes;
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap, tooLarge](qint64 received, qint64 total) {
        if (!*tooLarge && (received > cap || total > cap)) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, url, tooLarge, fail] {
        reply->deleteLater();
        --_downloadsRunning;
        // The next ones start once this one's decodes are handed in (they count as ahead too).
        const auto next = qScopeGuard([this] { startWaitingDownloads(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge) {
            qCWarning(lcImageCache) << "a picture is larger than" << _maxPictureBytes << "bytes; not shown";
            fail();
            return;
        }
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            qCDebug(lcImageCache) << "image download failed, status" << status;
            fail();
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Written to the disk cache once, however many sizes are decoded (never for a key kept
        // in memory only).
        bool save = !_memoryOnly.contains(key);
        for (const int side : _downloading.take(key)) {
            decode(key, side, bytes, false, save, url);
            save = false;
        }
    });
}

void NetworkImageCache::decode(const QString& key, int side, const QByteArray& bytes, bool fromDisk, bool save,
                               const QUrl& url) {
    ++_decodes;
    _idleTrim->stop();
    const QString memoryKey = memoryKeyOf(key, side);
    _decoding.insert(memoryKey);
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key, side, memoryKey, fromDisk, url] {
        watcher->deleteLater();
        _decoding.remove(memoryKey);
        const auto next = qScopeGuard([this] { startWaitingDownloads(); });
        const QImage image = watcher->result();
        if (image.isNull() && fromDisk) {
            // A damaged (or unreadable, or oversized) cache file: drop it and fetch the picture again.
            QFile::remove(filePathFor(key));
            fetch(key, side, url);
            return;
        }
        finish(key, side, image);
        // Once the decodes have run out, and no other has started for a second since (not between
        // two steps of a scroll): a decode started meanwhile stops the timer, the next end of the
        // decodes starts it anew.
        if (++_decodesSinceTrim >= kDecodesBeforeIdleTrim && _decoding.isEmpty() && _downloading.isEmpty()) {
            _idleTrim->start();
        }
    });
    const bool lookAtResident = _decodes % kDecodesPerResidentLook == 0;
    watcher->setFuture(QtConcurrent::run(_decoders.get(), &decodeBytes, bytes, fromDisk ? filePathFor(key) : QString(),
                                         _maxPictureBytes, side, save ? filePathFor(key) : QString(), _diskBudgetBytes,
                                         _diskTally, _release, lookAtResident));
}

void NetworkImageCache::finish(const QString& key, int side, const QImage& image) {
    _waiters.remove(memoryKeyOf(key, side));
    if (image.isNull()) {
        emit imageFailed(key);
        return;
    }
    _memory.insert(memoryKeyOf(key, side), new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    if (side == 0) {
        emit imageReady(key, image);
    } else {
        emit scaledImageReady(key, side, image);
    }
}

} // namespace kivelo
