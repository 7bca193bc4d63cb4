#include "widgets/network_image_cache.h"

#include "foundation/constants.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcImageCache, "kivelo.widgets.NetworkImageCache")

// Decoded images kept in memory, in kilobytes.
constexpr int kMemoryBudgetKb = 96 * 1024;

constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

// Removes the files used least recently (a file's modification time is its last use) until the
// folder holds at most `budget` bytes; answers what it then holds.
qint64 pruneFolder(const QString& folder, qint64 budget) {
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    qint64 total = 0;
    for (const QFileInfo& file : std::as_const(files)) total += file.size();
    // Newest first: remove from the end.
    while (total > budget && !files.isEmpty()) {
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

// Decodes on a worker thread; a picture fetched from the network is also written to the disk
// cache there (a synced write on the GUI thread would stall it for every picture), and the cache
// is then brought back within its budget.
QImage decodeBytes(const QByteArray& bytes, const QString& savePath, qint64 diskBudget,
                   const std::shared_ptr<NetworkImageCache::DiskTally>& tally) {
    QImage image;
    image.loadFromData(bytes);
    if (!image.isNull() && !savePath.isEmpty()) {
        QSaveFile file(savePath);
        if (file.open(QIODevice::WriteOnly) && file.setPermissions(kPrivateFile) && file.write(bytes) == bytes.size() &&
            file.commit()) {
            QMutexLocker lock(&tally->mutex);
            if (tally->bytes >= 0) tally->bytes += bytes.size();
            if (tally->bytes < 0 || tally->bytes > diskBudget) {
                ++tally->listings;
                tally->bytes = pruneFolder(QFileInfo(savePath).absolutePath(), diskBudget);
            }
        }
    }
    return image;
}

} // namespace

NetworkImageCache::NetworkImageCache(QString directory, QObject* parent)
    : QObject(parent), _directory(std::move(directory)), _network(new QNetworkAccessManager(this)),
      _diskTally(std::make_shared<DiskTally>()) {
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

QImage NetworkImageCache::cached(const QString& key) const {
    const QImage* image = _memory.object(key);
    return image != nullptr ? *image : QImage();
}

bool NetworkImageCache::isOnDisk(const QString& key) const { return QFile::exists(filePathFor(key)); }

QImage NetworkImageCache::request(const QString& key, const QUrl& url) {
    if (const QImage* image = _memory.object(key)) {
        return *image;
    }
    if (_inFlight.contains(key)) {
        return {};
    }
    _inFlight.insert(key, true);
    if (QFile::exists(filePathFor(key))) {
        loadFromDisk(key, url);
    } else {
        download(key, url);
    }
    return {};
}

void NetworkImageCache::loadFromDisk(const QString& key, const QUrl& url) {
    QFile file(filePathFor(key));
    if (!file.open(QIODevice::ReadOnly) || file.size() > _maxPictureBytes) {
        file.close();
        QFile::remove(filePathFor(key));
        download(key, url);
        return;
    }
    // Used now: the least recently used pictures are the ones pruned.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    decode(key, file.readAll(), true, url);
}

void NetworkImageCache::download(const QString& key, const QUrl& url) {
    if (!isFetchable(url)) {
        qCWarning(lcImageCache) << "refusing to fetch an image over" << (url.scheme().isEmpty() ? "no scheme" : url.scheme());
        // Reported on the next turn of the event loop, like every other outcome.
        QMetaObject::invokeMethod(this, [this, key] { finish(key, QImage()); }, Qt::QueuedConnection);
        return;
    }
    ++_networkRequests;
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
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, url, tooLarge] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge) {
            qCWarning(lcImageCache) << "a picture is larger than" << _maxPictureBytes << "bytes; not shown";
            finish(key, QImage());
            return;
        }
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            qCDebug(lcImageCache) << "image download failed, status" << status;
            finish(key, QImage());
            return;
        }
        decode(key, reply->readAll(), false, url);
    });
}

void NetworkImageCache::decode(const QString& key, const QByteArray& bytes, bool fromDisk, const QUrl& url) {
    ++_decodes;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key, fromDisk, url] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        if (image.isNull() && fromDisk) {
            // A damaged cache file: drop it and fetch the picture again.
            QFile::remove(filePathFor(key));
            download(key, url);
            return;
        }
        finish(key, image);
    });
    watcher->setFuture(QtConcurrent::run(&decodeBytes, bytes, fromDisk ? QString() : filePathFor(key), _diskBudgetBytes,
                                         _diskTally));
}

void NetworkImageCache::finish(const QString& key, const QImage& image) {
    _inFlight.remove(key);
    if (image.isNull()) {
        emit imageFailed(key);
        return;
    }
    _memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    emit imageReady(key, image);
}

} // namespace kivelo
