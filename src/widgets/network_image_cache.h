#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>

#include <list>
#include <memory>
#include <utility>

class QNetworkAccessManager;
class QThreadPool;
class QTimer;

namespace kivelo::Allocator {
class GrowthRelease;
}

namespace kivelo {

// Pictures from the network for every image view of the process: one long-lived network manager,
// a disk cache and a cache of decoded images in memory, both keyed by a stable key (the image id
// or the object key, never the URL: signed URLs change at every signing), and one download per
// key however many views ask for it. Decoding runs on a worker thread; views hear the result
// through imageReady() (full size), scaledImageReady() (decoded small) and imageFailed().
//
// A view that shows a picture small (an avatar, a list thumbnail, a grid tile) asks for it with the
// size in pixels it covers: the picture is then decoded just large enough to cover that box (JPEG
// decodes such a copy cheaply; other formats are scaled down right after decoding), and only that
// copy is kept. Sizes are rounded up to a few steps (`decodeSide`), each kept apart from the others
// and from the full-size picture under the same key.
//
// Only https URLs are fetched; in the dev flavour also http on a loopback address (the local
// stand-in). URLs never reach the log.
class NetworkImageCache : public QObject {
    Q_OBJECT

public:
    // `directory`: where the downloaded bytes are kept (the user's cache folder by default). The
    // folder and the files in it are private to the account (0700 and 0600).
    explicit NetworkImageCache(QString directory = {}, QObject* parent = nullptr);
    ~NetworkImageCache() override;

    // The cache the image views use.
    static NetworkImageCache& instance();

    // The decoded image when it is in memory; otherwise starts loading it (from disk, else from
    // `url`) unless that is under way, and returns a null image. The outcome arrives through
    // imageReady (or scaledImageReady when `covers` asks for a small copy) or imageFailed for `key`.
    // `covers`: the box in pixels the picture is shown to cover; empty (or larger than the largest
    // step) for the picture at full size.
    QImage request(const QString& key, const QUrl& url, QSize covers = {});
    // As request(), for views whose pictures are kept in memory only: the picture under `key` is
    // neither read from nor written to the disk cache (give such views keys of their own).
    QImage requestInMemory(const QString& key, const QUrl& url, QSize covers = {});
    // The decoded image if it is in memory (at full size, or the copy decoded for `covers`).
    QImage cached(const QString& key, QSize covers = {}) const;
    // Whether the picture's bytes are kept on disk (request() then needs no URL for it).
    bool isOnDisk(const QString& key) const;
    // Whether the picture (at full size, or the copy for `covers`) is on its way.
    bool isLoading(const QString& key, QSize covers = {}) const;
    // A view that asked for the picture (and was answered with a null image) no longer waits for it.
    // Once no view that asked waits for it, a download that has not started yet is not made: a fast
    // scroll then leaves behind only the pictures still in view, not every one it passed. Callers
    // that never let go keep their picture coming, as before.
    void forget(const QString& key, QSize covers = {});

    // The step a box is decoded for: the side of the square the decoded picture covers, at least
    // the box's longer side; 0 for the picture at full size (an empty box, or one larger than the
    // largest step).
    static int decodeSide(QSize covers);

    // Whether a URL may be fetched at all.
    static bool isFetchable(const QUrl& url);

    QString directory() const { return _directory; }
    // How many downloads were started (the disk and memory hits are not counted).
    int networkRequestCount() const { return _networkRequests; }
    // How many pictures were decoded (from the network or the disk; memory hits are not counted).
    int decodeCount() const { return _decodes; }
    // How many times a write listed the disk folder to sum or prune it.
    int diskListingCount() const;
    // What the decoded pictures kept in memory take, in kilobytes (bounded by the cache's budget).
    int memoryKb() const { return int(_memory.totalCost()); }
    // What the decoded pictures may take in memory, in kilobytes; past it the ones used least
    // recently are dropped (a view showing one keeps its own copy, and one asked for again is read
    // from disk).
    void setMemoryBudgetKb(int kilobytes) { _memory.setMaxCost(kilobytes); }
    int memoryBudgetKb() const { return int(_memory.maxCost()); }
    // Forgets the decoded images (the disk cache stays).
    void clearMemory() { _memory.clear(); }

    // A picture larger than this is not downloaded further (nor read from disk) and fails: a
    // picture another member stored must not fill this client's memory.
    static constexpr qint64 kDefaultMaxPictureBytes = 25LL * 1024 * 1024;
    // What the disk cache may hold; past it the pictures used least recently are removed.
    static constexpr qint64 kDefaultDiskBudgetBytes = 512LL * 1024 * 1024;
    void setMaxPictureBytes(qint64 bytes) { _maxPictureBytes = bytes; }
    void setDiskBudgetBytes(qint64 bytes) { _diskBudgetBytes = bytes; }

signals:
    // The picture at full size.
    void imageReady(const QString& key, const QImage& image);
    // The copy decoded for boxes of step `side` (see decodeSide).
    void scaledImageReady(const QString& key, int side, const QImage& image);
    // Neither could be had (a failed download, a picture over the cap, bytes that do not decode).
    void imageFailed(const QString& key);

private:
    QString filePathFor(const QString& key) const;
    void loadFromDisk(const QString& key, int side, const QUrl& url);
    void fetch(const QString& key, int side, const QUrl& url);
    void download(const QString& key, const QUrl& url);
    void decode(const QString& key, int side, const QByteArray& bytes, bool fromDisk, bool save, const QUrl& url);
    void finish(const QString& key, int side, const QImage& image);
    // Starts the downloads waiting for their turn, newest first, while fewer than kPicturesAhead
    // pictures are downloading or decoding.
    void startWaitingDownloads();

    QString _directory;
    QNetworkAccessManager* _network;
    QCache<QString, QImage> _memory; // by memory key: the key, and the step for a small copy
    QHash<QString, QSet<int>> _downloading; // key -> the steps (0: full size) waiting for its bytes
    QSet<QString> _decoding;                // memory keys being decoded
    QSet<QString> _memoryOnly;              // keys never read from or written to disk
    // Keys not downloading yet, the newest last, and where each stands in that list.
    std::list<std::pair<QString, QUrl>> _waitingDownloads;
    QHash<QString, std::list<std::pair<QString, QUrl>>::iterator> _waitingAt;
    QHash<QString, int> _waiters; // by memory key: the requests answered with a null image, not let go yet
    int _downloadsRunning = 0;
    int _networkRequests = 0;
    int _decodes = 0;
    int _decodesSinceTrim = 0; // see kDecodesBeforeIdleTrim
    QTimer* _idleTrim = nullptr;
    qint64 _maxPictureBytes = kDefaultMaxPictureBytes;
    qint64 _diskBudgetBytes = kDefaultDiskBudgetBytes;

public:
    struct DiskTally; // shared with the writes on worker threads

private:
    std::shared_ptr<DiskTally> _diskTally;
    std::shared_ptr<Allocator::GrowthRelease> _release; // shared with the decoding threads
    std::unique_ptr<QThreadPool> _decoders; // last: its threads finish before the rest goes
};

}  // namespace kivelo
