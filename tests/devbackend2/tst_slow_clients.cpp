// The stand-in under slow or stalled clients: connections that dribble a request head or body, or
// read an answer slowly, must neither hold the server's workers and slots for long nor keep a normal
// request or a member's sign-in waiting. Several loopback addresses stand in for other machines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <algorithm>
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

// A connection from another loopback address (127.0.0.2 …), as another machine would open one.
std::unique_ptr<QTcpSocket> connectFrom(int machine) {
  const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
  auto socket = std::make_unique<QTcpSocket>();
  if (!socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(machine + 2)))) return nullptr;
  socket->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  if (!socket->waitForConnected(3000)) return nullptr;
  return socket;
}

// The status of each answer (0: the connection closed without one), waiting at most `ms` in all.
QMap<int, int> statusesOf(const std::vector<std::unique_ptr<QTcpSocket>>& sockets, int ms) {
  QMap<int, int> statuses;
  QElapsedTimer watch;
  watch.start();
  for (const auto& socket : sockets) {
    while (socket->bytesAvailable() < 12 && socket->state() == QAbstractSocket::ConnectedState &&
           watch.elapsed() < ms) {
      socket->waitForReadyRead(100);
    }
    ++statuses[socket->read(12).mid(9, 3).toInt()];
  }
  return statuses;
}

QString describe(const QMap<int, int>& statuses) {
  QString text;
  for (auto it = statuses.begin(); it != statuses.end(); ++it) text += QStringLiteral("%1: %2  ").arg(it.key()).arg(it.value());
  return text;
}

const QJsonObject kDefaultDeadlines{{"headMs", 10000}, {"bodyMs", 30000}, {"writeMs", 60000}};

}  // namespace

class SlowClientsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
  }

  // Shortened deadlines and delays never outlive a test, even a failed one.
  void cleanup() {
    if (!BackendClient::available()) return;
    BackendClient backend;
    backend.control("gateway", kDefaultDeadlines);
    backend.control("faults", {}, "DELETE");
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

  // 48 public-key calls from twelve addresses that each take a while: a member's sign-in code
  // exchange and session refresh have slots of their own and are answered at once.
  void signInIsAnsweredBesideSlowPublicKeyCalls_data() {
    QTest::addColumn<QString>("grant");
    QTest::newRow("code exchange") << "pkce";
    QTest::newRow("session refresh") << "refresh_token";
  }

  void signInIsAnsweredBesideSlowPublicKeyCalls() {
    QFETCH(QString, grant);
    BackendClient backend;
    QJsonObject body;
    if (grant == "pkce") {
      const std::string verifier = BackendClient::newVerifier();
      const auto page = backend.openAuthorize(BackendClient::challengeOf(verifier));
      QCOMPARE(page.status, 200);
      const std::string code = BackendClient::queryValue(backend.choose(page.body, "alice@kivelo.test"), "code");
      QVERIFY(!code.empty());
      body = {{"auth_code", QString::fromStdString(code)}, {"code_verifier", QString::fromStdString(verifier)}};
    } else {
      const QJsonObject session = backend.signIn("bob@kivelo.test");
      QVERIFY(!session.isEmpty());
      body = {{"refresh_token", session.value("refresh_token")}};
    }

    QVERIFY(backend.control("faults/delay", {{"ms", 1500}, {"path", "/rest/v1/app_config"}}));
    const QByteArray call = "GET /rest/v1/app_config?select=key HTTP/1.1\r\nHost: slow\r\napikey: " +
                            QByteArray::fromStdString(backend.anonKey()) + "\r\nConnection: close\r\n\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 48; ++i) {
      auto socket = connectFrom(i % 12);
      QVERIFY(socket);
      socket->write(call);
      socket->flush();
      slow.push_back(std::move(socket));
    }
    QTest::qWait(300);  // four of them run, the others wait for the public key's slots

    QElapsedTimer timer;
    timer.start();
    const auto answer = backend.postJson("/auth/v1/token?grant_type=" + grant.toStdString(), body, backend.headers());
    const qint64 waited = timer.elapsed();
    QVERIFY(backend.control("faults", {}, "DELETE"));  // the waiting calls now run at once
    qInfo("%s answered in %lld ms beside 48 slow public-key calls", qPrintable(grant), waited);
    QVERIFY2(answer.status == 200 && answer.json.contains("access_token"), answer.body.c_str());
    QVERIFY2(waited < 3000, qPrintable(QString::number(waited) + " ms"));
    // The slow calls themselves are all answered: served, or refused while they were too many.
    const auto statuses = statusesOf(slow, 15000);
    QVERIFY2(statuses.value(200) >= 4 && statuses.value(200) + statuses.value(503) + statuses.value(504) == 48,
             qPrintable(describe(statuses)));
  }

  // 16 request bodies trickling in from sixteen addresses (as many as there are slots) are read
  // before any slot is taken: another caller is answered at once meanwhile, and each body arrives
  // whole once it is complete.
  void slowBodiesHoldNoSlot_data() {
    QTest::addColumn<QString>("caller");
    QTest::newRow("a member's read") << "member";
    QTest::newRow("a public-key read") << "public key";
  }

  void slowBodiesHoldNoSlot() {
    QFETCH(QString, caller);
    BackendClient backend;
    QVERIFY(backend.control("analytics", {}, "DELETE"));
    std::string token;
    if (caller == "member") {
      token = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
      QVERIFY(!token.empty());
    }
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    std::vector<QByteArray> bodies;
    for (int i = 0; i < 16; ++i) {
      bodies.push_back(QJsonDocument(QJsonObject{{"client_id", QStringLiteral("slow-%1").arg(i)}, {"events", QJsonArray()}})
                           .toJson(QJsonDocument::Compact));
      auto socket = connectFrom(i);
      QVERIFY(socket);
      socket->write("POST /mp/collect?measurement_id=G-SLOW&api_secret=s HTTP/1.1\r\nHost: slow\r\n"
                    "Content-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(bodies.back().size()) + "\r\nConnection: close\r\n\r\n");
      socket->flush();
      slow.push_back(std::move(socket));
    }
    auto trickle = [&](int index) {
      for (size_t i = 0; i < slow.size(); ++i) {
        if (index < bodies[i].size()) {
          slow[i]->write(bodies[i].mid(index, 1));
          slow[i]->flush();
        }
      }
    };
    for (int index = 0; index < 3; ++index) {
      trickle(index);
      QTest::qWait(100);
    }

    QElapsedTimer timer;
    timer.start();
    const auto answer = backend.send("GET", caller == "member" ? "/rest/v1/groups?select=id" : "/rest/v1/app_config?select=key",
                                     backend.headers(token));
    const qint64 waited = timer.elapsed();
    qInfo("%s answered in %lld ms while 16 bodies trickle", qPrintable(caller), waited);
    QCOMPARE(answer.status, 200);
    QVERIFY2(waited < 3000, qPrintable(QString::number(waited) + " ms"));

    for (int index = 3; index < 64; ++index) {
      trickle(index);
      QTest::qWait(20);
    }
    const auto statuses = statusesOf(slow, 10000);
    QVERIFY2(statuses.value(204) == 16, qPrintable(describe(statuses)));
    const auto captured = backend.send("GET", "/test/v1/analytics", {});
    QStringList received;
    for (const auto& request : QJsonDocument::fromJson(QByteArray::fromStdString(captured.body)).object().value("requests").toArray()) {
      received << request.toObject().value("body").toObject().value("client_id").toString();
    }
    received.sort();
    QStringList sent;
    for (int i = 0; i < 16; ++i) sent << QStringLiteral("slow-%1").arg(i);
    sent.sort();
    QCOMPARE(received, sent);
  }

  // A body sent too slowly, or an answer read too slowly, is cut off at its deadline (shortened
  // here to a second), not when the peer is done.
  void slowPeerIsCutOffAtTheDeadline_data() {
    QTest::addColumn<QString>("part");
    QTest::newRow("body sent slowly") << "body";
    QTest::newRow("answer read slowly") << "answer";
  }

  void slowPeerIsCutOffAtTheDeadline() {
    QFETCH(QString, part);
    BackendClient backend;
    const int fileSize = 16 * 1024 * 1024;
    if (part == "answer") {
      QVERIFY(backend.control("release/file",
                              {{"name", "slow-reader.bin"}, {"content", QString::fromLatin1(QByteArray(fileSize, 'k').toBase64())}}));
    }
    QVERIFY(backend.control("gateway", {{"bodyMs", 1000}, {"writeMs", 1000}}));
    QElapsedTimer timer;
    timer.start();
    qint64 received = 0;
    bool closedByServer = false;
    if (part == "body") {
      auto socket = connectFrom(0);
      QVERIFY(socket);
      socket->write("POST /mp/collect?measurement_id=G-SLOW&api_secret=s HTTP/1.1\r\nHost: slow\r\n"
                    "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n");
      while (socket->state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        socket->write(" ");
        socket->flush();
        socket->waitForReadyRead(100);
        received += socket->readAll().size();
      }
      closedByServer = socket->state() == QAbstractSocket::UnconnectedState;
    } else {
      // A plain socket: nothing reads ahead of the test, and its small receive window lets only
      // a few kilobytes at a time through, as a slow reader's would.
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      QVERIFY(fd >= 0);
      const int window = 16 * 1024;
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
      const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
      sockaddr_in server{};
      server.sin_family = AF_INET;
      server.sin_port = htons(static_cast<uint16_t>(url.port(80)));
      server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
      const QByteArray request = "GET /releases/files/slow-reader.bin HTTP/1.1\r\nHost: slow\r\n\r\n";
      QCOMPARE(::send(fd, request.constData(), size_t(request.size()), 0), ssize_t(request.size()));
      char chunk[64 * 1024];
      // A reader taking a few kilobytes at a time: every single write goes through, the whole
      // answer would take minutes.
      while (timer.elapsed() < 3000) {
        received += std::max<ssize_t>(0, ::recv(fd, chunk, 4096, 0));
        QTest::qSleep(100);
      }
      // Then everything still on its way, as fast as it comes, until the server closes.
      const timeval patience{10, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
      ssize_t n = 0;
      while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0) received += n;
      closedByServer = n == 0;
      ::close(fd);
    }
    const qint64 cutAfter = timer.elapsed();
    if (part == "answer") QVERIFY(backend.control("release/file", {{"name", "slow-reader.bin"}, {"content", ""}}));
    qInfo("%s cut off after %lld ms, %lld bytes received", qPrintable(part), cutAfter, received);
    QVERIFY(closedByServer);
    if (part == "body") {
      QCOMPARE(received, 0);  // no answer: the request never ran
      QVERIFY2(cutAfter < 8000, qPrintable(QString::number(cutAfter) + " ms"));
    } else {
      QVERIFY2(received < fileSize, qPrintable(QString::number(received)));
    }
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::SlowClientsTest)
#include "tst_slow_clients.moc"
