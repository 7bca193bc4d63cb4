// The network picture view drawn: a picture covers the view (scaled until both sides fill it, the
// middle kept), whether it was decoded near the size shown or much larger. A decoded picture kept
// in a mapping of its own is the same picture, and its memory goes back to the system with its last
// copy. A picture asked for in memory only is neither written to nor read from the disk cache.
#include "widgets/mapped_image.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace kivelo;

namespace {

// Three upright bands, red, green and blue, over a picture of `size`.
QImage bands(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int third = size.width() / 3;
    painter.fillRect(0, 0, third, size.height(), Qt::red);
    painter.fillRect(third, 0, size.width() - 2 * third, size.height(), Qt::green);
    painter.fillRect(size.width() - third, 0, third, size.height(), Qt::blue);
    return image;
}

bool near(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// Answers every request with the same PNG picture.
class PictureServer : public QTcpServer {
public:
    PictureServer() {
        QBuffer buffer(&_png);
        buffer.open(QIODevice::WriteOnly);
        bands(QSize(30, 30)).save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool()) return;
                    socket->setProperty("answered", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(_png.size()) + "\r\n\r\n" + _png);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/picture.png").arg(serverPort())); }

private:
    QByteArray _png;
};

QString diskFileOf(const QTemporaryDir &folder, const QString &key) {
    return folder.path() + u'/' + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

#if defined(Q_OS_LINUX)
// Whether the page holding `address` is mapped in this process.
bool isMapped(const void *address) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    errno = 0;
    return mincore(reinterpret_cast<void *>(std::uintptr_t(address) & ~(page - 1)), 1, &resident) == 0 || errno != ENOMEM;
}
#endif

} // namespace

class NetworkImageTest : public QObject {
    Q_OBJECT

private slots:
    void aPictureCoversTheViewByItsMiddle_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::newRow("near the size shown") << QSize(180, 120) << QSize(100, 100);
        QTest::newRow("much larger") << QSize(1200, 800) << QSize(100, 100);
        QTest::newRow("smaller") << QSize(90, 60) << QSize(100, 100);
        QTest::newRow("wide view") << QSize(180, 120) << QSize(150, 60);
    }
    void aPictureCoversTheViewByItsMiddle() {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QTemporaryDir folder;
        NetworkImageCache cache(folder.path());
        // Read from the disk cache, where the picture is kept under its key's digest.
        const QString key = QStringLiteral("bands");
        QVERIFY(bands(picture).save(
            folder.path() + u'/' + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()),
            "PNG"));
        NetworkImage image(nullptr, &cache);
        image.resize(view);
        image.setSource(key, QUrl());
        QTRY_COMPARE(image.state(), NetworkImage::State::loaded);
        const QImage shown = image.grab().toImage();
        QCOMPARE(shown.size(), view);
        // Scaled to cover: the bands keep their proportions, so what shows of the picture's width is
        // the view's width over the scale; the middle band is always in the middle.
        const double scale = std::max(double(view.width()) / picture.width(), double(view.height()) / picture.height());
        const double visible = view.width() / scale; // of the picture's width
        const double left = (picture.width() - visible) / 2;
        const auto bandAt = [&](int x) {
            const double source = left + (x + 0.5) / scale;
            return source < picture.width() / 3 - 2 ? QColor(Qt::red)
                   : source > picture.width() - picture.width() / 3 + 2 ? QColor(Qt::blue)
                   : source > picture.width() / 3 + 2 && source < picture.width() - picture.width() / 3 - 2 ? QColor(Qt::green)
                   : QColor();
        };
        for (const int x : {1, view.width() / 4, view.width() / 2, view.width() * 3 / 4, view.width() - 2}) {
            const QColor expected = bandAt(x);
            if (!expected.isValid()) continue; // on a band's edge
            for (const int y : {1, view.height() / 2, view.height() - 2}) {
                QVERIFY2(near(shown.pixelColor(x, y), expected),
                         qPrintable(QStringLiteral("at %1,%2: %3, not %4").arg(x).arg(y).arg(shown.pixelColor(x, y).name(), expected.name())));
            }
        }
    }

    void aPictureInMemoryOnlyStaysOffTheDisk_data() {
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("disk and memory") << false;
        QTest::newRow("memory only") << true;
    }
    void aPictureInMemoryOnlyStaysOffTheDisk() {
        QFETCH(bool, inMemory);
        QTemporaryDir folder;
        NetworkImageCache cache(folder.path());
        const auto ask = [&](const QString &key, const QUrl &url) {
            return inMemory ? cache.requestInMemory(key, url) : cache.request(key, url);
        };

        // Downloaded: kept on disk only when the disk cache may have it.
        PictureServer server;
        QSignalSpy ready(&cache, &NetworkImageCache::imageReady);
        QVERIFY(ask(QStringLiteral("fetched"), server.url()).isNull());
        QTRY_COMPARE(ready.count(), 1);
        QVERIFY(!cache.cached(QStringLiteral("fetched")).isNull());
        // The decode that announced it has written the file, if it writes one.
        QCOMPARE(QFile::exists(diskFileOf(folder, QStringLiteral("fetched"))), !inMemory);

        // A picture on disk under the key is read from there only by a view that may use the disk.
        const QString key = QStringLiteral("stored");
        QVERIFY(bands(QSize(30, 30)).save(diskFileOf(folder, key), "PNG"));
        QSignalSpy failed(&cache, &NetworkImageCache::imageFailed);
        ready.clear();
        QVERIFY(ask(key, QUrl()).isNull());
        if (inMemory) {
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(ready.count(), 0);
        } else {
            QTRY_COMPARE(ready.count(), 1);
            QCOMPARE(failed.count(), 0);
        }
    }

    void aKeptPictureIsTheSameAndGivesItsMemoryBack_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("apart"); // large enough for a mapping of its own
        QImage indexed = bands(QSize(400, 300)).convertToFormat(QImage::Format_Indexed8);
        indexed.setDevicePixelRatio(2);
        QTest::newRow("a tile's picture") << bands(QSize(256, 256)) << true;
        QTest::newRow("colour table, pixel ratio") << indexed << true;
        QTest::newRow("an avatar's, small") << bands(QSize(56, 56)) << false;
    }
    void aKeptPictureIsTheSameAndGivesItsMemoryBack() {
        QFETCH(QImage, picture);
        QFETCH(bool, apart);
        QImage kept = imageInOwnMapping(picture);
        QCOMPARE(kept, picture);
        QCOMPARE(kept.format(), picture.format());
        QCOMPARE(kept.devicePixelRatio(), picture.devicePixelRatio());
        QCOMPARE(kept.colorTable(), picture.colorTable());
        if (!apart) {
            QCOMPARE(kept.constBits(), picture.constBits()); // shared, not copied
            return;
        }
        QVERIFY(kept.constBits() != picture.constBits());
        // A copy that is painted on is a picture of its own; the kept one stays as it was.
        QImage painted = kept;
        painted.fill(Qt::black);
        QCOMPARE(kept, picture);
#if defined(Q_OS_LINUX)
        const uchar *pixels = kept.constBits();
        QImage shown = kept; // a view still showing it
        kept = QImage();
        QVERIFY(isMapped(pixels));
        QCOMPARE(shown, picture);
        shown = QImage();
        QTRY_VERIFY2(!isMapped(pixels), "the picture's memory was not given back after its last copy went");
#endif
    }
};

QTEST_MAIN(NetworkImageTest)
#include "network_image_test.moc"
