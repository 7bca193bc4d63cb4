// The stand-in under slow or stalled clients: connections that dribble a request head must neither
// hold the server's workers for ever nor keep a normal request waiting.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

#include "backend_client.h"

namespace kivelo {

namespace {

std::unique_ptr<QTcpSocket> startSlowRequest(const QUrl& url) {
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  if (!socket->waitForConnected(3000)) return nullptr;
  socket->write("GET /rest/v1/app_config HTTP/1.1\r\nHost: slow\r\n");
  socket->waitForBytesWritten(1000);
  return socket;
}

}  // namespace

class SlowClientsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
  }

  void normalRequestIsServedBesideFiftySlowOnes() {
    const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 50; ++i) {
      auto socket = startSlowRequest(url);
      QVERIFY(socket);
      slow.push_back(std::move(socket));
    }
    QTest::qWait(300);  // every slow connection has been accepted

    BackendClient backend;
    QElapsedTimer timer;
    timer.start();
    const auto answer = backend.send("GET", "/rest/v1/app_config?select=key", backend.headers());
    QCOMPARE(answer.status, 200);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
  }

  // A head that keeps coming, one line every few seconds, is cut off at the head deadline.
  void dribbledHeadIsCutOff() {
    const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
    auto socket = startSlowRequest(url);
    QVERIFY(socket);
    QElapsedTimer timer;
    timer.start();
    bool closed = false;
    for (int line = 0; line < 8 && !closed; ++line) {
      socket->write(QByteArray("X-Slow-") + QByteArray::number(line) + ": 1\r\n");
      socket->waitForBytesWritten(1000);
      closed = socket->state() != QAbstractSocket::ConnectedState || socket->waitForDisconnected(3000);
    }
    QVERIFY2(closed, "the server kept a dribbling connection open");
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::SlowClientsTest)
#include "tst_slow_clients.moc"
