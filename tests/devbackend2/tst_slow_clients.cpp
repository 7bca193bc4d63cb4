// The stand-in under slow or stalled clients: connections that dribble a request head or body, or
// read an answer slowly, must neither hold the server's workers and slots for long nor keep a normal
// request or a member's sign-in waiting. Several loopback addresses stand in for other machines.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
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

// A plain socket to the stand-in from 127.0.0.<2 + machine>, connected, with a receive window of
// `window` bytes (0: the system's); -1 on failure.
int rawConnectFrom(int machine, int window = 0) {
  const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (window > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(0x7f000002u + static_cast<uint32_t>(machine));
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(url.port(80)));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const QByteArray& bytes) {
  return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Request bodies sent as a stranger without a session would send them: on many connections from
// four addresses, each stopping one byte short of the length its head announced, either as fast
// as the gateway takes them or a few bytes at a time. A thread of its own keeps them coming while
// the test's members make their requests.
class StrangersBodies {
 public:
  StrangersBodies(const QByteArray& head, qint64 length, int perAddress, int stepBytes, int stepMs)
      : _stepBytes(stepBytes), _stepMs(stepMs) {
    for (int i = 0; i < 4 * perAddress; ++i) {
      const int fd = rawConnectFrom(i % 4);
      if (fd < 0 || !sendAll(fd, head + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n")) {
        if (fd >= 0) ::close(fd);
        return;
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      _connections.push_back({fd, length - 1, false});
    }
    _ok = true;
    _thread = std::thread([this] { run(); });
  }
  // Reset rather than closed: a close would queue its end behind the body the gateway is not
  // reading, and the connections would count against the strangers' share until their deadline,
  // into the next test.
  ~StrangersBodies() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    const linger reset{1, 0};
    for (const auto& c : _connections) {
      ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(c.fd);
    }
  }
  bool ok() const { return _ok; }
  int count() const { return int(_connections.size()); }
  // Connections the gateway has not closed (nor answered).
  int open() const { return count() - _closed.load(); }
  qint64 sent() const { return _sent.load(); }

 private:
  struct Connection {
    int fd;
    qint64 left;
    bool closed;
  };

  void run() {
    static const std::vector<char> zeros(256 * 1024, '0');
    std::vector<pollfd> polled;
    while (!_stop) {
      polled.clear();
      for (const auto& c : _connections) {
        polled.push_back({c.closed ? -1 : c.fd, short(POLLIN | (c.left > 0 ? POLLOUT : 0)), 0});
      }
      ::poll(polled.data(), polled.size(), _stepMs > 0 ? _stepMs : 50);
      for (size_t i = 0; i < _connections.size(); ++i) {
        auto& c = _connections[i];
        if (c.closed) continue;
        bool gone = (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (!gone && (polled[i].revents & POLLOUT) != 0) {
          const size_t step = size_t(std::min<qint64>(c.left, _stepBytes > 0 ? _stepBytes : qint64(zeros.size())));
          const ssize_t n = ::send(c.fd, zeros.data(), step, MSG_NOSIGNAL | MSG_DONTWAIT);
          if (n > 0) {
            c.left -= n;
            _sent += n;
          }
          gone = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
        if (gone) {
          c.closed = true;
          ++_closed;
        }
      }
      if (_stepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(_stepMs));
    }
  }

  int _stepBytes;
  int _stepMs;
  bool _ok = false;
  std::vector<Connection> _connections;
  std::atomic<bool> _stop{false};
  std::atomic<int> _closed{0};
  std::atomic<qint64> _sent{0};
  std::thread _thread;
};

// The gateway's process, for its memory (the stand-in writes its id into its state folder).
QString gatewayProc() {
  QFile pid(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_STATE_DIR")) + "/gateway.pid");
  if (!pid.open(QIODevice::ReadOnly)) return {};
  return "/proc/" + QString::fromLatin1(pid.readAll().trimmed());
}

// A figure of /proc/<pid>/status in MiB (VmRSS: resident now, VmHWM: the most since it was reset).
qint64 memoryMiB(const QString& proc, const QByteArray& field) {
  QFile status(proc + "/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() / 1024;
  }
  return -1;
}

// Restarts the count of the most memory resident (VmHWM) from now.
bool resetPeakMemory(const QString& proc) {
  QFile clear(proc + "/clear_refs");
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The most the README lets the gateway hold in all, and what the strangers below may make it grow
// by (bodies never complete, so never served: at most 52 MiB of them, and their heads), in MiB.
constexpr qint64 kGatewayMemoryMiB = 1024;
constexpr qint64 kStrangersMemoryMiB = 96;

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
    qInfo("answered in %lld ms beside 50 slow heads", timer.elapsed());
    QCOMPARE(answer.status, 200);
    // Answered while the slow heads are still there, not once their deadline has closed them.
    QCoreApplication::processEvents();
    QVERIFY(std::all_of(slow.begin(), slow.end(),
                        [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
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
    qInfo("cut off after %lld ms", timer.elapsed());
    QVERIFY2(closed, "the server kept a dribbling connection open");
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
    // Answered while slow calls still wait for the public key's slots, not after them.
    QCoreApplication::processEvents();
    const auto stillWaiting = std::count_if(slow.begin(), slow.end(), [](const auto& socket) {
      return socket->bytesAvailable() == 0 && socket->state() == QAbstractSocket::ConnectedState;
    });
    QVERIFY(backend.control("faults", {}, "DELETE"));  // the waiting calls now run at once
    qInfo("%s answered in %lld ms beside 48 slow public-key calls", qPrintable(grant), waited);
    QVERIFY2(answer.status == 200 && answer.json.contains("access_token"), answer.body.c_str());
    QVERIFY2(stillWaiting > 0, "answered only once the slow calls were");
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
    // Answered while the bodies still trickle, not once their deadline has closed them.
    QCoreApplication::processEvents();
    QVERIFY(std::all_of(slow.begin(), slow.end(),
                        [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; }));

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
    // Closed by the server while the peer was still at it (the body within the test's 10 s, well
    // before the default deadline).
    QVERIFY(closedByServer);
    if (part == "body") {
      QCOMPARE(received, 0);  // no answer: the request never ran
    } else {
      QVERIFY2(received < fileSize, qPrintable(QString::number(received)));
    }
  }

  // A body longer than its route takes is refused by its announced length, before any of it is
  // sent: the token endpoint takes kilobytes, REST and a stranger's upload a few megabytes, only
  // a member's upload more.
  void bodyOverItsRoutesLimitIsRefusedByItsLength_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("who");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("status");
    const QByteArray upload = "POST /storage/v1/object/app_images/10000000-0000-4000-8000-000000000001/gateway/limit.bin";
    QTest::newRow("token endpoint, 64 KiB + 1") << QByteArray("POST /auth/v1/token?grant_type=refresh_token") << "public key"
                                                << qint64(64 * 1024 + 1) << 413;
    QTest::newRow("token endpoint, 64 KiB") << QByteArray("POST /auth/v1/token?grant_type=refresh_token") << "public key"
                                            << qint64(64 * 1024) << 100;
    QTest::newRow("REST, 4 MiB + 1, public key") << QByteArray("POST /rest/v1/rpc/get_note_folders_with_total_note")
                                                 << "public key" << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("REST, 4 MiB + 1, member") << QByteArray("POST /rest/v1/rpc/get_note_folders_with_total_note") << "member"
                                             << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("upload, 4 MiB + 1, public key") << upload << "public key" << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("upload, 4 MiB + 1, no key") << upload << "none" << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("upload, 4 MiB + 1, member") << upload << "member" << qint64(4 * 1024 * 1024 + 1) << 100;
    QTest::newRow("upload, 64 MiB + 1, member") << upload << "member" << qint64(64 * 1024 * 1024 + 1) << 413;
  }

  void bodyOverItsRoutesLimitIsRefusedByItsLength() {
    QFETCH(QByteArray, request);
    QFETCH(QString, who);
    QFETCH(qint64, length);
    QFETCH(int, status);
    BackendClient backend;
    QByteArray head = request + " HTTP/1.1\r\nHost: limits\r\nContent-Type: application/octet-stream\r\n";
    if (who != "none") head += "apikey: " + QByteArray::fromStdString(backend.anonKey()) + "\r\n";
    if (who == "member") {
      const std::string token = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
      QVERIFY(!token.empty());
      head += "Authorization: Bearer " + QByteArray::fromStdString(token) + "\r\n";
    }
    const int fd = rawConnectFrom(0);
    QVERIFY(fd >= 0);
    QVERIFY(sendAll(fd, head + "Expect: 100-continue\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n"));
    const timeval patience{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char answer[12] = {};
    const ssize_t n = ::recv(fd, answer, sizeof answer, MSG_WAITALL);
    ::close(fd);
    QCOMPARE(n, ssize_t(sizeof answer));
    QCOMPARE(QByteArray(answer, 12).mid(9, 3).toInt(), status);
  }

  // A stranger without a session streams request bodies that stop one byte short, from four
  // addresses, as fast as the gateway takes them or a few bytes at a time, within or past their
  // route's limit: members' reads, writes and session refreshes are answered while all those
  // bodies are still open, and the gateway keeps within the memory the README gives it. (The
  // members' clients wait 8 s at most: generous beside the figures measured, below the 13 s and
  // more that such bodies cost members before, far below the body deadline that would end the
  // strangers' connections.)
  void strangersBodiesLeaveMembersAnswered_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("stepBytes");
    QTest::addColumn<int>("stepMs");
    const QByteArray anon = "apikey: " + QByteArray::fromStdString(BackendClient().anonKey()) + "\r\n";
    const QByteArray rest = "POST /rest/v1/rpc/get_note_folders_with_total_note HTTP/1.1\r\nHost: stranger\r\n"
                            "Content-Type: application/json\r\n";
    const QByteArray token = "POST /auth/v1/token?grant_type=refresh_token HTTP/1.1\r\nHost: stranger\r\n"
                             "Content-Type: application/json\r\n";
    QTest::newRow("REST bodies of 4 MiB, public key") << rest + anon << qint64(4 << 20) << 0 << 0;
    QTest::newRow("REST bodies of 4 MiB, no key") << rest << qint64(4 << 20) << 0 << 0;
    QTest::newRow("token bodies of 64 KiB") << token + anon << qint64(64 << 10) << 0 << 0;
    QTest::newRow("bodies of 64 MiB, past every limit") << rest + anon << qint64(64 << 20) << 0 << 0;
    QTest::newRow("REST bodies of 4 MiB, trickled") << rest + anon << qint64(4 << 20) << 512 << 100;
  }

  void strangersBodiesLeaveMembersAnswered() {
    QFETCH(QByteArray, head);
    QFETCH(qint64, length);
    QFETCH(int, stepBytes);
    QFETCH(int, stepMs);
    BackendClient backend;
    const QString proc = gatewayProc();
    QVERIFY2(memoryMiB(proc, "VmRSS") > 0, qPrintable("no gateway process at " + proc));
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    const std::string carol = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    const QJsonObject bob = backend.signIn("bob@kivelo.test");
    QVERIFY(!alice.empty() && !carol.empty() && !bob.isEmpty());
    const qint64 before = memoryMiB(proc, "VmRSS");
    const bool peakKnown = resetPeakMemory(proc);

    StrangersBodies strangers(head, length, 32, stepBytes, stepMs);
    QVERIFY(strangers.ok());
    QTest::qWait(1000);  // the gateway has read what it takes of them

    BackendClient member;
    member.http().set_connection_timeout(8, 0);
    member.http().set_read_timeout(8, 0);
    member.http().set_write_timeout(8, 0);
    QElapsedTimer timer;
    timer.start();
    const auto read = member.send("GET", "/rest/v1/groups?select=id", member.headers(carol));
    const qint64 readMs = timer.restart();
    const auto write = member.postJson("/rest/v1/rpc/get_note_folders_with_total_note",
                                       {{"p_group_id", "10000000-0000-4000-8000-000000000001"}}, member.headers(alice));
    const qint64 writeMs = timer.restart();
    const auto refresh = member.postJson("/auth/v1/token?grant_type=refresh_token",
                                         {{"refresh_token", bob.value("refresh_token")}}, member.headers());
    const qint64 refreshMs = timer.restart();
    const int open = strangers.open();
    const qint64 now = memoryMiB(proc, "VmRSS");
    const qint64 peak = peakKnown ? memoryMiB(proc, "VmHWM") : now;
    qInfo("read %lld ms, write %lld ms, refresh %lld ms beside %d strangers' bodies (%lld MiB sent); "
          "gateway %lld MiB before, %lld MiB now, %lld MiB at most",
          readMs, writeMs, refreshMs, strangers.count(), strangers.sent() >> 20, before, now, peak);
    QCOMPARE(read.status, 200);
    QCOMPARE(write.status, 200);
    QVERIFY2(refresh.status == 200 && refresh.json.contains("access_token"), refresh.body.c_str());
    QCOMPARE(open, strangers.count());
    QVERIFY2(peak < kGatewayMemoryMiB && peak - before < kStrangersMemoryMiB, qPrintable(QString::number(peak) + " MiB"));
  }

  // One member reads her own large picture slowly over twenty signed-URL connections from sixteen
  // addresses (each address would find a slot kept for callers with nothing running): the
  // downloads take her slots, not everyone's, so another household's reads are answered meanwhile
  // (rather than waiting for a slot until the wait ends in 504).
  void slowSignedDownloadsTakeTheSignersSlots() {
    BackendClient backend;
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    const std::string carol = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!alice.empty() && !carol.empty());
    const std::string path = "10000000-0000-4000-8000-000000000001/gateway/slow-download.bin";
    auto headers = backend.headers(alice);
    headers.emplace("x-upsert", "true");
    const auto uploaded = backend.send("POST", "/storage/v1/object/app_images/" + path, headers,
                                       std::string(8 * 1024 * 1024, 'p'), "application/octet-stream");
    QVERIFY2(uploaded.status == 200, uploaded.body.c_str());
    const auto signedUrl = backend.postJson("/storage/v1/object/sign/app_images/" + path, {{"expiresIn", 600}},
                                            backend.headers(alice));
    QVERIFY2(signedUrl.status == 200, signedUrl.body.c_str());
    const QByteArray url = "/storage/v1" + signedUrl.json.value("signedURL").toString().toUtf8();

    std::vector<int> downloads;
    for (int i = 0; i < 20; ++i) {
      const int fd = rawConnectFrom(i % 16, 4096);
      QVERIFY(fd >= 0);
      downloads.push_back(fd);
      QVERIFY(sendAll(fd, "GET " + url + " HTTP/1.1\r\nHost: slow\r\n\r\n"));
    }
    QTest::qWait(500);  // four of them are being written, the others wait for her slots

    BackendClient other;
    other.http().set_connection_timeout(5, 0);
    other.http().set_read_timeout(5, 0);
    QList<int> statuses;
    for (int i = 0; i < 5; ++i) statuses << other.send("GET", "/rest/v1/groups?select=id", other.headers(carol)).status;
    for (const int fd : downloads) ::close(fd);
    backend.send("DELETE", "/storage/v1/object/app_images", backend.headers(alice),
                 QJsonDocument(QJsonObject{{"prefixes", QJsonArray{QString::fromStdString(path)}}}).toJson().toStdString());
    QCOMPARE(statuses, QList<int>({200, 200, 200, 200, 200}));
  }

  // An answer the peer takes steadily is never cut, however long it takes as a whole: with the
  // write deadline shortened to a second, 8 MiB read at 2 MiB/s arrive whole.
  void steadyDownloadOutlastsTheWriteDeadline() {
    BackendClient backend;
    const qint64 fileSize = 8 * 1024 * 1024;
    QVERIFY(backend.control("release/file", {{"name", "steady-reader.bin"},
                                             {"content", QString::fromLatin1(QByteArray(fileSize, 's').toBase64())}}));
    QVERIFY(backend.control("gateway", {{"writeMs", 1000}}));
    const int fd = rawConnectFrom(0, 64 * 1024);
    QVERIFY(fd >= 0);
    QVERIFY(sendAll(fd, "GET /releases/files/steady-reader.bin HTTP/1.1\r\nHost: steady\r\nConnection: close\r\n\r\n"));
    const timeval patience{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const double bytesPerMs = 2.0 * 1024 * 1024 / 1000;
    QByteArray answer;
    std::vector<char> chunk(64 * 1024);
    QElapsedTimer timer;
    timer.start();
    ssize_t n = 0;
    while ((n = ::recv(fd, chunk.data(), chunk.size(), 0)) > 0) {
      answer.append(chunk.data(), n);
      const qint64 due = qint64(double(answer.size()) / bytesPerMs) - timer.elapsed();
      if (due > 0) QTest::qSleep(int(due));
    }
    ::close(fd);
    QVERIFY(backend.control("release/file", {{"name", "steady-reader.bin"}, {"content", ""}}));
    const qint64 body = answer.size() - (answer.indexOf("\r\n\r\n") + 4);
    qInfo("%lld of %lld bytes in %lld ms", body, fileSize, timer.elapsed());
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(40).constData());
    QCOMPARE(body, fileSize);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::SlowClientsTest)
#include "tst_slow_clients.moc"
