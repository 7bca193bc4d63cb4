// A member's avatar comes from a URL anyone in the household can point at a file of any size: a
// picture over the cap is cut off while it arrives and the fallback letter stays; one within it
// shows.
#include "ui/auth/network_avatar_view.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kivelo;

namespace {

QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers every request with `body`, announcing its length or not (then it ends with the
// connection).
class PictureServer : public QTcpServer {
public:
    PictureServer(QByteArray body, bool announceLength) : _body(std::move(body)), _announce(announceLength) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool()) return;
                    socket->setProperty("answered", true);
                    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n";
                    if (_announce) head += "Content-Length: " + QByteArray::number(_body.size()) + "\r\n";
                    socket->write(head + "\r\n" + _body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(name); }

private:
    QByteArray _body;
    bool _announce;
};

} // namespace

class NetworkAvatarViewTest : public QObject {
    Q_OBJECT

private slots:
    void picturesOverTheCapShowTheFallback_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<bool>("shown");
        const QByteArray png = pngBytes();
        QTest::newRow("picture within the cap") << png << true << true;
        QTest::newRow("announced over the cap") << png + QByteArray(200'000, 'x') << true << false;
        QTest::newRow("unannounced, arriving over the cap") << png + QByteArray(200'000, 'x') << false << false;
    }

    void picturesOverTheCapShowTheFallback() {
        QFETCH(QByteArray, body);
        QFETCH(bool, announceLength);
        QFETCH(bool, shown);
        const qint64 cap = NetworkAvatarView::maxPictureBytes();
        NetworkAvatarView::setMaxPictureBytes(100'000);
        PictureServer server(body, announceLength);
        QVERIFY(server.isListening());
        NetworkAvatarView view(40, 20);
        view.setFallbackLetter(QStringLiteral("A"), Qt::white, 14);
        view.setUrl(server.url(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        // The answer has arrived once the view repainted with its outcome; give the socket time.
        QTest::qWait(shown ? 0 : 500);
        if (shown) {
            QTRY_VERIFY(view.showsPicture());
        } else {
            QVERIFY(!view.showsPicture());
        }
        NetworkAvatarView::setMaxPictureBytes(cap);
        QCOMPARE(view.fallbackLetter(), QStringLiteral("A"));
    }
};

QTEST_MAIN(NetworkAvatarViewTest)
#include "network_avatar_view_test.moc"
